// A sampler parameter of the entry point is uniform, as the reference has
// it: a sampler from outside, after the globals'.
// profiles: ps_2_0 ps_3_0
// assembly: dcl_2d s1
// assembly: dcl_2d s0
// assembly: texld *, s1
// assembly: texld *, s0
sampler2D first;
float4 main(sampler2D tex, float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(tex, uv) * tex2D(first, uv);
}
