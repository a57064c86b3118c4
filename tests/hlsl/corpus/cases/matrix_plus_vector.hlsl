// error: 6:23: the operands float2x2 and float4 do not combine
float2x2 m;
float4 v;
float4 main() : COLOR
{
    return (float4)(m + v);
}
