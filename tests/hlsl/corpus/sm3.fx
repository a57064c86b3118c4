// Shader model 3: a loop whose length is a parameter, the pixel position,
// explicit level of detail and derivatives.
int g_nSteps = 8;
float g_fStep = 0.1;
texture g_tx;
sampler2D Tex = sampler_state { Texture = <g_tx>; };

float4 MarchPS(float2 uv : TEXCOORD0, float2 pixel : VPOS) : COLOR
{
    float sum = 0;
    float x = uv.x;
    [loop] for (int i = 0; i < g_nSteps; i++)
    {
        x += g_fStep;
        if (x > 1.5) break;
        sum += x;
    }
    float4 t = tex2Dlod(Tex, float4(uv, 0, 0));
    float edge = abs(ddx(uv.x)) + abs(ddy(uv.y));
    return float4(sum, frac(pixel.x / 8), edge * 100, t.a);
}

technique T
{
    pass P
    {
        PixelShader = compile ps_3_0 MarchPS();
    }
}
