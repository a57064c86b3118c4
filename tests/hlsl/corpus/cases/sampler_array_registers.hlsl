// A sampler array takes consecutive registers after the samplers declared
// before it, up to its last element used (layers[0] unused keeps s1).
// profiles: ps_2_0 ps_3_0
// assembly: dcl_2d s0
// assembly: dcl_2d s2
// assembly: dcl_2d s3
// assembly: texld *, s0
// assembly: texld *, s2
// assembly: texld *, s3
sampler2D first;
sampler2D layers[3];
float4 main(float2 t : TEXCOORD0) : COLOR
{
    float4 c = tex2D(first, t);
    for (int i = 1; i < 3; i++) c += tex2D(layers[i], t);
    return c;
}
