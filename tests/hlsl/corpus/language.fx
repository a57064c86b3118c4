// Constructs of the language in pixel shaders and a vertex shader, each run
// by the device and by the interpreter: loops counted up to parameters
// (also in vs_2_0, vs_2_a and ps_2_a), switch, static locals, integer
// constants, casts between shapes, constructors as targets, arrays of
// inputs, centroid inputs and vector conditions.
int g_nRounds = 3;
int g_nPick = 1;
float4 g_vTint = { 0.25, 0.5, 0.75, 1 };
static const int TAPS = 3;
static const float2 kOffsets[TAPS] = { { 0, 0 }, { 0.125, 0 }, { 0, 0.125 } };
texture g_tx;
sampler2D Tex = sampler_state { Texture = <g_tx>; };

float Bump() { static float n = 0; n += 0.125; return n; }

float4 CountedPS(float2 uv : TEXCOORD0_centroid) : COLOR
{
    float s = 0;
    for (int i = 0; i < g_nRounds; i++) s += uv.x * 0.25;
    for (int j = 1; j <= g_nRounds; j++) { if (uv.y > 0.5 && j == 2) break; s += 0.0625; }
    return float4(s, Bump(), Bump(), 1);
}

float4 SwitchPS(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = 0;
    switch ((int)(uv.x * 4))
    {
        case 0: c.r = 1; break;
        case 1: c.g = 1;
        case 2: c.b = 1; break;
        default: c = g_vTint;
    }
    uint u = -1u;
    return c * (u > 5) + float4(0, 0, 0, 3000000000u + 3000000000u == 1705032704u);
}

float4 ShapesPS(float4 taps[2] : TEXCOORD1, float4 c : COLOR0) : COLOR
{
    float a[3] = (float[3])taps[0];
    float2 lo, hi;
    float4(lo, hi) = taps[1];
    float1 k = 0.5;
    float4 r = k * c;
    r.wzyx.xy = float2(a[0] + a[2], hi.y);
    return (c > 0.5 ? r : lo.xyxy) * float4(1, 1, 1, 0.5);
}

float4 TapsPS(float2 uv : TEXCOORD0) : COLOR
{
    float4 sum = 0;
    for (int i = 0; i < TAPS; i++) sum += tex2D(Tex, uv + kOffsets[i]);
    return sum / TAPS;
}

// vs_2_0 repeats a loop counted up to a parameter with rep on an integer register.
float4 g_avBias[4] = { { 0.1, 0, 0, 0 }, { 0, 0.2, 0, 0 }, { 0, 0, 0.3, 0 }, { 0.4, 0.4, 0.4, 0 } };
struct VOut { float4 pos : POSITION; float4 tint : COLOR0; float4 sum : TEXCOORD0; };
VOut CountedVS(float4 pos : POSITION, float4 t : TEXCOORD0)
{
    VOut o;
    o.pos = pos;
    o.tint = 0;
    for (int i = 0; i < g_nRounds; i++) o.tint += g_avBias[i] + t * 0.125;
    o.sum = 0;
    for (int j = 1; j <= g_nPick; ++j) o.sum.x += j * 0.25;
    return o;
}

technique Counted { pass P { VertexShader = compile vs_2_0 CountedVS(); PixelShader = compile ps_3_0 CountedPS(); } }
technique Counted2a { pass P { VertexShader = compile vs_2_a CountedVS(); PixelShader = compile ps_2_a CountedPS(); } }
technique Switched { pass P { PixelShader = compile ps_3_0 SwitchPS(); } }
technique Shapes2 { pass P { PixelShader = compile ps_2_0 ShapesPS(); } }
technique Shapes3 { pass P { PixelShader = compile ps_3_0 ShapesPS(); } }
technique Taps { pass P { PixelShader = compile ps_2_0 TapsPS(); } }
