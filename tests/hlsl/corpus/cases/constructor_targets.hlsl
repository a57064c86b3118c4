// Constructors and casts as assignment targets, and out arguments that
// convert on the way back.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 1 2 3 4
// result: 3 4 1 2
void Halves(float4 v, out float2 low, out float2 high) { low = v.xy; high = v.zw; }
void Whole(float x, out int i) { i = x; }
float4 main(float4 t : TEXCOORD0) : COLOR
{
    float2 a, b;
    float4(b, a) = t;
    float4 r = 0;
    (float2)r = a;
    float k;
    Whole(2.5, k);
    Halves(t, r.zw, a);
    return float4(r.xy, r.z * (k == 2), r.w);
}
