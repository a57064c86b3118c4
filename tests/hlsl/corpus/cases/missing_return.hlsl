// A function whose end can be reached without a return is refused; a
// discard does not count as one.
// error: 4:7: 'pick': not every path returns a value
float pick(float x) { if (x > 0) return 1; else if (x < 0) return -1; }
float4 main(float4 t : TEXCOORD0) : COLOR
{
    if (t.x > 0) discard;
    else return pick(t.y);
}
