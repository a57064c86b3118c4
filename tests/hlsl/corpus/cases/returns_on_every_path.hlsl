// Every path returns: both branches of an if, a loop that never ends
// except by returning, a return after a discard.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 2 0 0 0
// result: 5 5 5 5
float sign2(float x) { if (x >= 0) { return 1; } else { return -1; } }
float first(float x) { for (int i = 0; ; i++) { if (i >= x) return i; } }
float4 main(float4 t : TEXCOORD0) : COLOR
{
    if (t.x < 0) discard;
    return sign2(t.x) * 3 + first(2);
}
