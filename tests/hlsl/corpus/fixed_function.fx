// The fixed-function pipeline through an effect: texture stages and
// samplers by number, and a lit technique with its light, material and
// transforms from parameters.
texture diffuseMap < string ResourceName = "stone.dds"; >;
float4x4 world : WORLD;
float4x4 view : VIEW;
float4x4 projection : PROJECTION;
float3 lightDirection : DIRECTION < string Object = "DirectionalLight"; > = {0, -1, 1};
float4 materialColour : DIFFUSE = {1, 0.8, 0.6, 1};

technique Textured < string Description = "texture times vertex colour"; >
{
    pass P0 < int Order = 0; >
    {
        Texture[0] = <diffuseMap>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Texture;
        ColorOp[1] = Disable;
        MinFilter[0] = Linear;
        AddressU[0] = Wrap;
    }
}

technique Lit
{
    pass P0
    {
        VertexShader = NULL;
        PixelShader = NULL;
        Lighting = True;
        SpecularEnable = false;
        LightEnable[0] = true;
        LightType[0] = Directional;
        LightDiffuse[0] = {1, 1, 1, 1};
        LightDirection[0] = <lightDirection>;
        LightAmbient[0] = {0.2, 0.2, 0.2, 1};
        LightEnable[1] = false;
        MaterialDiffuse = <materialColour>;
        MaterialAmbient = <materialColour>;
        WorldTransform[0] = <world>;
        ViewTransform = <view>;
        ProjectionTransform = <projection>;
        ColorOp[0] = SelectArg2;
        ColorArg2[0] = D3DTA_DIFFUSE;
    }
}
