// POSITION is an input of ps_3_0.
// profiles: ps_3_0
// input: POSITION0 = 8 4 0 1
// result: 0 0.5 0 0.125
float4 main(float4 pos : POSITION) : COLOR
{
    return frac(pos * 0.125);
}
