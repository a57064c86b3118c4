// The _centroid suffix of a semantic, or the centroid modifier: the input
// is sampled at the centroid, and is otherwise the input of the plain
// semantic.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 0.25 0.5 0 0
// input: COLOR1 = 0 0 1 1
// input: TEXCOORD2 = 0 0 0 2
// result: 0.25 0.5 1 3
// assembly: dcl_*centroid*0*
// assembly: dcl_*centroid*1*
// assembly: dcl_*centroid*2*
float4 main(float2 uv : TEXCOORD0_centroid, float4 c : COLOR1_Centroid, centroid float4 t : TEXCOORD2) : COLOR
{
    return float4(uv, c.z, c.w + t.w);
}
