// A constant index beyond the size is refused, a const value's too.
// error: 7:14: index 3 is out of range
static const int LAST = 3;
float4 main() : COLOR
{
    float a[3] = { 1, 2, 3 };
    return a[LAST] + a[LAST - 1];
}
