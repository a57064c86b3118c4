// Samplers take registers in declaration order, not in the order of use.
// assembly: texld *, s1
// assembly: texld *, s0
sampler2D a;
sampler2D b;
float4 main(float2 t : TEXCOORD0) : COLOR { return tex2D(b, t) * tex2D(a, t); }
