// error: 6:15: division by zero
float4 main(float4 t : TEXCOORD0) : COLOR
{
    int2 z = int2(1, 0);
    int2 i = (int2)t.xy;
    return (i % z).x;
}
