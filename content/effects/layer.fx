// The shipped intro's pixel-shader layer over the rendered frame (the
// background, the cog and the early-pass sprites; the late pass lies on
// top of it): a soft ripple that runs out from the pointer, fine scanlines
// and a vignette.
float time;
float3 mouse;
texture texture0;

sampler2D Frame = sampler_state { Texture = <texture0>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

float4 LayerPS(float2 uv : TEXCOORD0) : COLOR
{
    float2 d = uv - mouse.xy;
    float r = length(d) + 0.0001;
    float wave = sin(r * 70 - time * 7) * 0.003 / (1 + r * 12);
    float4 c = tex2D(Frame, uv + d / r * wave);
    float scanline = frac(uv.y * 300) < 0.5 ? 1 : 0.86;
    float2 e = uv - 0.5;
    c.rgb *= scanline * (1 - dot(e, e) * 0.9);
    return c;
}

technique PostProcess
{
    pass P0
    {
        PixelShader = compile ps_2_0 LayerPS();
        ZEnable = false;
        CullMode = None;
    }
}
