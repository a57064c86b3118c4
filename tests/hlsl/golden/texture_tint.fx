float4 tint;
sampler2D image;
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(image, uv) * tint;
}
