// Samplers with their state blocks in each way Direct3D 9 effects write
// them.
texture picture;
sampler2D Block { Texture = <picture>; MinFilter = Point; MagFilter = Point; };
sampler Typed = sampler2D { Texture = (picture); AddressU = Clamp; AddressV = clamp; };
sampler State = SamplerState { Texture = <picture>; MipFilter = LINEAR; };
texture detail;
sampler2D Layers[2] = { sampler_state { Texture = <picture>; AddressU = Wrap; },
                        sampler_state { Texture = <detail>; AddressU = Mirror; } };
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(Block, uv) * tex2D(Typed, uv) + tex2D(State, uv) + tex2D(Layers[0], uv) * tex2D(Layers[1], uv * 4);
}
technique T { pass P { PixelShader = compile ps_2_0 PS(); } }
