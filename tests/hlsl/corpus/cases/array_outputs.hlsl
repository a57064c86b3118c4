// Arrays, matrices and structs of them as outputs, on consecutive
// semantics.
// profiles: ps_3_0
// result: 1 2 3 4
// output: COLOR1 = 5 5 5 5
// output: COLOR2 = 6 6 6 6
// output: COLOR3 = 7 7 7 7
struct Out { float4 colors[2] : COLOR0; float2x4 more : COLOR2; };
Out main()
{
    Out o;
    o.colors[0] = float4(1, 2, 3, 4);
    o.colors[1] = 5;
    o.more = float2x4(6, 6, 6, 6, 7, 7, 7, 7);
    return o;
}
