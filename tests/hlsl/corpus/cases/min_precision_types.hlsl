// The minimum-precision types are of later language versions.
// error: 3:1: a declaration expected before 'min16float'
min16float k;
float4 main() : COLOR { return 0; }
