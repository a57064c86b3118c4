vs_1_1
def c4, 2, 1, 0, 0
dcl_position v0
dcl_color v1
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mul r1, v1, c4.x
min r1, r1, c4.y
max r1, r1, c4.z
mov oPos, r0
mov oD0, r1
