// `unsigned int` is uint, as are its vectors.
// result: 1 1 0 1
float4 main() : COLOR
{
    unsigned int u = -1;
    unsigned int2 v = { 3000000000u, 1 };
    return float4(u > 5, v.x > 2000000000, v.y > 1, 1);
}
