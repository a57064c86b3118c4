// Integer division truncates toward zero, and % keeps the dividend's sign;
// shifts and masks work on the 32 bits.
// profiles: ps_2_0 ps_3_0
// result: -3 -1 255 12
float4 main() : COLOR
{
    int a = -7, b = 2;
    uint m = 0xFFFFFF00u >> 24;
    return float4(a / b, a % b, m, (1 << 3) | 4);
}
