// ps_2_0 has no derivatives: ddx and ddy are 0 there (with a warning), and
// a constructor can take what they give apart.
// profiles: ps_2_0
// input: TEXCOORD0 = 0.5 0.25
// result: 0 0 0 0
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float2 du, dv;
    float4(du, dv) = ddx(float4(uv, uv * 2));
    return float4(du, dv) + ddy(uv).x;
}
