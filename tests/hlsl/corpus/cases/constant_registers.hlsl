// Parameters take registers as the reference gives them: only up to the
// last register read, the ones taking more first, in declaration order
// among equals. Here m (three columns read) is c0-c2, a and b follow.
// registers: c0 = 1 0 0 0
// registers: c1 = 0 1 0 0
// registers: c2 = 0 0 1 0
// registers: c3 = 10 20 30 40
// registers: c4 = 0.5 0.5 0.5 0.5
// result: 1.5 12.5 23.5 0
float4 a;
float4 b;
float4x4 m;
float4 main(float4 p : TEXCOORD0) : COLOR
{
    return float4(mul(float3(1, 2, 3), (float3x3)m) + a.xyz + b.x * 0.0 + b.x - 10, 0);
}
