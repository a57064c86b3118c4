// in, out and inout belong to parameters.
// error: 3:12: in, out and inout are for parameters
out float4 k;
float4 main() : COLOR { in float x = 1; return k * x; }
