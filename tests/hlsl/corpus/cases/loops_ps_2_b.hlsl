// ps_2_b has no flow control: a loop must unroll there.
// profiles: ps_2_b
// error: 7:5: the loop cannot be unrolled: it does not end within 1024 rounds when unrolled (its end must be known when it is compiled); ps_2_b has no loops
int count;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    for (int i = 0; i < count; i++) uv.x += 0.25;
    return uv.xyxy;
}
