// The shipped intro's cog, drawn through the object effect: a marble base
// made by the texture shader (texture0), brushed-metal grain (texture1), a
// chrome sky reflected in it (texture2) and a rim of light whose colour runs
// along a ramp (texture3). Var1: the reflection's strength, Var2: the
// grain's scale, Var3: the rim's strength. Both faces are lit by a light
// that sweeps slowly from side to side.
float4x4 worldViewProj;
float4x4 matWorld;
float3 vecEye;
float time;
float Var1 = 0.6, Var2 = 3, Var3 = 0.8;
texture texture0, texture1, texture2, texture3;

sampler2D Marble = sampler_state { Texture = <texture0>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler2D Grain = sampler_state { Texture = <texture1>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler2D Sky = sampler_state { Texture = <texture2>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler2D Ramp = sampler_state { Texture = <texture3>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Clamp; };

struct Vertex
{
    float4 position : POSITION;
    float3 normal : NORMAL;
};

struct Surface
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;      // the face's own plane, so the marble sticks to the cog
    float3 normal : TEXCOORD1;  // in the world
    float3 view : TEXCOORD2;    // towards the eye
};

Surface CogVS(Vertex v)
{
    Surface s;
    s.position = mul(v.position, worldViewProj);
    s.uv = v.position.xy / 7.5 + 0.5;
    s.normal = mul(v.normal, (float3x3)matWorld);
    s.view = vecEye - mul(v.position, matWorld).xyz;
    return s;
}

float4 CogPS(Surface s) : COLOR
{
    float3 v = normalize(s.view);
    float3 n = normalize(s.normal);
    n *= sign(dot(n, v) + 0.0001);  // the face towards the eye
    float3 light = normalize(float3(sin(time * 0.7), 0.7, -1));
    float diffuse = saturate(dot(n, light)) * 0.75 + 0.25;
    float specular = pow(saturate(dot(n, normalize(light + v))), 24);
    float3 base = tex2D(Marble, s.uv).rgb * float3(1.0, 0.78, 0.42);
    float grain = tex2D(Grain, s.uv * Var2).r * 0.5 + 0.75;
    float3 sky = tex2D(Sky, reflect(-v, n).xy * 0.5 + 0.5).rgb;
    float rim = pow(1 - saturate(dot(n, v)), 3);
    float3 glow = tex2D(Ramp, float2(time * 0.1 + rim, 0.5)).rgb;
    return float4(base * grain * diffuse + sky * Var1 * 0.5 + specular * 0.6 + glow * rim * Var3, 1);
}

technique Technique0
{
    pass P0
    {
        VertexShader = compile vs_2_0 CogVS();
        PixelShader = compile ps_2_0 CogPS();
        ZEnable = true;
        ZWriteEnable = true;
        CullMode = None;
    }
}
