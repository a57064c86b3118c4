ps_2_0
def c1, 0, 0, 0, 1
dcl t0
mov r0.xy, t0
mov r0.zw, c1
add r1.x, c0, -t0
add r2.xyz, c1.w, -r0
mov r2.w, c1
cmp r0, r1.x, r0, r2
mov oC0, r0
