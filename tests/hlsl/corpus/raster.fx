// Raster bars: up to three key colours of the finished frame are replaced
// by the colours of three raster pictures, still (mode 0), wobbling (1),
// scrolling up (2) or down (3). The three rasters are worked on side by
// side as the components of float3 values.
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

// True where every colour component equals the key's. The frame holds
// 8-bit levels whose float values may differ from the key's by a rounding
// step, so a key matches the level it stands on to within a quarter level;
// a key between two levels (0.5) never matches.
bool Matches(float3 c, float3 key)
{
    float3 d = c - key;
    return dot(d, d) < 1.0 / (4 * 255 * 4 * 255);
}

float4 RecolorPS(float2 uv : TEXCOORD0) : COLOR0
{
    float3 modes = float3(Ras_FX1, Ras_FX2, Ras_FX3);
    float3 values = float3(Ras_1_value, Ras_2_value, Ras_3_value);
    float3 scroll = time / values;
    float3 offsets = modes < 0.5 ? 0 : modes < 1.5 ? sin(time) * values : modes < 2.5 ? scroll : -scroll;
    float3 v = uv.y + offsets;

    float4 c = tex2D(Frame, uv);
    bool3 hit = float3(Ras_1_enabled, Ras_2_enabled, Ras_3_enabled) == 1;
    hit = hit && bool3(Matches(c.rgb, clear1.rgb), Matches(c.rgb, clear2.rgb), Matches(c.rgb, clear3.rgb));

    float4 result = c;
    result = hit.x ? tex2D(Raster1, float2(uv.x, v.x)) : result;
    result = hit.y ? tex2D(Raster2, float2(uv.x, v.y)) : result;
    result = hit.z ? tex2D(Raster3, float2(uv.x, v.z)) : result;
    return result;
}

technique recolor
{
    pass P0
    {
        PixelShader = compile ps_2_0 RecolorPS();
    }
}
