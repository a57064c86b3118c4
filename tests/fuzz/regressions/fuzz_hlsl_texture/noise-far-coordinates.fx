float4 Testout(float3 p : POSITION) : COLOR
{
    return noise(p * 1e30) + noise(-p * 3e38);
}
