// POSITION is an input of ps_3_0: the pixel's position, as VPOS (a ps_3_0
// input register takes no position usage).
// profiles: ps_3_0
// input: VPOS0 = 8 4 0 0
// result: 0 0.5 0 0
// assembly: dcl vPos.xy
float4 main(float4 pos : POSITION) : COLOR
{
    return frac(pos * 0.125);
}
