// A user function named like an intrinsic is one more form of it: the
// call takes the user's where its parameters fit, the intrinsic elsewhere.
// profiles: ps_2_0 ps_3_0
// result: 7 2 0 0
float max(float a, float b, float c) { return a + b + c; }
float4 main() : COLOR
{
    return float4(max(1, 2, 4), max(1, 2), 0, 0);
}
