// Words that later language versions reserve are names here.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 0.5 1 2 4
// result: 1 2 4 8
float4 main(float4 linear : TEXCOORD0) : COLOR
{
    float4 sample = linear * 2;
    float centroid = 1, precise = 2, noperspective = 0, groupshared = 0;
    return sample * centroid + noperspective * groupshared * precise;
}
