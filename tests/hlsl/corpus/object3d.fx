// The 3D object: a base texture, a detail texture and an environment
// picture, lit by one directional light, with a time-driven glow.
float4x4 worldViewProj;
float4x4 matWorld;
float4x4 matWorldI;
float3 lightDir = float3(0, -1, 1);
float3 vecEye;
float time;
float postfx;
float Var1 = 0.5, Var2 = 8, Var3 = 0;
texture texture0, texture1, texture2;

sampler2D BaseMap = sampler_state { Texture = <texture0>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; };
sampler2D DetailMap = sampler_state { Texture = <texture1>; AddressU = Wrap; AddressV = Wrap; };
sampler2D EnvMap = sampler_state { Texture = <texture2>; AddressU = Mirror; AddressV = Mirror; };

struct VS_IN
{
    float4 pos : POSITION;
    float3 normal : NORMAL;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

struct VS_OUT
{
    float4 pos : POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 view : TEXCOORD2;
};

VS_OUT ObjectVS(VS_IN i)
{
    VS_OUT o;
    o.pos = mul(i.pos, worldViewProj);
    float3 world = mul(i.pos, matWorld).xyz;
    o.normal = mul(i.normal, (float3x3)matWorld);
    o.view = vecEye - world;
    o.color = i.color;
    o.uv = i.uv;
    return o;
}

float4 ObjectPS(VS_OUT i) : COLOR
{
    float3 n = normalize(i.normal);
    float3 l = normalize(-lightDir);
    float3 r = reflect(-normalize(i.view), n);
    float diffuse = saturate(dot(n, l)) * 0.8 + 0.2;
    float4 base = tex2D(BaseMap, i.uv);
    float4 detail = tex2D(DetailMap, i.uv * Var2);
    float4 env = tex2D(EnvMap, r.xy * 0.5 + 0.5);
    float glow = 0.5 + 0.5 * sin(time * 2);
    float4 c = base * (detail * 2) * diffuse * i.color;
    c.rgb += env.rgb * Var1 * glow;
    return c;
}

technique Technique0
{
    pass P0
    {
        VertexShader = compile vs_2_0 ObjectVS();
        PixelShader = compile ps_2_0 ObjectPS();
        ZEnable = true;
        ZWriteEnable = true;
        CullMode = CCW;
        AlphaBlendEnable = false;
    }
}
