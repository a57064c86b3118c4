// Sample-style post-processing in ps_2_0: a 12-tap blur with its weights
// and offsets as literals, and a bloom pass whose 12 offsets and weights
// are parameters (as the SDK's HDR samples set them).
#define TAPS 12

texture g_txScene;
sampler2D g_samScene = sampler_state { Texture = <g_txScene>; MinFilter = Linear; MagFilter = Linear; };
float2 g_vTexelSize = float2(1.0 / 640, 1.0 / 480);
float g_fBlurScale = 1.5;
float2 g_avSampleOffsets[TAPS];
float g_afSampleWeights[TAPS];

float4 BlurPS(float2 uv : TEXCOORD0) : COLOR0
{
    const float weights[TAPS] = {0.02, 0.04, 0.07, 0.1, 0.12, 0.15, 0.15, 0.12, 0.1, 0.07, 0.04, 0.02};
    float4 sum = 0;
    for (int i = 0; i < TAPS; i++)
        sum += tex2D(g_samScene, uv + g_vTexelSize * g_fBlurScale * float2(i - 5.5, 0)) * weights[i];
    return sum;
}

float4 BloomPS(float2 uv : TEXCOORD0) : COLOR0
{
    float4 sum = 0;
    for (int i = 0; i < TAPS; i++)
        sum += g_afSampleWeights[i] * tex2D(g_samScene, uv + g_avSampleOffsets[i]);
    return sum;
}

technique Blur { pass P0 { PixelShader = compile ps_2_0 BlurPS(); } }
technique Bloom { pass P0 { PixelShader = compile ps_2_0 BloomPS(); } }
