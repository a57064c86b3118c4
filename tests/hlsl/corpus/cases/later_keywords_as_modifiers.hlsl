// The same words still qualify a declaration before its type.
// profiles: ps_3_0
// input: TEXCOORD0 = 1 2 3 4
// result: 1 2 3 4
float4 main(centroid linear float4 t : TEXCOORD0) : COLOR
{
    precise float4 r = t;
    return r;
}
