// Overloads: the exact shape first, then among bases an integer widening
// before an integer to float; a shape change weighs more than a base's.
// profiles: ps_2_0
// result: 1 2 3 4
float f(int x) { return 1; }
float f(float x) { return 2; }
float g(float x) { return 3; }
float g(int2 x) { return 30; }
float h(float2 x) { return 4; }
float h(int x) { return 40; }
float4 main() : COLOR
{
    return float4(f(true), f(1.5), g(1), h(float2(1, 2)));
}
