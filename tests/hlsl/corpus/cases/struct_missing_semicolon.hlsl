// A struct's definition without its ';' is reported after its '}', not
// at the declaration that follows.
// error: 7:2: ';' expected after '}'
struct Light
{
    float3 dir;
}
float3 g_dir;
float4 main() : COLOR { return g_dir.xyzz; }
