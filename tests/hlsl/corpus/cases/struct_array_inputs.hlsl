// An array of structs as an input: each element's members move on by the
// registers a member takes, so v[1].uv is TEXCOORD1 and v[1].pair[0]
// TEXCOORD4.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 1 0 0 0
// input: TEXCOORD1 = 0 2 0 0
// input: TEXCOORD2 = 0 0 3 0
// input: TEXCOORD4 = 0 0 0 4
// result: 1 2 3 4
struct VIn { float4 uv : TEXCOORD0; float4 pair[2] : TEXCOORD2; };
float4 main(VIn v[2]) : COLOR
{
    return v[0].uv + v[1].uv + v[0].pair[0] + v[1].pair[0];
}
