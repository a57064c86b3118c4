// Nor bounded by what is known only per vertex.
// profiles: vs_2_0
// error: 6:5: the loop cannot be unrolled
float4 main(float4 p : POSITION) : POSITION
{
    for (int i = 0; i < p.w; i++) p.y += 1;
    return p;
}
