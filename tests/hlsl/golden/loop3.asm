ps_3_0
def c0, 0, 0, 0, 0
dcl_texcoord v0.xy
mov r0.x, c0.x
rep i0
add r0.x, r0.x, v0.x
endrep
mov oC0, r0.x
