// A chain of swizzles as an assignment target writes only what the
// whole chain names.
// profiles: ps_2_0 ps_3_0
// result: 1 2 7 8
float4 main() : COLOR
{
    float4 r = float4(1, 2, 3, 4);
    r.wzyx.xy = float2(8, 7);
    float4 s = 0;
    s.zw.y = 5;
    return r * (s.w == 5 && s.z == 0);
}
