// The _centroid suffix of a semantic: the input is sampled at the
// centroid, and is otherwise the input of the plain semantic.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 0.25 0.5 0 0
// input: COLOR1 = 0 0 1 1
// result: 0.25 0.5 1 1
float4 main(float2 uv : TEXCOORD0_centroid, float4 c : COLOR1_Centroid) : COLOR
{
    return float4(uv, c.zw);
}
