// A shader compiled on its own takes its uniform parameters as constants,
// after the globals, as the reference does.
// profiles: ps_2_0 ps_3_0
// registers: c0 = 1 2 3 4
// registers: c1 = 10 10 10 10
// result: 9 8 7 6
float4 offset;
float4 main(uniform float4 k) : COLOR
{
    return k - offset;
}
