// An attribute given twice, and attributes that contradict each other.
// error: 5:13: attribute 'loop' is given twice
float4 main() : COLOR
{
    [loop] [loop] for (int i = 0; i < 2; i++) {}
    [unroll] [loop] for (int j = 0; j < 2; j++) {}
    return 0;
}
