// error: 4:15: attributes 'unroll' and 'loop' contradict each other
float4 main() : COLOR
{
    [unroll] [loop] for (int j = 0; j < 2; j++) {}
    return 0;
}
