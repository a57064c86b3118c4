// A for's variable lives on after the loop, as in the reference, and
// declaring it again only warns.
// profiles: ps_2_0 ps_3_0
// result: 4 3 0 0
float4 main() : COLOR
{
    float s = 0;
    for (int i = 0; i < 4; i++) s += 1;
    float after = i;
    for (int i = 0; i < 3; i++) s += 0;
    return float4(after, i, 0, 0);
}
