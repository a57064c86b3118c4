// Such a loop cannot be left early in vs_2_0: there is no break.
// profiles: vs_2_0
// error: 7:5: a loop counted up to a uniform cannot be left early in vs_2_0
int count;
float4 main(float4 p : POSITION) : POSITION
{
    for (int i = 0; i < count; i++) { if (p.x > i) break; p.y += 1; }
    return p;
}
