// Explicit casts between shapes: a vector to an array takes its first
// components, a matrix to a vector of as many components reads it row by
// row, a struct takes the first numbers of what it is cast from.
// profiles: ps_2_0 ps_3_0
// input: TEXCOORD0 = 1 2 3 4
// result: 4 3 3 3
struct Pair { float a; float b; };
float4 main(float4 w : TEXCOORD0) : COLOR
{
    float a[3] = (float[3])w;
    float2x2 m = (float2x2)w;
    float4 rows = (float4)m;
    Pair p = (Pair)w.zwxy;
    float2 first = (float2)a;
    return float4(a[0] + a[2], rows.z, p.a + p.b - first.y - 2, first.x + first.y);
}
