// vs_2_a has dynamic flow control: a loop counted up to a uniform may be
// left by a break there (vs_2_0 refuses it), and rounds known only per
// vertex are tested each round.
// profiles: vs_2_a vs_3_0
// input: POSITION0 = 2 0 0 3
// set: count = 5
// output: POSITION0 = 2 3 3 3
// assembly: rep i0
// assembly: break_ne *
int count;
float4 main(float4 p : POSITION) : POSITION
{
    for (int i = 0; i < count; i++) { if (p.x < i) break; p.y += 1; }
    for (int j = 0; j < p.w; j++) p.z += 1;
    return p;
}
