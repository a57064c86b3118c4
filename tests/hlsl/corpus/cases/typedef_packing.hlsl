// A typedef keeps the packing it was declared with.
// registers: c0 = 1 2 0 0
// registers: c1 = 3 4 0 0
// result: 1 2 3 4
typedef row_major float2x2 rows2x2;
rows2x2 m;
float4 main() : COLOR { return float4(m[0], m[1]); }
