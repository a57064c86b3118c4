// The differential test of the GLSL back end: every pixel shader of the
// compiler's corpus, written as GLSL ES 3.00 and wrapped as the second
// engine wraps an effect's pixel stage, is drawn over a whole 320 x 240
// target by Mesa (an EGL context without a window) and run by the
// interpreter at the same pixels, with the same inputs, constants and
// textures (tests/support/shader_probe), and the two pictures are compared
// as the Direct3D test compares the device's.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/gles/gl_device.h"
#include "engine/gles/gl_effect_runtime.h"
#include "hlsl/codegen_glsl.h"
#include "hlsl/compiler.h"
#include "tests/gles/probe_context.h"
#include "tests/support/shader_probe.h"

namespace {

// The pass-through vertex stage: the probe's corners with the inputs of
// every interpolant, placed as the Direct3D probe places them (the
// engine's wrapper takes Direct3D's half-pixel offset off again).
const char kProbeVertexStage[] = R"(
layout(location = 4) in vec4 p_t0;
layout(location = 5) in vec4 p_t1;
layout(location = 6) in vec4 p_t2;
layout(location = 7) in vec4 p_t3;
layout(location = 8) in vec4 p_t4;
layout(location = 9) in vec4 p_t5;
layout(location = 10) in vec4 p_t6;
layout(location = 11) in vec4 p_t7;
layout(location = 12) in vec4 p_c0;
layout(location = 13) in vec4 p_c1;
void Probe() {
  gl_Position = a_position;
  v_t0 = p_t0; v_t1 = p_t1; v_t2 = p_t2; v_t3 = p_t3; v_t4 = p_t4; v_t5 = p_t5; v_t6 = p_t6; v_t7 = p_t7;
  v_c0 = p_c0; v_c1 = p_c1;
}
)";

constexpr int kFloatsPerCorner = 4 + 10 * 4;

// The probe's quad: position, TEXCOORD0..7, COLOR0..1 at each corner.
std::vector<float> ProbeQuad() {
  std::vector<float> quad;
  const float w = kProbeWidth, h = kProbeHeight;
  for (int corner = 0; corner < 4; ++corner) {
    const float u = static_cast<float>(corner & 1), v = static_cast<float>(corner >> 1);
    quad.insert(quad.end(), {u ? 1 - 1 / w : -1 - 1 / w, v ? -1 + 1 / h : 1 + 1 / h, 0.5f, 1.0f});
    for (int i = 0; i < 10; ++i) {
      const hlsl::Float4 in = ProbeInput(i < 8 ? "TEXCOORD" : "COLOR", i < 8 ? i : i - 8, u, v);
      quad.insert(quad.end(), in.begin(), in.end());
    }
  }
  return quad;
}

// The probe's sixteen textures on units 0..15: bilinear, wrapped, no mip
// levels, as the Direct3D probe sets them.
void BindProbeTextures() {
  static GLuint textures[16] = {};
  if (textures[0]) return;
  glGenTextures(16, textures);
  for (int s = 0; s < 16; ++s) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kProbeTextureSize; ++y)
      for (int x = 0; x < kProbeTextureSize; ++x) {
        const uint32_t t = ProbeTexel(s, x, y);
        rgba.insert(rgba.end(), {static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t),
                                 static_cast<uint8_t>(t >> 24)});
      }
    glActiveTexture(GL_TEXTURE0 + s);
    glBindTexture(GL_TEXTURE_2D, textures[s]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kProbeTextureSize, kProbeTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
}

// Draws one pixel shader over the target; the picture as 0xAARRGGBB, row
// by row from the top as Direct3D's, or empty with `error`.
std::vector<uint32_t> DrawProbe(const hlsl::EffectDescription& effect, int index, std::string& error) {
  const hlsl::CompiledShader& shader = effect.shaders[index];
  const hlsl::GlslShader glsl = hlsl::WriteGlsl(shader);
  if (!glsl.ok) return error = "no GLSL: " + glsl.error, std::vector<uint32_t>{};
  const std::string vertex = GlVertexProgramText(kProbeVertexStage, "  Probe();\n");
  const std::string pixel =
      GlPixelProgramText(glsl.declarations + glsl.body, "  ShaderMain();\n  o_colour = Finish(result);\n");
  std::string log;
  const GLuint program = LinkGlProgram(vertex, pixel, &log);
  if (!program) return error = "GLSL refused: " + log + "\n" + pixel, std::vector<uint32_t>{};
  glUseProgram(program);
  glUniform4f(glGetUniformLocation(program, "u_fixup"), 1.0f / kProbeWidth, 1.0f / kProbeHeight, 0, 0);
  glUniform4f(glGetUniformLocation(program, "u_pixel_fixup"), 0.5f, 0.5f, static_cast<float>(kProbeHeight), 0);
  glUniform1i(glGetUniformLocation(program, "u_alpha_func"), 8);
  glUniform1i(glGetUniformLocation(program, "u_fog_on"), 0);
  for (const hlsl::GlslSampler& s : glsl.samplers)
    glUniform1i(glGetUniformLocation(program, ("s" + std::to_string(s.sampler_register)).c_str()), s.sampler_register);
  const std::vector<hlsl::Float4> registers = hlsl::ConstantRegisters(shader, ProbeValues(effect));
  if (!registers.empty())
    glUniform4fv(glGetUniformLocation(program, "pc"), static_cast<GLsizei>(registers.size()), registers[0].data());
  const std::vector<int> integers = GlIntegerArray(hlsl::IntegerRegisters(shader, ProbeValues(effect)));
  if (!integers.empty())
    glUniform4iv(glGetUniformLocation(program, "pi"), static_cast<GLsizei>(integers.size() / 4), integers.data());

  BindProbeTarget();
  BindProbeTextures();
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glClearColor(0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<float> quad = ProbeQuad();
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(float)), quad.data(), GL_STATIC_DRAW);
  const GLsizei stride = kFloatsPerCorner * sizeof(float);
  for (GLuint a = 0; a < 11; ++a) {
    const GLuint location = a == 0 ? 0 : a + 3;
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a * 16));
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  std::vector<uint32_t> picture = ReadProbeTarget();
  glDeleteBuffers(1, &buffer);
  glDeleteProgram(program);
  return picture;
}

int Channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

class GlslDifferential : public testing::TestWithParam<const char*> {};

// Each channel within 2/255 at every pixel, as for the Direct3D device.
TEST_P(GlslDifferential, MesaAndTheInterpreterDrawTheSamePicture) {
  std::string why;
  ASSERT_TRUE(MakeProbeContext(why)) << why;
  const hlsl::EffectCompileResult compiled = hlsl::CompileEffect(ReadCorpusFile(GetParam()));
  ASSERT_TRUE(compiled.log.ok) << compiled.log.listing;
  const std::vector<int> probes = ProbeShaders(compiled.effect);
  ASSERT_FALSE(probes.empty());
  for (int index : probes) {
    const std::string& entry = compiled.effect.shaders[index].entry;
    std::string error;
    const std::vector<uint32_t> expected = InterpretProbe(compiled.effect, index, error);
    ASSERT_TRUE(error.empty()) << entry << ": " << error;
    const std::vector<uint32_t> drawn = DrawProbe(compiled.effect, index, error);
    ASSERT_TRUE(error.empty()) << entry << ": " << error;
    int worst = 0, worst_x = 0, worst_y = 0;
    for (int y = 0; y < kProbeHeight; ++y)
      for (int x = 0; x < kProbeWidth; ++x) {
        const uint32_t a = drawn[static_cast<size_t>(y) * kProbeWidth + x], b = expected[static_cast<size_t>(y) * kProbeWidth + x];
        int d = 0;
        for (int shift : {16, 8, 0}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
        if (d > worst) worst = d, worst_x = x, worst_y = y;
      }
    std::printf("%s %s: worst %d/255 at (%d, %d)\n", GetParam(), entry.c_str(), worst, worst_x, worst_y);
    const size_t at = static_cast<size_t>(worst_y) * kProbeWidth + worst_x;
    EXPECT_LE(worst, 2) << entry << " at " << worst_x << "," << worst_y << ": Mesa " << std::hex << drawn[at]
                        << ", interpreter " << expected[at];
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GlslDifferential,
                         testing::ValuesIn(kPixelProbeCorpus),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
