// Component-wise intrinsics and operators take a matrix with a vector
// only when the matrix has one row or column.
// error: 10:20: max: the argument types do not combine
float2x2 m;
float1x4 row;
float4 v;
float4 main() : COLOR
{
    float4 ok = max(row, v) + (row + v);
    return (float4)max(m, v);
}
