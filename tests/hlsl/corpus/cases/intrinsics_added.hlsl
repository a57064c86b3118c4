// mad, rcp, dst, D3DCOLORtoUBYTE4 and fwidth.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 2 4 0.5 0.25
// result: 8.5 0.25 2 1
float4 main(float4 t : TEXCOORD0) : COLOR
{
    float4 d = dst(t, float4(3, 0.5, 7, 1));
    int4 b = D3DCOLORtoUBYTE4(float4(0, 0, 1, 0));
    return float4(mad(t.x, t.y, t.z) - 4 + d.y + d.z * 4 + fwidth(t.w), rcp(t.y), d.y, b.x > 254.9 && b.x < 255.1);
}
