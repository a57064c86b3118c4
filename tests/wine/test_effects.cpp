// Effects on the device: the results of the effect and texture-shader
// operations, a full-target pass and a mesh drawn through effects, and the
// differential test of every corpus pixel shader (the device from our byte
// code against the interpreter). The scenes are in scenes_effects.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hlsl/compiler.h"
#include "tests/support/shader_probe.h"
#include "tests/wine/harness.h"

namespace {

int Red(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

TEST(Effects, OperationResultsAndTheBoxOfAnEffectThatDoesNotCompile) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "effect_results", {"capture 2"});
  EXPECT_EQ(run.Report("error_boxes"), "1") << "one box, for the broken effect only";
  EXPECT_EQ(run.Report("error_box"), "Error CreateEffect! | 1:32: ';' expected before '}'\\n");
  EXPECT_EQ(run.Report("broken_effect"), "0");
  EXPECT_EQ(run.Report("broken_error"), "17 1:32: ';' expected before '}'") << "the listing minus its last character";
  const std::pair<const char*, const char*> results[] = {
      {"empty_effect", "0"},         {"good_effect", "1"},       {"set_unknown_name", "1"},
      {"set_no_effect", "0"},        {"set_null_vector", "0 0 0"}, {"set_vector", "1"},
      {"set_texture_unknown", "0"},  {"technique_unknown", "0"}, {"technique_known", "1"},
      {"misnamed_shader", "0 16"},   {"texture_shader", "1 0"},  {"fill_unknown_shader", "0"},
      {"fill", "1"},
  };
  for (const auto& [key, value] : results) EXPECT_EQ(run.Report(key), value) << key;
  // The shader writes (u, v, texel width x 64): each of the seven levels is
  // filled at its own texel centres.
  const std::pair<const char*, const char*> levels[] = {
      {"level_0", "64x64 ff0202ff fffdfdff"}, {"level_1", "32x32 ff0404ff fffbfbff"},
      {"level_2", "16x16 ff0808ff fff7f7ff"}, {"level_3", "8x8 ff1010ff ffefefff"},
      {"level_4", "4x4 ff2020ff ffdfdfff"},   {"level_5", "2x2 ff4040ff ffbfbfff"},
      {"level_6", "1x1 ff8080ff ff8080ff"},
  };
  for (const auto& [key, value] : levels) EXPECT_EQ(run.Report(key), value) << key;
}

TEST(Effects, AFullTargetPassSamplesItsTextureWithItsParameters) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "effect_quad", {"capture 3"});
  EXPECT_EQ(run.Report("made"), "1 1");
  EXPECT_EQ(run.Report("failed_calls"), "0");
  const Image image = run.Frame(3);
  ASSERT_FALSE(image.empty());
  // Left half red x 0.5, right half green; blue from the tint.
  for (auto [x, y] : {std::pair{10, 10}, {150, 200}}) EXPECT_EQ(image.At(x, y), 0x800040u) << x << "," << y;
  for (auto [x, y] : {std::pair{170, 10}, {310, 230}}) EXPECT_EQ(image.At(x, y), 0x00FF40u) << x << "," << y;
}

TEST(Effects, AMeshDrawnThroughAnEffectLeavesTheStatesOfTheNextMeshAlone) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "effect_mesh", {"capture 3"});
  EXPECT_EQ(run.Report("made"), "1 1");
  const Image image = run.Frame(3);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.At(85, 120), 0xFF0000u) << "white through a pass that writes red only";
  EXPECT_EQ(image.At(240, 120), 0xFFFFFFu) << "the next cube is written whole";
  EXPECT_EQ(image.At(160, 120), 0x000000u);
  EXPECT_EQ(image.At(10, 10), 0x000000u);
}

// Passes without shaders through the fixed-function pipeline, as the
// effect's texture stages, sampler, material and world transform say; the
// states and the pixel shader set before come back after.
TEST(Effects, FixedFunctionPassesDrawWithTheirStagesMaterialAndTransform) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "effect_fixed_function", {"capture 2 3"});
  EXPECT_EQ(run.Report("made"), "1 1 1");
  EXPECT_EQ(run.Report("failed_calls"), "0");
  for (const char* frame : {"2", "3"}) {
    EXPECT_EQ(run.Report(std::string("render_") + frame), "1") << frame;
    EXPECT_EQ(run.Report(std::string("restored_") + frame), "1") << "frame " << frame << ": the states before the effect";
  }
  const Image stages = run.Frame(2), lit = run.Frame(3);
  ASSERT_FALSE(stages.empty());
  ASSERT_FALSE(lit.empty());
  // The halves texture (red | green) modulated by the factor (0x40, 0x80,
  // 0xC0), within the device's rounding (measured: 0x81 for 0x80).
  auto near = [](uint32_t a, uint32_t b) {
    return std::abs(Red(a) - Red(b)) <= 1 && std::abs(Green(a) - Green(b)) <= 1 && std::abs(Blue(a) - Blue(b)) <= 1;
  };
  for (auto [x, y] : {std::pair{10, 10}, {150, 200}}) EXPECT_PRED2(near, stages.At(x, y), 0x400000u) << x << "," << y;
  for (auto [x, y] : {std::pair{170, 10}, {310, 230}}) EXPECT_PRED2(near, stages.At(x, y), 0x008000u) << x << "," << y;
  // The emissive blue on the quad the world transform halves; black around it.
  for (auto [x, y] : {std::pair{160, 120}, {85, 65}, {235, 175}}) EXPECT_EQ(lit.At(x, y), 0x0000FFu) << x << "," << y;
  for (auto [x, y] : {std::pair{10, 10}, {75, 120}, {160, 55}, {310, 230}}) EXPECT_EQ(lit.At(x, y), 0x000000u) << x << "," << y;
}

// Arrays of compiled shaders: each pass takes the element its parameter
// names when it begins, a value past the end the last.
TEST(Effects, AShaderArrayElementIsChosenByItsParameterAsThePassBegins) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "effect_shader_array", {"capture 2-5"});
  EXPECT_EQ(run.Report("made"), "1 1");
  EXPECT_EQ(run.Report("failed_calls"), "0");
  const std::pair<int, uint32_t> centres[] = {{2, 0xFF0000u}, {3, 0x00FF00u}, {4, 0x0000FFu}, {5, 0x0000FFu}};
  for (const auto& [frame, colour] : centres) {
    const Image image = run.Frame(frame);
    ASSERT_FALSE(image.empty()) << frame;
    EXPECT_EQ(image.At(160, 120), colour) << "frame " << frame;
    // The vertex shader of "size" 1 halves the quad; from frame 5 on, 0: the whole target.
    EXPECT_EQ(image.At(10, 10), frame < 5 ? 0x000000u : colour) << "frame " << frame;
  }
}

// The halves texture (left red, right green) drawn through a pass whose
// shaders read preshader values: the turn of frame 3 (a product of two
// matrix parameters) swaps the halves, and the colour follows the tint,
// brightness and angle of each frame as the interpreter computes it.
TEST(Effects, APreshadedPassFollowsItsParametersFromFrameToFrame) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "effect_preshaded", {"capture 2 3"});
  EXPECT_EQ(run.Report("made"), "1 1");
  EXPECT_EQ(run.Report("preshaded"), "2") << "both shaders have a preshader";
  EXPECT_EQ(run.Report("failed_calls"), "0");
  const hlsl::EffectCompileResult compiled = hlsl::CompileEffect(kPreshadedEffect);
  ASSERT_TRUE(compiled.log.ok) << compiled.log.listing;
  const hlsl::CompiledShader& ps = compiled.effect.shaders[compiled.effect.techniques[0].passes[0].pixel_shader];
  struct Halves : hlsl::TextureSource {
    hlsl::Float4 Sample(int, hlsl::TexForm, const hlsl::Float4& c, float, const hlsl::Float4&, const hlsl::Float4&) override {
      return c[0] < 0.5f ? hlsl::Float4{1, 0, 0, 1} : hlsl::Float4{0, 1, 0, 1};
    }
  } halves;
  auto byte = [](float v) { return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<int>(std::lround(v * 255)); };
  for (int frame : {2, 3}) {
    const PreshadedParameters p = PreshadedFrame(frame);
    hlsl::ParameterValues values = hlsl::DefaultValues(compiled.effect);
    hlsl::SetMatrixParameter(compiled.effect, values, "turn", p.turn);
    hlsl::SetMatrixParameter(compiled.effect, values, "place", p.place);
    hlsl::SetParameter(compiled.effect, values, "tint", p.tint, 4);
    hlsl::SetParameter(compiled.effect, values, "brightness", &p.brightness, 1);
    hlsl::SetParameter(compiled.effect, values, "angle", &p.angle, 1);
    const Image image = run.Frame(frame);
    ASSERT_FALSE(image.empty()) << frame;
    // Turned, the left of the screen shows the right of the texture.
    for (auto [x, u] : {std::pair{80, frame == 2 ? 0.25f : 0.75f}, {240, frame == 2 ? 0.75f : 0.25f}}) {
      const hlsl::ShaderRunResult r = hlsl::RunShader(*ps.program, hlsl::InterpreterUniforms(ps, values), {{u, 0.5f, 0, 0}}, 1, &halves);
      const hlsl::Float4& c = r.outputs[0];
      const uint32_t got = image.At(x, 120);
      EXPECT_LE(std::abs(Red(got) - byte(c[0])), 1) << "frame " << frame << " x " << x << std::hex << " " << got;
      EXPECT_LE(std::abs(Green(got) - byte(c[1])), 1) << "frame " << frame << " x " << x << std::hex << " " << got;
      EXPECT_LE(std::abs(Blue(got) - byte(c[2])), 1) << "frame " << frame << " x " << x << std::hex << " " << got;
    }
  }
}

// A cube above a floor, a point light high above: with shadows the floor
// is lit through the shadow effect and darker under the cube; without them
// the fixed-function light shows no shadow.
TEST(Effects, TheShadowPassDarkensTheFloorUnderTheCube) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun plain = RunScene(dir, "shadow_floor", {"capture 3"});
  const CaptureRun shadowed = RunScene(dir, "shadow_floor_shadowed", {"capture 3"});
  EXPECT_EQ(shadowed.Report("enable_shadows"), "1");
  EXPECT_EQ(shadowed.Report("enable_again"), "1");
  EXPECT_EQ(shadowed.Report("failed_calls"), "0");
  const Image off = plain.Frame(3), on = shadowed.Frame(3);
  ASSERT_FALSE(off.empty());
  ASSERT_FALSE(on.empty());
  const std::pair<int, int> under{160, 175}, beside{60, 200};
  EXPECT_EQ(Red(off.At(under.first, under.second)), Red(off.At(beside.first, beside.second))) << "no shadow without";
  EXPECT_GT(Red(on.At(beside.first, beside.second)), 200) << "the lit floor";
  EXPECT_EQ(on.At(under.first, under.second), 0x4C4C4Cu) << "ambient only (0.3) in the shadow";
  EXPECT_EQ(on.At(160, 90), 0x4C4C4Cu) << "the cube's front faces away from the light";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Differential : public testing::TestWithParam<const char*> {};

// Every pixel shader of the file on the device and in the interpreter:
// each channel within 2/255 at every pixel (the device's texture filtering
// and float precision differ slightly from the interpreter's; measured:
// at most 1/255).
TEST_P(Differential, TheDeviceAndTheInterpreterDrawTheSamePicture) {
  REQUIRE_WINE();
  const std::string file = std::string(MARQUEE_SOURCE_DIR) + "/tests/hlsl/corpus/" + GetParam();
  const hlsl::EffectCompileResult compiled = hlsl::CompileEffect(ReadFile(file));
  ASSERT_TRUE(compiled.log.ok) << compiled.log.listing;
  const std::vector<int> probes = ProbeShaders(compiled.effect);
  ASSERT_FALSE(probes.empty());
  TempDir dir;
  setenv("MARQUEE_PROBE_EFFECT", WinePath(file).c_str(), 1);
  std::string frames = "capture";
  for (size_t k = 1; k <= probes.size(); ++k) frames += " " + std::to_string(k);
  const CaptureRun run = RunScene(dir, "shader_probe", {frames});
  ASSERT_EQ(run.Report("probe_shaders"), std::to_string(probes.size()));
  for (size_t k = 0; k < probes.size(); ++k) {
    const std::string& entry = compiled.effect.shaders[probes[k]].entry;
    EXPECT_EQ(run.Report("probe_refused_" + std::to_string(k + 1)), "") << entry << ": the device refused our byte code";
    std::string error;
    const std::vector<uint32_t> expected = InterpretProbe(compiled.effect, probes[k], error);
    ASSERT_TRUE(error.empty()) << entry << ": " << error;
    const Image image = run.Frame(static_cast<int>(k + 1));
    ASSERT_EQ(image.width, kProbeWidth) << entry;
    int worst = 0, worst_x = 0, worst_y = 0;
    for (int y = 0; y < kProbeHeight; ++y)
      for (int x = 0; x < kProbeWidth; ++x) {
        const uint32_t a = image.At(x, y), b = expected[static_cast<size_t>(y) * kProbeWidth + x];
        const int d = std::max({std::abs(Red(a) - Red(b)), std::abs(Green(a) - Green(b)), std::abs(Blue(a) - Blue(b))});
        if (d > worst) worst = d, worst_x = x, worst_y = y;
      }
    std::printf("%s %s: worst %d/255 at (%d, %d)\n", GetParam(), entry.c_str(), worst, worst_x, worst_y);
    EXPECT_LE(worst, 2) << entry << " at " << worst_x << "," << worst_y << ": device "
                         << std::hex << image.At(worst_x, worst_y) << ", interpreter "
                         << expected[static_cast<size_t>(worst_y) * kProbeWidth + worst_x];
  }
}

// Our listing of every corpus shader assembled by the platform's assembler
// gives our byte code, instruction for instruction, wherever the assembler
// takes the listing: it refuses ps_2_0's sincos with its two constant
// registers and the declaration of vPos or vFace in ps_3_0 (measured).
TEST_P(Differential, ThePlatformsAssemblerMakesOurByteCodeOfOurListing) {
  REQUIRE_WINE();
  const std::string file = std::string(MARQUEE_SOURCE_DIR) + "/tests/hlsl/corpus/" + GetParam();
  TempDir dir;
  setenv("MARQUEE_PROBE_EFFECT", WinePath(file).c_str(), 1);
  const CaptureRun run = RunScene(dir, "assemble_listings", {"capture 1"});
  const int count = std::atoi(run.Report("listings").c_str());
  ASSERT_GT(count, 0);
  int same = 0;
  for (int k = 1; k <= count; ++k) {
    const std::string verdict = run.Report("listing_" + std::to_string(k));
    if (verdict.find(" same") != std::string::npos) {
      ++same;
      continue;
    }
    const bool known = verdict.find("\"sincos ") != std::string::npos || verdict.find("\"dcl vPos") != std::string::npos ||
                       verdict.find("\"dcl vFace") != std::string::npos;
    EXPECT_TRUE(verdict.find(" refused near ") != std::string::npos && known) << verdict;
  }
  std::printf("%s: %d of %d listings assemble to our byte code\n", GetParam(), same, count);
}

class VertexDifferential : public testing::TestWithParam<const char*> {};

// Every vertex shader of the file on the device and in the interpreter:
// each point of the probe's grid lands on the pixel the interpreter puts it
// on, with each probed output within 2/255 there.
TEST_P(VertexDifferential, TheDeviceAndTheInterpreterPlaceAndColourThePoints) {
  REQUIRE_WINE();
  const std::string file = std::string(MARQUEE_SOURCE_DIR) + "/tests/hlsl/corpus/" + GetParam();
  const hlsl::EffectCompileResult compiled = hlsl::CompileEffect(ReadFile(file));
  ASSERT_TRUE(compiled.log.ok) << compiled.log.listing;
  const std::vector<VertexProbe> probes = VertexProbes(compiled.effect);
  ASSERT_FALSE(probes.empty());
  TempDir dir;
  setenv("MARQUEE_PROBE_EFFECT", WinePath(file).c_str(), 1);
  std::string frames = "capture";
  for (size_t k = 1; k <= probes.size(); ++k) frames += " " + std::to_string(k);
  const CaptureRun run = RunScene(dir, "vertex_probe", {frames});
  ASSERT_EQ(run.Report("vertex_probes"), std::to_string(probes.size()));
  for (size_t k = 0; k < probes.size(); ++k) {
    const hlsl::CompiledShader& shader = compiled.effect.shaders[probes[k].shader];
    const std::string what = shader.entry + " " + shader.program->outputs[probes[k].output].name +
                             std::to_string(shader.program->outputs[probes[k].output].index);
    EXPECT_EQ(run.Report("vertex_probe_refused_" + std::to_string(k + 1)), "") << what;
    int components = 0;
    std::string error;
    const std::vector<ProbePoint> points = InterpretVertexProbe(compiled.effect, probes[k], components, error);
    ASSERT_TRUE(error.empty()) << what << ": " << error;
    EXPECT_GE(points.size(), 600u) << what << ": too few points to compare";
    const Image image = run.Frame(static_cast<int>(k + 1));
    ASSERT_EQ(image.width, kProbeWidth) << what;
    int worst = 0, missing = 0;
    for (const ProbePoint& p : points) {
      const uint32_t got = image.At(p.x, p.y);
      if (got == (kProbeClear & 0xFFFFFF)) {
        ++missing;
        continue;
      }
      const int channels[3] = {std::abs(Red(got) - Red(p.colour)), std::abs(Green(got) - Green(p.colour)),
                               std::abs(Blue(got) - Blue(p.colour))};
      for (int c = 0; c < components; ++c) worst = std::max(worst, channels[c]);
    }
    std::printf("%s %s: %zu points, worst %d/255, %d missing\n", GetParam(), what.c_str(), points.size(), worst, missing);
    EXPECT_LE(worst, 2) << what;
    EXPECT_EQ(missing, 0) << what << ": points the device did not draw where the interpreter put them";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, VertexDifferential,
                         testing::ValuesIn(kVertexProbeCorpus),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(Corpus, Differential,
                         testing::ValuesIn(kPixelProbeCorpus),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
