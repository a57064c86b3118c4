// A cbuffer's members are parameters like any other.
// set: tint = 0.5 0.25 1 1
// set: scale = 2
// result: 1 0.5 2 2
cbuffer Params : register(b0)
{
    float4 tint;
    float scale : packoffset(c1);
};
float4 main() : COLOR { return tint * scale; }
