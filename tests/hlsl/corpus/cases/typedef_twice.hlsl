// Nor the name of a type declared before in the same scope.
// error: 4:16: 'pair' is already declared
typedef float2 pair;
typedef float3 pair;
float4 main() : COLOR { return 0; }
