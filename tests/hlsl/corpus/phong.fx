// Per-pixel Phong lighting with one technique per number of lights, in the
// manner of the Direct3D 9 SDK samples: the light count is a compile
// argument, so each technique gets its own unrolled shaders.
#define MAX_LIGHTS 3

float4x4 g_mWorld : WORLD;
float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
float3 g_vEyePosition = float3(0, 0, -5);
float3 g_vLightDir[MAX_LIGHTS] = { float3(0, 0, 1), float3(1, 0, 0), float3(0, -1, 0) };
float4 g_vLightColor[MAX_LIGHTS] = { float4(1, 1, 1, 1), float4(1, 0, 0, 1), float4(0, 0, 1, 1) };
float4 g_vMaterialDiffuse < string UIName = "Diffuse"; > = float4(0.8, 0.8, 0.8, 1);
float4 g_vMaterialSpecular = float4(1, 1, 1, 1);
float g_fShininess < float UIMin = 1; float UIMax = 128; > = 32;
float4 g_vAmbient = float4(0.1, 0.1, 0.1, 0);

texture g_txDiffuse;
sampler2D DiffuseSampler = sampler_state
{
    Texture = <g_txDiffuse>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float2 TexCoord : TEXCOORD0;
    float3 Normal   : TEXCOORD1;
    float3 View     : TEXCOORD2;
};

VS_OUTPUT RenderSceneVS(float4 vPos : POSITION, float3 vNormal : NORMAL, float2 vTexCoord : TEXCOORD0)
{
    VS_OUTPUT o;
    o.Position = mul(vPos, g_mWorldViewProjection);
    float3 worldPos = mul(vPos, g_mWorld).xyz;
    o.Normal = normalize(mul(vNormal, (float3x3)g_mWorld));
    o.View = g_vEyePosition - worldPos;
    o.TexCoord = vTexCoord;
    return o;
}

float4 RenderScenePS(VS_OUTPUT i, uniform int nNumLights, uniform bool bTexture) : COLOR0
{
    float3 n = normalize(i.Normal);
    float3 v = normalize(i.View);
    float4 diffuse = g_vAmbient;
    float4 specular = 0;
    for (int k = 0; k < nNumLights; k++)
    {
        float3 l = -g_vLightDir[k];
        float nl = saturate(dot(n, l));
        float3 h = normalize(l + v);
        diffuse += g_vLightColor[k] * nl;
        specular += g_vLightColor[k] * pow(saturate(dot(n, h)), g_fShininess) * (nl > 0);
    }
    float4 albedo = bTexture ? tex2D(DiffuseSampler, i.TexCoord) : float4(1, 1, 1, 1);
    return albedo * g_vMaterialDiffuse * diffuse + g_vMaterialSpecular * specular;
}

technique RenderSceneWithTexture1Light
{
    pass P0
    {
        VertexShader = compile vs_2_0 RenderSceneVS();
        PixelShader  = compile ps_2_0 RenderScenePS(1, true);
    }
}

technique RenderSceneWithTexture2Light
{
    pass P0
    {
        VertexShader = compile vs_2_0 RenderSceneVS();
        PixelShader  = compile ps_2_0 RenderScenePS(2, true);
    }
}

technique RenderSceneWithTexture3Light
{
    pass P0
    {
        VertexShader = compile vs_2_0 RenderSceneVS();
        PixelShader  = compile ps_2_0 RenderScenePS(3, true);
        ZEnable = true;
        CullMode = CCW;
    }
}

technique RenderSceneNoTexture
{
    pass P0
    {
        VertexShader = compile vs_1_1 RenderSceneVS();
        PixelShader  = compile ps_2_0 RenderScenePS(1, false);
    }
}
