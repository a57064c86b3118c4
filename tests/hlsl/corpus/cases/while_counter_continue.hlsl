// But not where a continue skips that statement: for the pixels that
// continue, the loop never ends.
// profiles: ps_2_0
// error: 9:5: the loop cannot be unrolled
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float t = 0;
    int k = 0;
    while (k < 4) { t += uv.x; if (t > uv.y) continue; k++; }
    return t;
}
