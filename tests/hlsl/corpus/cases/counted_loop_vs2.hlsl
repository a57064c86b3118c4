// In vs_2_0 a loop counted up to a uniform repeats with rep: the rounds
// come from an integer register the effect sets from the parameter.
// profiles: vs_2_0 vs_2_a vs_3_0
// input: POSITION0 = 1 1 1 1
// set: count = 3
// set: bias = 1 0 0 0 0 2 0 0 0 0 3 0 9 9 9 9
// set: last = 2
// output: POSITION0 = 2 3 4 3
int count;
int last;
float4 bias[4];
float4 main(float4 p : POSITION) : POSITION
{
    for (int i = 0; i < count; i++) p += bias[i];
    float s = 0;
    for (int j = 1; j <= last; ++j) { if (j == 1) continue; s += j; }
    return p + float4(0, 0, 0, s);
}
