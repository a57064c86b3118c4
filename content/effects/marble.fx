// The shipped intro's object texture, made once by a texture shader: four
// octaves of gradient noise bend a stripe pattern into veined marble.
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

float4 Testout(float3 position : POSITION, float3 texel : PSIZE) : COLOR
{
    float vein = sin(position.x * 10 + position.y * 4 + Turbulence(position * 6) * 5) * 0.5 + 0.5;
    return lerp(float4(0.35, 0.3, 0.28, 1), float4(1, 0.97, 0.92, 1), pow(vein, 0.6));
}
