// ?: with a vector condition chooses per component, and the result takes
// the condition's shape.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 1 -2 3 -4
// result: 0.25 0.75 0.25 10
float4 main(float4 t : TEXCOORD0) : COLOR
{
    float4 r = t > 0 ? 0.25 : 0.75;
    float2x2 m = { 1, 0, 0, 1 };
    float2x2 k = m ? 10 : 20;
    r.w = k._m11 + (t.x > 0 ? 0 : 1);
    return r;
}
