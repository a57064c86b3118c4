ps_3_0
def c0, 0, 0, 0, 0
dcl_texcoord v0.xy
mov r0.x, c0.x
rep i0
add r1.x, r0.x, v0.x
mov r0.x, r1.x
endrep
mov r1.x, r0.x
mov oC0, r1.x
