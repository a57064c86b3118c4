// Register bindings with a constant offset, and one given for a profile.
// set: a = 1 2 3 4
// set: b = 5 6 7 8
// result: 1 2 7 8
float4 a : register(c[1 + 1]);
float4 b : register(ps_2_0, c0);
float4 main() : COLOR { return float4(a.xy, b.zw); }
