// ps_2_a has flow control (rep, break): a loop counted up to a uniform
// repeats with rep on the integer register the effect sets, and another
// loop tests its condition each round, left by a break.
// profiles: ps_2_a ps_3_0
// input: TEXCOORD0 = 1 0.5 0 0
// set: count = 3
// result: 0.75 2 0 1
// assembly: rep i0
// assembly: break_ne *
int count;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    for (int i = 0; i < count; i++) s += uv.x * 0.25;
    float t = 0;
    [loop] for (int j = 0; j < 8; j++) { t += 1; if (t > uv.y * 3) break; }
    return float4(s, t, 0, 1);
}
