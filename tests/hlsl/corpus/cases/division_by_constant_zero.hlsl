// A division by a constant zero is refused, also once a variable's value
// made it constant.
// error: 7:14: division by zero
float4 main() : COLOR
{
    float z = 0;
    return 1 / z;
}
