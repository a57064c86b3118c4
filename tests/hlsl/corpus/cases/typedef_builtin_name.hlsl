// A typedef cannot take the name of a built-in type.
// error: 4:16: 'vector' is a built-in type
typedef float2 pair;
typedef float3 vector;
float4 main() : COLOR { pair p = 1; return p.x; }
