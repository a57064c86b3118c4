// A float1x2 is no float2x1: returning one from the other is refused.
// error: 3:26: return value: cannot convert float1x2 to float2x1
float2x1 pick() { return float1x2(0.25, 0.75); }
float4 main() : COLOR { return float4(pick(), 0, 1); }
