float threshold = 0.5;
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = float4(uv, 0, 1);
    if (uv.x > threshold) c.rgb = 1 - c.rgb;
    return c;
}
