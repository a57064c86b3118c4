// The differential test of the GLSL back end's vertex shaders: every vertex
// shader of the corpus files the Direct3D vertex test draws, written as
// GLSL ES 3.00 and wrapped as the second engine wraps an effect's vertex
// stage, draws the probe's grid of points (tests/support/shader_probe) by
// Mesa, each probed output shown by a pixel shader of its own, and the
// interpreter says where each point lands and what it carries there.
//
// The points carry what the second engine's vertices carry: the position,
// the normal (three floats, read with w = 1), the first colour and the
// first texture coordinates; the interpreter is given the same, and every
// other input reads (0, 0, 0, 1) on both sides.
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

// A point's inputs as the second engine's vertex gives them.
hlsl::Float4 EngineVertexInput(const std::string& semantic, int index, int point) {
  if (index != 0) return {0, 0, 0, 1};
  if (semantic == "POSITION" || semantic == "COLOR" || semantic == "TEXCOORD")
    return VertexProbeInput(semantic, index, point);
  if (semantic == "NORMAL") {
    hlsl::Float4 normal = VertexProbeInput(semantic, index, point);
    normal[3] = 1;
    return normal;
  }
  return {0, 0, 0, 1};
}

// Position (4 floats), normal (3), colour (4, in the B, G, R, A order of a
// Direct3D colour's bytes, as the engine's attribute holds it), texture
// coordinates (4).
constexpr int kFloatsPerPoint = 15;

std::vector<float> ProbePoints() {
  std::vector<float> points;
  for (int k = 0; k < kVertexProbeColumns * kVertexProbeRows; ++k) {
    const hlsl::Float4 p = EngineVertexInput("POSITION", 0, k), n = EngineVertexInput("NORMAL", 0, k),
                       c = EngineVertexInput("COLOR", 0, k), t = EngineVertexInput("TEXCOORD", 0, k);
    points.insert(points.end(), {p[0], p[1], p[2], p[3], n[0], n[1], n[2], c[2], c[1], c[0], c[3], t[0], t[1], t[2], t[3]});
  }
  return points;
}

// Draws the points through vertex shader `probe.shader` and the pixel
// shader that shows its output `probe.output`; the picture as
// ReadProbeTarget gives it, or empty with `error`.
std::vector<uint32_t> DrawPoints(const hlsl::EffectDescription& effect, const VertexProbe& probe, std::string& error) {
  const hlsl::CompiledShader& shader = effect.shaders[probe.shader];
  const hlsl::GlslShader vertex = hlsl::WriteGlsl(shader);
  if (!vertex.ok) return error = "no GLSL: " + vertex.error, std::vector<uint32_t>{};
  const hlsl::ShaderCompileResult show =
      hlsl::CompileShader(VertexProbePixelShader(shader.program->outputs[probe.output]), "Show", "ps_2_0");
  if (!show.log.ok) return error = "the showing shader: " + show.log.listing, std::vector<uint32_t>{};
  const hlsl::GlslShader pixel = hlsl::WriteGlsl(show.effect.shaders[0]);
  if (!pixel.ok) return error = "no GLSL of the showing shader: " + pixel.error, std::vector<uint32_t>{};
  const std::string vertex_text =
      GlVertexProgramText(vertex.declarations + vertex.body, "  ShaderMain();\n  gl_PointSize = 1.0;\n");
  const std::string pixel_text =
      GlPixelProgramText(pixel.declarations + pixel.body, "  ShaderMain();\n  o_colour = Finish(result);\n");
  std::string log;
  const GLuint program = LinkGlProgram(vertex_text, pixel_text, &log);
  if (!program) return error = "GLSL refused: " + log + "\n" + vertex_text, std::vector<uint32_t>{};
  glUseProgram(program);
  glUniform4f(glGetUniformLocation(program, "u_fixup"), 1.0f / kProbeWidth, 1.0f / kProbeHeight, 0, 0);
  glUniform4f(glGetUniformLocation(program, "u_pixel_fixup"), 0.5f, 0.5f, static_cast<float>(kProbeHeight), 0);
  glUniform1i(glGetUniformLocation(program, "u_alpha_func"), 8);
  glUniform1i(glGetUniformLocation(program, "u_fog_on"), 0);
  const hlsl::ParameterValues values = VertexProbeValues(effect);
  const std::vector<hlsl::Float4> registers = hlsl::ConstantRegisters(shader, values);
  if (!registers.empty())
    glUniform4fv(glGetUniformLocation(program, "vc"), static_cast<GLsizei>(registers.size()), registers[0].data());
  const std::vector<int> integers = GlIntegerArray(hlsl::IntegerRegisters(shader, values));
  if (!integers.empty())
    glUniform4iv(glGetUniformLocation(program, "vi"), static_cast<GLsizei>(integers.size() / 4), integers.data());

  BindProbeTarget();
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glClearColor(0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<float> points = ProbePoints();
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(float)), points.data(), GL_STATIC_DRAW);
  const GLsizei stride = kFloatsPerPoint * sizeof(float);
  const struct {
    GLuint location;
    GLint size;
    int offset;
  } attributes[] = {{0, 4, 0}, {1, 3, 4}, {2, 4, 7}, {3, 4, 11}};
  for (const auto& a : attributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(a.offset * sizeof(float))));
  }
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / kFloatsPerPoint));
  std::vector<uint32_t> picture = ReadProbeTarget();
  for (const auto& a : attributes) glDisableVertexAttribArray(a.location);
  glDeleteBuffers(1, &buffer);
  glDeleteProgram(program);
  return picture;
}

int Channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

class GlslVertexDifferential : public testing::TestWithParam<const char*> {};

// Each point lands on the pixel the interpreter puts it on, with each
// probed output within 2/255 there, as on the Direct3D device.
TEST_P(GlslVertexDifferential, MesaAndTheInterpreterPlaceAndColourThePoints) {
  std::string why;
  ASSERT_TRUE(MakeProbeContext(why)) << why;
  const hlsl::EffectCompileResult compiled = hlsl::CompileEffect(ReadCorpusFile(GetParam()));
  ASSERT_TRUE(compiled.log.ok) << compiled.log.listing;
  const std::vector<VertexProbe> probes = VertexProbes(compiled.effect);
  ASSERT_FALSE(probes.empty());
  for (const VertexProbe& probe : probes) {
    const hlsl::CompiledShader& shader = compiled.effect.shaders[probe.shader];
    const std::string what = shader.entry + " " + shader.program->outputs[probe.output].name +
                             std::to_string(shader.program->outputs[probe.output].index);
    int components = 0;
    std::string error;
    const std::vector<ProbePoint> points = InterpretVertexProbe(compiled.effect, probe, components, error, EngineVertexInput);
    ASSERT_TRUE(error.empty()) << what << ": " << error;
    EXPECT_GE(points.size(), 600u) << what << ": too few points to compare";
    const std::vector<uint32_t> drawn = DrawPoints(compiled.effect, probe, error);
    ASSERT_TRUE(error.empty()) << what << ": " << error;
    int worst = 0, missing = 0;
    for (const ProbePoint& p : points) {
      const uint32_t got = drawn[static_cast<size_t>(p.y) * kProbeWidth + p.x] & 0xFFFFFF;
      if (got == (kProbeClear & 0xFFFFFF)) {
        ++missing;
        continue;
      }
      const int channels[3] = {std::abs(Channel(got, 16) - Channel(p.colour, 16)),
                               std::abs(Channel(got, 8) - Channel(p.colour, 8)),
                               std::abs(Channel(got, 0) - Channel(p.colour, 0))};
      for (int c = 0; c < components; ++c) worst = std::max(worst, channels[c]);
    }
    std::printf("%s %s: %zu points, worst %d/255, %d missing\n", GetParam(), what.c_str(), points.size(), worst, missing);
    EXPECT_LE(worst, 2) << what;
    EXPECT_EQ(missing, 0) << what << ": points Mesa did not draw where the interpreter put them";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GlslVertexDifferential, testing::ValuesIn(kVertexProbeCorpus),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
