// An array size that is no constant, or divides by zero.
// error: 5:9: an array size must be a constant
float k;
static const int ZERO = 0;
float4 a[k];
float4 b[4 / ZERO];
float4 main() : COLOR { return 0; }
