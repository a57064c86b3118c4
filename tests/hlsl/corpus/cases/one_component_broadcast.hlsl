// One-component shapes (float1, float1x1) broadcast as scalars do.
// profiles: ps_2_0 ps_3_0
// input: COLOR0 = 1 2 3 4
// result: 1.5 2.5 3.5 8
float4 main(float4 c : COLOR0) : COLOR
{
    float1 k = 0.5;
    float1x1 two = 2;
    float4 r = k + c;
    r.w = (c * two).w;
    return r;
}
