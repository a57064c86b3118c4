// The body's declarations share the parameters' scope.
// error: 5:11: 'x' is declared twice
float f(float x)
{
    float x = 2;
    return x;
}
float4 main() : COLOR { return f(1); }
