// #pragma pack_matrix sets the packing of the matrices declared after it:
// r's rows are in c0 and c1, c's columns in c2 and c3.
// registers: c0 = 1 2 0 0
// registers: c1 = 3 4 0 0
// registers: c2 = 5 6 0 0
// registers: c3 = 7 8 0 0
// result: 4 6 5 7
#pragma pack_matrix(row_major)
float2x2 r;
#pragma pack_matrix(column_major)
float2x2 c;
float4 main() : COLOR { return float4(r[0] + r[1], c[0]); }
