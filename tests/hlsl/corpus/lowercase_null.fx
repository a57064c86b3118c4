// A pixel shader over the fixed-function vertex pipeline: state values in
// any case, NULL among them.
float4 PS() : COLOR { return 1; }
technique T { pass P { VertexShader = null; PixelShader = compile ps_2_0 PS(); CullMode = none; ZEnable = TRUE; } }
