// Integer constants fold as 32-bit integers: unsigned negation and
// overflow wrap round, large literals stay exact.
// profiles: ps_2_0 ps_3_0
// result: 1 1 1 1
float4 main() : COLOR
{
    uint u = -1u;
    uint sum = 3000000000u + 3000000000u;
    int top = 2147483647;
    int big = 16777217;
    return float4(u > 5 && u == 4294967295u,
                  sum == 1705032704u,
                  top + 1 == -2147483647 - 1,
                  big != 16777216 && big - 16777216 == 1);
}
