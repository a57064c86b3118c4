// A full-screen pixel-shader layer: the grabbed frame bent by a ripple
// around the pointer, tinted over time.
float time;
float3 mouse;
float postfx;
float Var1 = 1, Var2 = 0.02, Var3 = 0;
texture texture0;

sampler2D Screen = sampler_state
{
    Texture = <texture0>;
    MinFilter = Linear;
    MagFilter = Linear;
    AddressU = Clamp;
    AddressV = Clamp;
};

float4 RipplePS(float2 uv : TEXCOORD0) : COLOR0
{
    float2 d = uv - mouse.xy;
    float r = length(d);
    float wave = sin(r * 40 - time * 6) * Var2 / (1 + r * 10);
    float2 bent = uv + (r > 0.0001 ? d / r : 0) * wave;
    float4 c = tex2D(Screen, bent);
    float3 tint = lerp(float3(1, 0.8, 0.6), float3(0.6, 0.8, 1), 0.5 + 0.5 * sin(time));
    c.rgb = lerp(c.rgb, c.rgb * tint, saturate(Var1 * 0.3));
    return c;
}

technique PostProcess
{
    pass P0
    {
        VertexShader = NULL;
        PixelShader = compile ps_2_0 RipplePS();
        ZEnable = false;
        CullMode = None;
    }
}
