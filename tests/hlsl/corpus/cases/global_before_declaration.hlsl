// So is a global.
// error: 3:32: unknown name 'k'
float4 main() : COLOR { return k; }
float4 k;
