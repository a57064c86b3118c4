// An array input takes consecutive semantics: taps[k] is TEXCOORD1 + k.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD1 = 1 0 0 0
// input: TEXCOORD2 = 0 2 0 0
// input: TEXCOORD3 = 0 0 3 0
// input: TEXCOORD4 = 0 0 0 4
// result: 1 2 3 4
float4 main(float2 first : TEXCOORD0, float4 taps[3] : TEXCOORD1, float4 last : TEXCOORD4) : COLOR
{
    return taps[0] + taps[1] + taps[2] + last + first.x;
}
