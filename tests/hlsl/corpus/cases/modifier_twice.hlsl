// A modifier given twice, and packings that contradict each other.
// error: 3:9: 'uniform' is given twice
uniform uniform float a;
row_major column_major float4x4 m;
float4 main() : COLOR { return a; }
