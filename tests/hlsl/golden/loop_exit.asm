ps_3_0
def c1, 0, 1, 0, 0
dcl_texcoord v0.xy
defi i0, 255, 0, 0, 0
mov r0.x, c1.x
rep i0
add r0.y, r0.x, -c0.x
cmp r0.y, r0, c1.x, c1
add r0.y, c1, -r0
break_ne r0.y, c1.x
add r0.x, r0.x, v0.x
endrep
mov oC0, r0.x
