// A separable Gaussian blur as a post-process: two passes over a screen
// texture, nine taps each, weights in a static table.
texture g_txScene;
float2 g_vTexelSize = float2(1.0 / 640.0, 1.0 / 480.0);

sampler2D SceneSampler = sampler_state
{
    Texture = <g_txScene>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

static const float g_Weights[9] = { 0.0162, 0.0540, 0.1216, 0.1945, 0.2270, 0.1945, 0.1216, 0.0540, 0.0162 };

float4 Blur(float2 uv, float2 step)
{
    float4 sum = 0;
    [unroll] for (int i = 0; i < 9; ++i)
        sum += tex2D(SceneSampler, uv + step * (i - 4)) * g_Weights[i];
    return sum;
}

float4 BlurHorizontalPS(float2 uv : TEXCOORD0) : COLOR0
{
    return Blur(uv, float2(g_vTexelSize.x, 0));
}

float4 BlurVerticalPS(float2 uv : TEXCOORD0) : COLOR0
{
    return Blur(uv, float2(0, g_vTexelSize.y));
}

technique Blur
{
    pass Horizontal
    {
        PixelShader = compile ps_2_0 BlurHorizontalPS();
        ZEnable = false;
        AlphaBlendEnable = false;
    }
    pass Vertical
    {
        PixelShader = compile ps_2_0 BlurVerticalPS();
    }
}
