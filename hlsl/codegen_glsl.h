// The second back end: one compiled shader's intermediate form written as
// GLSL ES 3.00, for the engine on OpenGL ES 3.0 and WebGL 2. The shader
// reads its constants from one array of four-wide registers laid out as the
// Direct3D code's (ConstantRegisters fills both), so parameters, literal
// constants and the preshader's results reach it the same way; a loop
// counted by a parameter reads the integer register the Direct3D code's
// rep reads (IntegerRegisters fills both).
//
// The text is the body of one function, `void ShaderMain()`, with the
// names the program around it declares:
//   vertex shaders   read a_position, a_normal, a_colour (Direct3D byte
//                    order: B, G, R, A), a_texcoord0; write gl_Position and
//                    the interpolants v_c0, v_c1 (COLOR0/1), v_t0..v_t7
//                    (TEXCOORD0..7) and v_fog; constants in `vc`,
//                    integer registers (loop counts) in `vi`, samplers
//                    vs0..vs3
//   pixel shaders    read v_c0, v_c1, v_t0..v_t7, gl_FragCoord (VPOS, with
//                    u_pixel_fixup.xy taken off), gl_FrontFacing (VFACE);
//                    write `result` (COLOR0) and gl_FragDepth; constants in
//                    `pc`, integer registers in `pi`, samplers s0..s15
// Texture shaders stay with the interpreter. Platform-free.
#pragma once

#include <string>
#include <vector>

#include "hlsl/effect.h"

namespace hlsl {

struct GlslSampler {
  int sampler_register = 0;
  ObjectDim dim = ObjectDim::k2D;
};

struct GlslShader {
  bool ok = false;
  std::string error;
  bool vertex = false;
  std::string declarations;  // the constant array and the samplers
  std::string body;          // void ShaderMain() { ... }
  int registers = 0;         // size of the constant array
  int integer_registers = 0; // size of the integer register array (0: none declared)
  std::vector<GlslSampler> samplers;
  bool writes_depth = false;
  bool writes_fog = false;
  bool major3 = false;       // vs_3_0 / ps_3_0 (a pixel shader of 3.0 does its own fog)
};

GlslShader WriteGlsl(const CompiledShader& shader);

}  // namespace hlsl
