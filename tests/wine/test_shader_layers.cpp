// The shader layers in captured frames of small shows (320 x 240, 60 frames
// a second, the main loop from frame 92): effects that write what they are
// fed into columns of the picture, the object drawn through its effect, a
// layer that does not compile, and the late pass with and without a layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/manifests.h"
#include "tests/support/pictures.h"
#include "tests/wine/harness.h"

namespace {

// The alpha byte is added only for the pictures written to disk. Colours read back from a frame
// are compared as plain 0xRRGGBB.
constexpr uint32_t kOpaque = 0xFF000000;
// Three different channel values, so that a swapped red and blue would not pass as the background.
constexpr uint32_t kBackground = 0x102030;

// These three take 0xRRGGBB apart. The mask also drops an alpha byte, should the colour carry one.
int Red(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

// Each channel within `tolerance` of the expected colour.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 2) {
  // The channels are compared one by one, because a shader's fractions are rounded to 8 bits:
  // 0.125 * 255 is 31.875, which may arrive as 31 or 32. As one number, a step of 1 in red would
  // count as 65536.
  if (std::abs(Red(got) - Red(want)) <= tolerance && std::abs(Green(got) - Green(want)) <= tolerance &&
      std::abs(Blue(got) - Blue(want)) <= tolerance)
    return ::testing::AssertionSuccess();
  // %06x is a minimum width: two values of eight digits and the text between them take 23 bytes
  // with the terminator, so 64 are enough.
  char text[64];
  std::snprintf(text, sizeof text, "%06x, not %06x", got, want);
  return ::testing::AssertionFailure() << text;
}

// Picks column k's value of eight 40-pixel columns: the value is taken
// where k lies at or beyond the column, so the last one that fits stays.
const char kColumns[] = "#define COLUMN(n, value) result = k >= n ? value : result;\n";
// The values and textures: Var1..3 | postfx, time / 10 | mouse | textureBG |
// texture0 | texture1 | texture2 | texture3.
const std::string kValueProbe = std::string(R"(
float3 mouse; float postfx; float time; float Var1, Var2, Var3;
texture textureBG, texture0, texture1, texture2, texture3;
sampler2D sBG = sampler_state { Texture = <textureBG>; };
sampler2D s0 = sampler_state { Texture = <texture0>; };
sampler2D s1 = sampler_state { Texture = <texture1>; };
sampler2D s2 = sampler_state { Texture = <texture2>; };
sampler2D s3 = sampler_state { Texture = <texture3>; };
)") + kColumns + R"(
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float k = floor(uv.x * 8);
    float4 result = float4(Var1, Var2, Var3, 1);
    COLUMN(1, float4(postfx, time / 10, 0.5, 1))
    COLUMN(2, float4(mouse.xy * 0.5, mouse.z + 0.5, 1))
    COLUMN(3, tex2D(sBG, uv))
    COLUMN(4, tex2D(s0, uv))
    COLUMN(5, tex2D(s1, uv))
    COLUMN(6, tex2D(s2, uv))
    COLUMN(7, tex2D(s3, uv))
    return result;
}
technique PostProcess { pass P { PixelShader = compile ps_2_0 PS(); } }
)";

// The matrices and vectors of the object, the light and the camera, in
// two effects (eight matrices would need every constant register).
const std::string kObjectMatrixProbe = std::string(R"(
float4x4 worldViewProjI, worldViewProj, matWorld, matWorldI;
float3 lightDir, vecEye;
)") + kColumns + R"(
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float k = floor(uv.x * 8);
    float4 result = float4(worldViewProj[3][2] / 10, worldViewProj[3][3] / 10, worldViewProj[2][3], 1);
    COLUMN(1, float4(worldViewProjI[2][3] / 10, worldViewProjI[3][2], 0, 1))
    COLUMN(2, float4(matWorld[3].xyz / 20, 1))
    COLUMN(3, float4(matWorldI[2][3] / 20, matWorldI[3][2], 0, 1))
    COLUMN(4, float4(lightDir * 0.5 + 0.5, 1))
    COLUMN(5, float4(vecEye * 0.5 + 0.5, 1))
    return result;
}
technique PostProcess { pass P { PixelShader = compile ps_2_0 PS(); } }
)";

// Each value is scaled or shifted into 0..1, since a colour channel clamps the rest. For 45
// degrees at 4:3, matCamProj[1][1] is 2.414, a quarter of which is 0.604, or 0x9A;
// matCamProj[0][0] is 1.811, half of which is 0.905, or 0xE7.
const std::string kCameraMatrixProbe = std::string(R"(
float4x4 matLightWorld, matCamView, matCamViewI, matCamProj;
)") + kColumns + R"(
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float k = floor(uv.x * 8);
    float4 result = float4(matCamView[0][0], matCamView[1][1], matCamView[3][2] + 0.5, 1);
    COLUMN(1, float4(matCamViewI[0][0], matCamViewI[1][1], matCamViewI[2][3] + 0.5, 1))
    COLUMN(2, float4(matCamProj[0][0] / 2, matCamProj[1][1] / 4, matCamProj[2][3], 1))
    COLUMN(3, float4(matLightWorld[0][0], matLightWorld[3][3], 0, 1))
    return result;
}
technique PostProcess { pass P { PixelShader = compile ps_2_0 PS(); } }
)";

// The object effect: placed by "worldViewProj", coloured from Var1,
// "postfx" and its texture.
std::string ObjectProbe(const std::string& technique) {
  // The green channel tells the two values of postfx apart: 0 gives 0.25, or 0x40, and 1 gives
  // 0.75, or 0xBF. Blue takes the texture's green, so a missing green texture shows up there.
  return R"(
float4x4 worldViewProj; float postfx; float Var1;
texture texture0;
sampler2D s0 = sampler_state { Texture = <texture0>; };
float4 VS(float4 p : POSITION, float2 uv : TEXCOORD0, out float2 o : TEXCOORD0) : POSITION
{
    o = uv;
    return mul(p, worldViewProj);
}
float4 PS(float2 uv : TEXCOORD0) : COLOR { return float4(Var1, postfx * 0.5 + 0.25, tex2D(s0, uv).g, 1); }
technique )" + technique + R"( { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
)";
}

// Point sampling copies the frame without blending neighbouring pixels, so that the tests can
// still look for exact colours behind this layer.
const char kPassThrough[] = R"(
texture texture0;
sampler2D s0 = sampler_state { Texture = <texture0>; MinFilter = Point; MagFilter = Point; };
float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(s0, uv); }
technique PostProcess { pass P { PixelShader = compile ps_2_0 PS(); } }
)";

// An empty string leaves the effect's source out of the manifest, so one struct describes shows
// with a layer, with an object effect, with both or with neither.
struct Layers {
  std::string layer;             // ZOMK_SH's text
  std::string object_effect;     // ZOMK_VS's text
  bool object = false;           // a cube at (0, 0, 10) with a green picture for its texture
};

// The show: the background, a red early-pass sprite over column 4, a
// white late-pass square at (300, 220), the variables 0.2, 0.4, 0.6, the
// pointer fixed at (160, 60), blue and yellow effect textures.
std::string Show(const TempDir& dir, const Layers& l) {
  // The pictures go into `dir` while the manifest names them without a path, so the template has
  // to be built with the same `dir`.
  ShowSettings settings;
  settings.width = 320;
  settings.height = 240;
  std::string m = SettingsManifest(settings);
  WriteSolidPng(dir.File("bg.png"), 8, 8, kOpaque | kBackground);
  // As wide as one probe column and as high as the screen: placed at x = 160 it fills column 4, x
  // 160 to 199.
  WriteSolidPng(dir.File("red.png"), 40, 240, kOpaque | 0xFF0000);
  WriteSolidPng(dir.File("white.png"), 10, 10, kOpaque | 0xFFFFFF);
  WriteSolidPng(dir.File("green.png"), 8, 8, kOpaque | 0x00FF00);
  WriteSolidPng(dir.File("blue.png"), 8, 8, kOpaque | 0x0000FF);
  WriteSolidPng(dir.File("yellow.png"), 8, 8, kOpaque | 0xFFFF00);
  m += "[ZOMK_BG]\npicture_file = \"bg.png\"\n";
  m += PictureSlot("ZOMK_G1", "red.png", 160, 0, 2) + PictureSlot("ZOMK_G2", "white.png", 300, 220, 0);
  // Without a layer the whole table is left out, not written with an empty source.
  if (!l.layer.empty()) m += "[ZOMK_SH]\nsource = " + TomlString(l.layer) + "\n";
  // This table is written in every show, as it also holds the variables and the pointer that the
  // layer reads.
  m += "[ZOMK_VS]\nvar_1 = 0.2\nvar_2 = 0.4\nvar_3 = 0.6\nmouse_mode = 1\nmouse_x = 160\nmouse_y = 60\n";
  // The source belongs to the table opened just before, so it must be appended before the next
  // header, [ZOMK_V1].
  if (!l.object_effect.empty()) m += "source = " + TomlString(l.object_effect) + "\n";
  m += "[ZOMK_V1]\npicture_file = \"blue.png\"\n[ZOMK_V2]\npicture_file = \"yellow.png\"\n";
  if (l.object) {
    // The fog starts at depth 20, behind the cube at depth 10, so that it does not tint the
    // colours compared.
    m += "[ZOMK_3D]\nenabled = 1\nprimitive = 1\nsize_x = 2.0\nsize_y = 2.0\nsize_z = 2.0\npos_z = 10.0\n"
         "fog_start = 20.0\nfog_end = 200.0\n[ZOMK_3T]\nkind = 0\ndata_file = \"green.png\"\n";
  }
  return m;
}

// `frames` is put into the script as it stands, so it may be one frame or several separated by
// spaces.
CaptureRun RunShow(const TempDir& dir, const Layers& l, const std::string& frames) {
  return RunCapture(dir, BuildTemplate(dir, Show(dir, l)), {"capture " + frames});
}

// The middle of a column at half height, for column 4 the pixel (180, 120): 20 pixels from the
// column's edges, and well above the white square, which begins at y = 220.
uint32_t ColumnAt(const Image& f, int column) { return f.At(20 + 40 * column, 120); }

TEST(ShaderLayers, EveryValueAndTextureReachesTheLayer) {
  REQUIRE_WINE();
  TempDir dir;
  // The object is needed here because texture1 is its texture. The object's own effect stays
  // empty.
  const CaptureRun run = RunShow(dir, {kValueProbe, "", true}, "100");
  EXPECT_EQ(run.Report("error_boxes"), "0") << run.Report("error_box");
  EXPECT_EQ(run.Report("failed_calls"), "0") << run.Report("failed_call");
  const Image f = run.Frame(100);
  ASSERT_FALSE(f.empty());
  EXPECT_TRUE(Near(ColumnAt(f, 0), 0x336699)) << "Var1..3";
  EXPECT_EQ(Red(ColumnAt(f, 1)), 255) << "postfx 1 for the layer";
  // 100 frames at 60 a second are 1.67 s; a tenth of that in 255 levels is 42. The margin of 6
  // levels is about 0.24 s, or 14 frames.
  EXPECT_NEAR(Green(ColumnAt(f, 1)), 255 * 100 / 600, 6) << "time: about 1.7 s at frame 100";
  EXPECT_TRUE(Near(ColumnAt(f, 2), 0x402080)) << "mouse (160 / 320, 60 / 240, 0)";
  // The cube covers this place on the screen, so the plain background colour shows that textureBG
  // holds the background alone and not the frame.
  EXPECT_EQ(ColumnAt(f, 3), kBackground) << "textureBG";
  EXPECT_EQ(ColumnAt(f, 4), 0xFF0000u) << "texture0: the frame, with the early sprite";
  EXPECT_EQ(ColumnAt(f, 5), 0x00FF00u) << "texture1: the object texture";
  EXPECT_EQ(ColumnAt(f, 6), 0x0000FFu) << "texture2: ZOMK_V1";
  EXPECT_EQ(ColumnAt(f, 7), 0xFFFF00u) << "texture3: ZOMK_V2";
  // This pixel lies in column 7, which the layer paints yellow. White can only come from a sprite
  // drawn after the layer.
  EXPECT_EQ(f.At(305, 225), 0xFFFFFFu) << "the late pass lies on the layer's output";
}

TEST(ShaderLayers, TheLayerComesBackWholeAfterADeviceReset) {
  REQUIRE_WINE();
  TempDir dir;
  // One frame is captured before the loss at frame 105 and one after it, in the same run, so that
  // the two can be compared.
  const CaptureRun run =
      RunCapture(dir, BuildTemplate(dir, Show(dir, {kValueProbe, "", true})), {"capture 100 120", "lose 105 3"});
  EXPECT_EQ(run.Report("resets"), "2") << "the start-up's and the loss's";
  EXPECT_EQ(run.Report("reset_result"), "0x00000000");
  const Image before = run.Frame(100), after = run.Frame(120);
  ASSERT_FALSE(before.empty() || after.empty());
  // Column 1 is left out because it shows the time: the 20 frames between the two pictures add
  // about 8 levels of green. The others hold constant values or still pictures and must match
  // exactly.
  for (int c : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(ColumnAt(after, c), ColumnAt(before, c)) << "column " << c;
  EXPECT_EQ(after.At(305, 225), 0xFFFFFFu);
}

TEST(ShaderLayers, TheSceneMatricesReachTheLayer) {
  REQUIRE_WINE();
  // The cube at (0, 0, 10) unturned; the camera at the origin looking
  // along z (45 degrees, 4:3, planes 1 and 1000); the light's direction
  // normalize(1, 1, 1).
  const struct {
    const std::string* effect;
    // The expected colours from column 0 on, with the words for a failure. For the first,
    // worldViewProj[3][2] is (10 - 1) * 1000 / 999 = 9.009, a tenth of which is 0xE6. For
    // lightDir, 0.577 * 0.5 + 0.5 = 0.789 gives 0xC9.
    std::vector<std::pair<uint32_t, const char*>> columns;
  } probes[] = {
      {&kObjectMatrixProbe,
       {{0xE6FFFF, "worldViewProj row 3: 9.009 and 10; [2][3] 1"},
        {0xE6FF00, "worldViewProjI is its transpose"},
        {0x000080, "matWorld's translation"},
        {0x800000, "matWorldI is its transpose"},
        {0xC9C9C9, "lightDir"},
        {0x808080, "vecEye at the origin"}}},
      {&kCameraMatrixProbe,
       {{0xFFFF80, "matCamView: identity"},
        {0xFFFF80, "matCamViewI: identity"},
        {0xE79AFF, "matCamProj"},
        {0xFFFF00, "matLightWorld: identity until a shadowed frame computes it"}}},
  };
  for (const auto& probe : probes) {
    TempDir dir;
    const CaptureRun run = RunShow(dir, {*probe.effect, "", true}, "100");
    EXPECT_EQ(run.Report("error_boxes"), "0") << run.Report("error_box");
    const Image f = run.Frame(100);
    ASSERT_FALSE(f.empty());
    // Only the columns listed are compared. Those beyond the probe's last COLUMN repeat its value,
    // as k stays at or above that number.
    for (size_t c = 0; c < probe.columns.size(); ++c)
      EXPECT_TRUE(Near(ColumnAt(f, static_cast<int>(c)), probe.columns[c].first)) << probe.columns[c].second;
  }
}

TEST(ShaderLayers, TheObjectIsDrawnThroughItsEffectWithOrWithoutTechnique0) {
  REQUIRE_WINE();
  for (const char* technique : {"Technique0", "Other"}) {
    TempDir dir;
    // The layer stays empty so that the frame shows the object effect's own output.
    const CaptureRun run = RunShow(dir, {"", ObjectProbe(technique), true}, "100");
    EXPECT_EQ(run.Report("error_boxes"), "0") << run.Report("error_box");
    const Image f = run.Frame(100);
    ASSERT_FALSE(f.empty());
    EXPECT_TRUE(Near(f.At(140, 110), 0x3340FF)) << technique << ": Var1, postfx 0, the object texture's green";
    // A pixel beside the cube keeps the background, so the effect colours the object and not the
    // whole screen.
    EXPECT_EQ(f.At(100, 30), kBackground) << technique;
  }
}

TEST(ShaderLayers, ALayerThatDoesNotCompileShowsItsBoxOnceAndTheFrameAsItIs) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string manifest = Show(dir, {"float4 PS() : COLOR { return 1 }", "", false});
  const CaptureRun run =
      RunCapture(dir, BuildTemplate(dir, manifest, "template", "--accept-effect-errors"), {"capture 100 130"});
  // The show goes on to frame 130 with the broken layer, so a box for each frame drawn would give
  // a far higher count.
  EXPECT_EQ(run.Report("error_boxes"), "1");
  EXPECT_NE(run.Report("error_box").find("Error CreateEffect! | 1:32:"), std::string::npos) << run.Report("error_box");
  for (int frame : {100, 130}) {
    const Image f = run.Frame(frame);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.At(20, 120), kBackground) << frame;
    EXPECT_EQ(f.At(180, 120), 0xFF0000u) << frame << ": the early sprite";
    EXPECT_EQ(f.At(305, 225), 0xFFFFFFu) << frame << ": the late sprite";
  }
}

// The first frame of 93..140 in which the pixel shows `colour`, or 0.
int FirstFrameWith(const CaptureRun& run, int x, int y, uint32_t colour) {
  // The bounds must match the frames the caller captures, here 93-140. A frame without a picture
  // is skipped.
  for (int frame = 93; frame <= 140; ++frame) {
    const Image f = run.Frame(frame);
    if (!f.empty() && f.At(x, y) == colour) return frame;
  }
  // 0 can stand for "not found" because the search begins at 93.
  return 0;
}

TEST(ShaderLayers, TheLatePassIsAFrameLateWithoutALayerAndOnTimeWithOne) {
  REQUIRE_WINE();
  // Both picture sprites start half a second into the show.
  const std::string timers = "[ZO_STTM]\nstart_delay_ms = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 500]\n";
  // The delay of 500 ms is 30 frames, so both sprites start near frame 122, inside the captured
  // range. As they start together, a difference between their first frames comes from the passes.
  for (const bool layer : {false, true}) {
    TempDir dir;
    // The layer copies the frame unchanged, so the same two colours can be looked for in both
    // rounds.
    const Layers l{layer ? kPassThrough : "", "", false};
    const CaptureRun run = RunCapture(dir, BuildTemplate(dir, Show(dir, l) + timers), {"capture 93-140"});
    const int early = FirstFrameWith(run, 180, 120, 0xFF0000), late = FirstFrameWith(run, 305, 225, 0xFFFFFF);
    // This also rules out the 0 of a sprite never found, and a sprite already there in the first
    // captured frame, whose true start would be unknown.
    ASSERT_GT(early, 93) << "the early sprite starts within the frames";
    EXPECT_EQ(late, layer ? early : early + 1) << (layer ? "with" : "without") << " a layer";
  }
}

}  // namespace
