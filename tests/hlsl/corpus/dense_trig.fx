// Sines and cosines in ps_2_0, where sincos costs eight slots: the tangent
// of a float4 (one sincos per component gives both), and texture
// coordinates turned by an angle the effect gives (its sine and cosine
// are the preshader's).
float4 g_vScale = float4(1, 2, 3, 4);
float g_fAngle = 0.5;
texture g_txScene;
sampler2D g_samScene = sampler_state { Texture = <g_txScene>; MinFilter = Linear; MagFilter = Linear; };

float4 TangentPS(float4 t : TEXCOORD0) : COLOR0
{
    return tan(t * g_vScale) * 0.25 + 0.5;
}

float4 TurnPS(float2 uv : TEXCOORD0) : COLOR0
{
    float s, c;
    sincos(g_fAngle, s, c);
    float2 p = uv - 0.5;
    float2 turned = float2(p.x * c - p.y * s, p.x * s + p.y * c) + 0.5;
    return tex2D(g_samScene, turned) * float4(sin(uv.x * 6), cos(uv.x * 6), 1, 1);
}

technique Tangent { pass P0 { PixelShader = compile ps_2_0 TangentPS(); } }
technique Turn { pass P0 { PixelShader = compile ps_2_0 TurnPS(); } }
