// A procedural texture: four octaves of gradient noise over the texel
// position, as a marble-like colour ramp. Filled by FillTexture.
float g_fScale = 8;

float Turbulence(float3 p)
{
    float sum = 0;
    float amplitude = 1;
    for (int octave = 0; octave < 4; octave++)
    {
        sum += abs(noise(p)) * amplitude;
        p *= 2;
        amplitude *= 0.5;
    }
    return sum;
}

float4 Testout(float3 vTexCoord : POSITION, float3 vTexelSize : PSIZE) : COLOR
{
    float3 p = vTexCoord * g_fScale;
    float t = sin(vTexCoord.x * 12 + Turbulence(p) * 4) * 0.5 + 0.5;
    return lerp(float4(0.2, 0.1, 0.05, 1), float4(0.95, 0.9, 0.8, 1), t);
}
