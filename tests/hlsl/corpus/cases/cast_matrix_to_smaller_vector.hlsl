// A matrix cast to a vector of another size is refused.
// error: 6:16: cannot cast float2x2 to float3
float4 main() : COLOR
{
    float2x2 m = { 1, 2, 3, 4 };
    float3 v = (float3)m;
    return float4(v, 1);
}
