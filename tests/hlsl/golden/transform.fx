float4x4 worldViewProj;
struct Out { float4 pos : POSITION; float4 color : COLOR0; };
Out VS(float4 pos : POSITION, float4 color : COLOR0)
{
    Out o;
    o.pos = mul(pos, worldViewProj);
    o.color = saturate(color * 2);
    return o;
}
