// A loop whose counter or bound changes in its body is not counted: it
// tests its condition each round.
// profiles: ps_3_0
// set: count = 6
// result: 3 3 0 0
int count;
float4 main() : COLOR
{
    float s = 0;
    for (int i = 0; i < count; i++) { i++; s += 1; }
    int n = count;
    float t = 0;
    for (int j = 0; j < n; j++) { n -= 1; t += 1; }
    return float4(s, t, 0, 0);
}
