// A function takes no storage class of a variable.
// error: 3:16: 'tint': a function cannot be uniform
uniform float4 tint() { return 1; }
float4 main() : COLOR { return tint(); }
