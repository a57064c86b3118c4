// A while loop whose last statement counts (no continue skips it) unrolls
// as a for loop with that step: a break leaves the count where it was.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 0.3 0.7 0 0
// result: 0.9 2 3 2
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float t = 0;
    int k = 0;
    while (k < 4) { t += uv.x; if (t > uv.y) break; k++; }
    float u = 0;
    int j = 0;
    while (j < 3) { u += 1; if (u > uv.y * 4) break; j += 1; }
    return float4(t, k, u, j);
}
