// A label twice in one switch, and a case outside any.
// error: 8:9: case 1 is given twice
float4 main(float4 t : TEXCOORD0) : COLOR
{
    switch ((int)t.x)
    {
        case 1: break;
        case 1: break;
    }
    return 0;
}
