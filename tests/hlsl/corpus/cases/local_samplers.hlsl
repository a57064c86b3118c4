// A sampler can be held in a local variable.
// profiles: ps_2_0 ps_3_0
// assembly: texld *, s1
// assembly: texld *, s0
sampler2D a;
sampler2D b;
float4 main(float2 t : TEXCOORD0) : COLOR
{
    sampler2D pick = a;
    pick = b;
    return tex2D(pick, t) + tex2D(a, t * 2);
}
