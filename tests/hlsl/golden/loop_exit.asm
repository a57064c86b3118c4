ps_3_0
def c1, 0, 1, 0, 0
dcl_texcoord v0.xy
defi i0, 255, 0, 0, 0
mov r0.x, c1.x
rep i0
mov r1.x, r0.x
add r2.x, r1.x, -c0.x
cmp r1.x, r2.x, c1.x, c1.y
add r2.x, c1.y, -r1.x
break_ne r2.x, c1.x
add r1.x, r0.x, v0.x
mov r0.x, r1.x
endrep
mov r1.x, r0.x
mov oC0, r1.x
