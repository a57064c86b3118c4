// An assignment inside an index is done before the element is read.
// profiles: ps_2_0 ps_3_0
// result: 1 7 0 0
float4 main() : COLOR
{
    float t[3] = { 5, 6, 7 };
    int i = 0;
    float second = t[i = 2];
    return float4(t[t[1] = 1], second, 0, 0);
}
