// Expressions of parameters alone, in the way effects write them: the
// world, view and projection matrices multiplied in the vertex shader, a
// light direction normalised and colours mixed in the pixel shader. The
// effect computes them on the CPU when it sets the constants.
float4x4 g_mWorld;
float4x4 g_mView;
float4x4 g_mProj;
float3 g_vLightDir = float3(0.3, -1, 0.5);
float4 g_vTint = float4(1, 0.8, 0.6, 1);
float g_fBrightness = 1.25;
float g_fTime = 0;
texture g_txScene;
sampler2D g_samScene = sampler_state { Texture = <g_txScene>; MinFilter = Linear; MagFilter = Linear; };

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float3 Normal : TEXCOORD1;
    float2 TexUV : TEXCOORD0;
};

VS_OUTPUT TransformVS(float4 vPos : POSITION, float3 vNormal : NORMAL, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    o.Position = mul(vPos, mul(mul(g_mWorld, g_mView), g_mProj));
    o.Normal = mul(vNormal, (float3x3)g_mWorld);
    o.TexUV = uv + float2(frac(g_fTime * 0.1), 0);
    return o;
}

float4 ShadePS(float3 normal : TEXCOORD1, float2 uv : TEXCOORD0) : COLOR0
{
    float3 toLight = -normalize(g_vLightDir);
    float lit = saturate(dot(normalize(normal), toLight)) * 0.75 + 0.25;
    float4 colour = g_vTint * g_fBrightness * (0.5 + 0.5 * sin(g_fTime));
    return tex2D(g_samScene, uv) * colour * lit;
}

technique Shade
{
    pass P0
    {
        VertexShader = compile vs_2_0 TransformVS();
        PixelShader = compile ps_2_0 ShadePS();
    }
}
