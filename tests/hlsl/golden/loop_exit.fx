float limit = 4;
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    [loop] while (s < limit) s += uv.x;
    return s;
}
