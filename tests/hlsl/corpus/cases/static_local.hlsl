// A static local keeps its value between calls, and its initializer runs
// once.
// profiles: ps_2_0 ps_3_0
// result: 1 2 13 0
float bump() { static float n = 0; n += 1; return n; }
float count() { static float k = 10; for (int i = 0; i < 3; i++) k += 1; return k; }
float4 main() : COLOR
{
    float a = bump();
    float b = bump();
    return float4(a, b, count(), 0);
}
