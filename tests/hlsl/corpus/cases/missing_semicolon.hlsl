// A missing ';' is reported at the end of the statement it belongs to.
// error: 6:20: ';' expected after '2'
float4 main() : COLOR
{
    float a = 1;
    float b = a * 2
    float c = b;
    return c;
}
