// Arrays of compiled shaders, each pass choosing its elements by
// parameters when it begins.
int pick = 1;
int lights = 0;
float4x4 worldViewProj : WORLDVIEWPROJECTION;
float4 VS(float4 p : POSITION, uniform float s) : POSITION { return mul(p * s, worldViewProj); }
float4 Lit(uniform int count) : COLOR { return float4(count / 2.0, 0, 0, 1); }
VertexShader shaders[2] = { compile vs_2_0 VS(1), compile vs_2_0 VS(2) };
PixelShader lighting[3] = { compile ps_2_0 Lit(0), compile ps_2_0 Lit(1), compile ps_2_0 Lit(2) };
technique T { pass P { VertexShader = (shaders[pick]); PixelShader = (lighting[lights]); } }
