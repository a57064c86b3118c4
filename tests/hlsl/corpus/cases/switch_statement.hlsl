// switch: labels, falling through, default anywhere, break, and continue
// of the loop around it.
// profiles: ps_3_0
// input: TEXCOORD0 = 1 2 7 0
// result: 10 23 99 4.5
float pick(int k)
{
    float r = 0;
    switch (k)
    {
        case 0: r = 5; break;
        case 1: r = 10; break;
        case 2: r = 20;
        case 3: r += 3; break;
        default: r = 99;
    }
    return r;
}
float4 main(float4 t : TEXCOORD0) : COLOR
{
    float s = 0;
    for (int i = 0; i < 4; i++)
    {
        switch (i)
        {
            default: s += 1;
            case 3: continue;
            case 1: s += 2; break;
        }
        s += 0.5;
    }
    return float4(pick((int)t.x), pick((int)t.y), pick((int)t.z), s);
}
