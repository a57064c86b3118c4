// In an effect the sampler parameter takes its sampler in the compile
// expression.
texture t;
sampler2D s = sampler_state { Texture = <t>; };
float4 PS(sampler2D tex, float2 uv : TEXCOORD0) : COLOR { return tex2D(tex, uv); }
technique T { pass P { PixelShader = compile ps_2_0 PS(s); } }
