// A vertex shader's out array and matrix go to consecutive TEXCOORDs.
// profiles: vs_2_0 vs_3_0
// input: POSITION0 = 1 2 3 1
// output: POSITION0 = 1 2 3 1
// output: TEXCOORD1 = 2 2 2 2
// output: TEXCOORD2 = 3 3 3 3
// output: TEXCOORD3 = 1 0 0 0
// output: TEXCOORD4 = 0 1 0 0
float4 main(float4 p : POSITION, out float4 t[2] : TEXCOORD1, out float2x4 m : TEXCOORD3) : POSITION
{
    t[0] = 2;
    t[1] = 3;
    m = float2x4(1, 0, 0, 0, 0, 1, 0, 0);
    return p;
}
