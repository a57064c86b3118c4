// Raster bars: up to three key colours of the finished frame are replaced
// by the colours of three raster pictures, still, wobbling or scrolling.
float time;
float Ras_FX1, Ras_FX2, Ras_FX3;
float Ras_1_enabled, Ras_2_enabled, Ras_3_enabled;
float Ras_1_value = 0.5, Ras_2_value = 0.5, Ras_3_value = 0.5;
float4 clear1, clear2, clear3;
texture texture0, texture1, texture2, texture3;

sampler2D Frame = sampler_state { Texture = <texture0>; MinFilter = Point; MagFilter = Point; };
sampler2D Raster1 = sampler_state { Texture = <texture1>; AddressU = Wrap; AddressV = Wrap; };
sampler2D Raster2 = sampler_state { Texture = <texture2>; AddressU = Wrap; AddressV = Wrap; };
sampler2D Raster3 = sampler_state { Texture = <texture3>; AddressU = Wrap; AddressV = Wrap; };

// The raster picture's row for mode 0 (still), 1 (wobble), 2 (up), 3 (down).
float RasterV(float v, float mode, float value)
{
    float wobble = v + sin(time) * value;
    float up = v + time / value;
    float down = v - time / value;
    return mode == 1 ? wobble : mode == 2 ? up : mode == 3 ? down : v;
}

float4 Recolor(float4 result, float4 c, float2 uv, sampler2D raster, float enabled, float mode, float value, float4 key)
{
    float4 r = tex2D(raster, float2(uv.x, RasterV(uv.y, mode, value)));
    bool hit = enabled == 1 && all(c.rgb == key.rgb);
    return hit ? r : result;
}

float4 RecolorPS(float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(Frame, uv);
    float4 result = c;
    result = Recolor(result, c, uv, Raster1, Ras_1_enabled, Ras_FX1, Ras_1_value, clear1);
    result = Recolor(result, c, uv, Raster2, Ras_2_enabled, Ras_FX2, Ras_2_value, clear2);
    result = Recolor(result, c, uv, Raster3, Ras_3_enabled, Ras_FX3, Ras_3_value, clear3);
    return result;
}

technique recolor
{
    pass P0
    {
        PixelShader = compile ps_2_0 RecolorPS();
    }
}
