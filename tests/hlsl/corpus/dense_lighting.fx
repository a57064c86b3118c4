// Per-vertex lighting with several point lights and spot lights in vs_2_0,
// in the manner of the Direct3D 9 SDK samples: each light's direction,
// distance, attenuation, cone, diffuse and specular terms are scalars and
// short vectors that must share registers to fit the profile's twelve
// temporaries.
#define MAX_LIGHTS 4

float4x4 g_mWorld : WORLD;
float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;
float3 g_vEyePos = float3(0, 0, -5);
float4 g_MaterialAmbient = float4(0.1, 0.1, 0.1, 1);
float4 g_MaterialDiffuse = float4(1, 1, 1, 1);
float4 g_MaterialSpecular = float4(1, 1, 1, 1);
float g_fPower = 16;
float3 g_LightPos[MAX_LIGHTS];
float4 g_LightColor[MAX_LIGHTS];
float3 g_LightAtten[MAX_LIGHTS];
float3 g_LightDir[MAX_LIGHTS];
float2 g_LightCone[MAX_LIGHTS];  // cos of the inner and outer half-angles
float g_fFogStart = 10, g_fFogEnd = 100;

texture g_txScene;
sampler2D g_samScene = sampler_state { Texture = <g_txScene>; MinFilter = Linear; MagFilter = Linear; };

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float4 Diffuse  : COLOR0;
    float4 Specular : COLOR1;
    float2 TexUV    : TEXCOORD0;
};

VS_OUTPUT RenderSceneVS(float4 vPos : POSITION, float3 vNormal : NORMAL, float2 vTexCoord0 : TEXCOORD0,
                        uniform int nNumLights)
{
    VS_OUTPUT Output;
    Output.Position = mul(vPos, g_mWorldViewProjection);
    float3 vWorldPos = mul(vPos, g_mWorld).xyz;
    float3 vNormalWorld = normalize(mul(vNormal, (float3x3)g_mWorld));
    float3 vToEye = normalize(g_vEyePos - vWorldPos);
    float3 diffuse = 0;
    float3 specular = 0;
    for (int i = 0; i < nNumLights; i++)
    {
        float3 vToLight = g_LightPos[i] - vWorldPos;
        float d = length(vToLight);
        vToLight /= d;
        float atten = 1 / (g_LightAtten[i].x + g_LightAtten[i].y * d + g_LightAtten[i].z * d * d);
        float nDotL = max(0, dot(vNormalWorld, vToLight));
        float nDotH = max(0, dot(vNormalWorld, normalize(vToLight + vToEye)));
        diffuse += g_LightColor[i].rgb * nDotL * atten;
        specular += g_LightColor[i].rgb * pow(nDotH, g_fPower) * atten;
    }
    Output.Diffuse.rgb = g_MaterialAmbient.rgb + g_MaterialDiffuse.rgb * diffuse;
    Output.Diffuse.a = g_MaterialDiffuse.a;
    Output.Specular.rgb = g_MaterialSpecular.rgb * specular;
    Output.Specular.a = 1;
    Output.TexUV = vTexCoord0;
    return Output;
}

struct SPOT_OUTPUT
{
    float4 Position : POSITION;
    float4 Diffuse  : COLOR0;
    float4 Specular : COLOR1;
    float2 TexUV    : TEXCOORD0;
    float3 Env      : TEXCOORD1;
    float  Fog      : FOG;
};

SPOT_OUTPUT SpotLightVS(float4 vPos : POSITION, float3 vNormal : NORMAL, float2 vTexCoord0 : TEXCOORD0,
                        uniform int nNumLights)
{
    SPOT_OUTPUT Output;
    Output.Position = mul(vPos, g_mWorldViewProjection);
    float3 vWorldPos = mul(vPos, g_mWorld).xyz;
    float3 N = normalize(mul(vNormal, (float3x3)g_mWorld));
    float3 V = g_vEyePos - vWorldPos;
    float dist = length(V);
    V /= dist;
    float3 diffuse = 0, specular = 0;
    for (int i = 0; i < nNumLights; i++)
    {
        float3 L = g_LightPos[i] - vWorldPos;
        float d = length(L);
        L /= d;
        float atten = 1 / dot(g_LightAtten[i], float3(1, d, d * d));
        float rho = dot(-L, g_LightDir[i]);
        float spot = saturate((rho - g_LightCone[i].y) / (g_LightCone[i].x - g_LightCone[i].y));
        float nDotL = saturate(dot(N, L));
        float nDotH = saturate(dot(N, normalize(L + V)));
        float k = atten * spot;
        diffuse += g_LightColor[i].rgb * nDotL * k;
        specular += g_LightColor[i].rgb * pow(nDotH, g_fPower) * k * (nDotL > 0);
    }
    Output.Diffuse = float4(g_MaterialDiffuse.rgb * diffuse, g_MaterialDiffuse.a);
    Output.Specular = float4(g_MaterialSpecular.rgb * specular, 1);
    Output.TexUV = vTexCoord0;
    Output.Env = reflect(-V, N);
    Output.Fog = saturate((g_fFogEnd - dist) / (g_fFogEnd - g_fFogStart));
    return Output;
}

float4 RenderScenePS(float4 diffuse : COLOR0, float4 specular : COLOR1, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(g_samScene, uv) * diffuse + specular;
}

technique RenderSceneWith4Lights
{
    pass P0
    {
        VertexShader = compile vs_2_0 RenderSceneVS(4);
        PixelShader = compile ps_2_0 RenderScenePS();
    }
}

technique RenderSceneWith2Lights
{
    pass P0
    {
        VertexShader = compile vs_2_0 RenderSceneVS(2);
        PixelShader = compile ps_2_0 RenderScenePS();
    }
}

technique RenderSceneWith4Spots
{
    pass P0
    {
        VertexShader = compile vs_2_0 SpotLightVS(4);
        PixelShader = compile ps_2_0 RenderScenePS();
    }
}
