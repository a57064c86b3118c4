// A uniform parameter with a default needs no argument in a compile
// expression.
float4 PS(float4 c : COLOR0, uniform float scale = 0.5, uniform bool invert = false) : COLOR
{
    return (invert ? 1 - c : c) * scale;
}
technique Defaults { pass P { PixelShader = compile ps_2_0 PS(); } }
technique One { pass P { PixelShader = compile ps_2_0 PS(2); } }
technique Both { pass P { PixelShader = compile ps_2_0 PS(2, true); } }
