// Array sizes, vector sizes and unroll counts from constant expressions:
// literals, macros and const values, folded as the language folds them.
// profiles: ps_2_0 ps_3_0
// result: 6 3 4 2
#define BASE 2
static const int TAPS = BASE + 1;
const int DOUBLE = TAPS * 2;
static const float HALF = 0.5;
float4 main() : COLOR
{
    float w[TAPS] = { 1, 2, 3 };
    float2 pairs[DOUBLE / 2 - 1] = { 1, 1, 1, 1 };
    vector<float, TAPS + 1> v = 1;
    int k[(int)(HALF * 8)] = { 1, 2, 3, 4 };
    float s = 0;
    [unroll(TAPS)] for (int i = 0; i < TAPS; i++) s += w[i];
    return float4(s, TAPS, v.w * k[3], pairs[1].x + pairs[0].y);
}
