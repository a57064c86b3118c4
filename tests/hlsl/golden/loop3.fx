int count = 4;
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    [loop] for (int i = 0; i < count; i++) s += uv.x;
    return s;
}
