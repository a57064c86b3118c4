// The 3D side as it draws: shapes lit and textured at their places, an X
// model's materials subset by subset, fog, hidden meshes, a device reset in
// the middle of a run and a light's direction across one, turning, the
// shipped object, the model loaders against a reference reader, and the
// results of the 3D operations. The scenes are in scenes_3d.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "models/model_x.h"
#include "tests/support/model_fixtures.h"
#include "tests/wine/harness.h"
#include "tests/wine/reference_frames.h"

namespace {

constexpr uint32_t kBlack = 0x000000;

int Red(uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

struct Place {
  const char* shape;
  int x, y;
};

// Where the six shapes' centres land on the 320 x 240 view (the torus: a
// point on its ring; the pyramid: low on its front face).
const Place kPlaces[] = {{"cube", 59, 68},  {"sphere", 160, 68},  {"cylinder", 261, 68},
                         {"torus", 38, 172}, {"teapot", 160, 176}, {"pyramid", 261, 158}};

Image SceneFrame(const std::string& scene, int frame, CaptureRun* out = nullptr,
                 const std::vector<std::string>& more = {}) {
  TempDir dir;
  std::vector<std::string> script = {"capture " + std::to_string(frame)};
  script.insert(script.end(), more.begin(), more.end());
  CaptureRun run = RunScene(dir, scene, script);
  Image image = run.Frame(frame);
  if (out) *out = run;
  return image;
}

TEST(Meshes, EveryShapeIsLitAtItsPlace) {
  REQUIRE_WINE();
  const Image image = SceneFrame("shapes_lit", 2);
  ASSERT_FALSE(image.empty());
  for (const Place& p : kPlaces) {
    const uint32_t c = image.At(p.x, p.y);
    EXPECT_GT(Red(c), 90) << p.shape;
    EXPECT_EQ(Red(c), Green(c)) << p.shape << ": a white light on white vertices";
    EXPECT_EQ(Red(c), Blue(c)) << p.shape;
  }
  for (auto [x, y] : {std::pair{110, 68}, {210, 120}, {5, 5}, {160, 120}, {60, 172}})
    EXPECT_EQ(image.At(x, y), kBlack) << x << "," << y << ": between the shapes, or the torus's hole";
}

TEST(Meshes, ATexturedShapeShowsItsTextureAtFullBrightnessWhateverTheLight) {
  REQUIRE_WINE();
  const Image image = SceneFrame("shapes_textured", 2);
  ASSERT_FALSE(image.empty());
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image.At(kPlaces[i].x, kPlaces[i].y), colours[i]) << kPlaces[i].shape;
}

TEST(Meshes, LinearFogDarkensWithDistance) {
  REQUIRE_WINE();
  const Image image = SceneFrame("fog", 2);
  ASSERT_FALSE(image.empty());
  // Black fog from 20 to 100: the near sphere is before it, the middle one
  // about half way, the far one nearly at its end.
  const int near = Red(image.At(83, 120)), middle = Red(image.At(160, 120)), far = Red(image.At(203, 120));
  EXPECT_GE(near, 240);
  EXPECT_GT(middle, 90);
  EXPECT_LT(middle, 200);
  EXPECT_GT(far, 5);
  EXPECT_LT(far, 80);
}

TEST(Meshes, AHiddenMeshIsNotDrawnAndShadowModeWithItsLightOnItsTargetDrawsUnshadowed) {
  REQUIRE_WINE();
  CaptureRun run;
  const Image image = SceneFrame("hidden", 2, &run);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.At(102, 120), 0xFFFFFF);
  EXPECT_EQ(image.At(218, 120), kBlack);
  EXPECT_EQ(run.Report("enable_shadows"), "1");

  // With the light off its target both shadow passes run: the hidden cube
  // is in neither the shadow map nor the picture.
  CaptureRun shadowed;
  const Image lit = SceneFrame("hidden_shadowed", 3, &shadowed);
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(shadowed.Report("enable_shadows"), "1");
  EXPECT_GT(Red(lit.At(102, 120)), 100) << "the visible cube, lit through the shadow effect";
  EXPECT_EQ(lit.At(218, 120), kBlack);
  std::istringstream map(shadowed.Report("shadow_map_3"));
  long left = -1, right = -1;
  map >> left >> right;
  EXPECT_GT(left, 1000) << "the visible cube is in the map";
  EXPECT_EQ(right, 0) << "the hidden one is not";
}

TEST(Meshes, EachSubsetOfAnUntexturedXModelHasItsOwnMaterial) {
  REQUIRE_WINE();
  const Image image = SceneFrame("x_materials", 2);
  ASSERT_FALSE(image.empty());
  const struct {
    int x;
    uint32_t colour;
  } squares[] = {{102, 0xFF0000}, {160, 0x00FF00}, {218, 0x0000FF}};
  for (const auto& square : squares) EXPECT_EQ(image.At(square.x, 120), square.colour) << square.x;
  EXPECT_EQ(image.At(160, 40), kBlack) << "above the squares";
}

// Lit and textured X models (normals by face corner, texture coordinates,
// a frame's turn, materials face by face, vertex colours) draw as they drew
// when the frame was captured with the platform's X loader.
TEST(Meshes, XModelsDrawAsTheFrameCapturedBefore) {
  REQUIRE_WINE();
  const Image image = SceneFrame("x_models_drawn", 2);
  ASSERT_FALSE(image.empty());
  ExpectLikeReference(image, std::string(MARQUEE_SOURCE_DIR) + "/tests/wine/reference_frames/x-models-00002.png");
}

TEST(Meshes, ADeviceResetChangesNothingVisibleAndBringsTheShadowObjectsBack) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "reset_3d", {"capture 8 30", "lose 15 3"});
  const Image before = run.Frame(8), after = run.Frame(30);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_GE(std::stoi(run.Report("resets")), 1);
  EXPECT_EQ(run.Report("failed_calls"), "0");
  EXPECT_EQ(before.rgb, after.rgb) << "lights, camera, fog, meshes and textures as before";
  EXPECT_EQ(run.Report("shadow_objects_10"), "1 1");
  EXPECT_EQ(run.Report("shadow_objects_30"), "1 1");
}

TEST(Meshes, ALightWhoseDirectionWasSetKeepsItAcrossADeviceReset) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "reset_light", {"capture 4 12", "lose 6 2"});
  EXPECT_GE(std::stoi(run.Report("resets")), 1);
  for (int frame : {4, 12}) {
    const Image image = run.Frame(frame);
    ASSERT_FALSE(image.empty()) << frame;
    EXPECT_GT(Red(image.At(200, 120)), 100) << "frame " << frame << ": the right side faces the light";
    EXPECT_LT(Red(image.At(120, 120)), 30) << "frame " << frame << ": the left side is away from it";
  }
  EXPECT_EQ(run.Frame(4).rgb, run.Frame(12).rgb);
}

// The lit width of the middle row.
int LitWidth(const Image& image, int row) {
  int width = 0;
  for (int x = 0; x < image.width; ++x)
    if (Red(image.At(x, row)) > 20) ++width;
  return width;
}

TEST(Meshes, TurnEntityTurnsOneDegreeAFrame) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "turning", {"capture 1 31 61 91"});
  EXPECT_EQ(run.Report("turn_before_flip"), "0");
  // A 4 x 0.2 bar seen from above turned by a: 4 cos a + 0.2 sin a wide;
  // frame F shows F - 1 degrees.
  const double face = LitWidth(run.Frame(1), 120);
  ASSERT_GT(face, 100);
  const double expected[] = {1.0, 0.891, 0.543, 0.05};
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR(LitWidth(run.Frame(1 + 30 * i), 120) / face, expected[i], 0.05) << "frame " << 1 + 30 * i;
}

TEST(Object3D, TheShippedCogTurnsInFrontOfTheCamera) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "shipped_object", {"capture 1 45"});
  const Image edge_on = run.Frame(1), turned = run.Frame(45);
  ASSERT_FALSE(edge_on.empty());
  // 6 units wide and 0.12 thick at z = 20, seen edge on at first.
  int top = 240, bottom = -1;
  for (int y = 0; y < 240; ++y)
    if (LitWidth(edge_on, y) > 0) {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  // Its near half, closer than z = 20, looks a little wider.
  const double width_at_20 = 6.0 / (2 * 20 * std::tan(22.5 * M_PI / 180) * 4 / 3) * 320;
  EXPECT_GT(LitWidth(edge_on, 120), width_at_20 - 4);
  EXPECT_LT(LitWidth(edge_on, 120), width_at_20 * 1.15);
  EXPECT_LE(bottom - top, 4);
  EXPECT_GT(LitWidth(turned, 95), 16) << "tilted by then, the cog shows its face";
  EXPECT_EQ(turned.At(160, 120), kBlack) << "through its hole";
}

TEST(Meshes, TheResultsOfThe3dOperations) {
  REQUIRE_WINE();
  const Image image = SceneFrame("results_3d", 1);
  ASSERT_FALSE(image.empty());
  for (int i = 0; i < 17; ++i) EXPECT_EQ(image.At(8 + 12 * i, 8), 0x00FF00) << "check " << i;
}

// ---- against a reference reader

struct Summary {
  long vertices = 0, triangles = 0;
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};

Summary AssimpSummary(const std::string& path) {
  Summary s;
  // Without -r: its faces are triangles, as ours (an X face of four corners is two).
  std::istringstream out(Shell("assimp info " + path + " 2>/dev/null"));
  std::string line;
  while (std::getline(out, line)) {
    if (line.rfind("Vertices:", 0) == 0) s.vertices = std::stol(line.substr(9));
    if (line.rfind("Faces:", 0) == 0) s.triangles = std::stol(line.substr(6));
    if (line.rfind("Minimum point", 0) == 0)
      std::sscanf(line.c_str(), "Minimum point (%lf %lf %lf)", &s.low[0], &s.low[1], &s.low[2]);
    if (line.rfind("Maximum point", 0) == 0)
      std::sscanf(line.c_str(), "Maximum point (%lf %lf %lf)", &s.high[0], &s.high[1], &s.high[2]);
  }
  return s;
}

TEST(ModelReaders, AgreeWithAReferenceReaderOnTrianglesAndBounds) {
  REQUIRE_WINE();
  ASSERT_EQ(Shell("command -v assimp >/dev/null && echo yes"), "yes\n") << "assimp-utils (tools/setup.sh) is missing";
  TempDir dir;
  const CaptureRun run = RunScene(dir, "models", {"stop 1"});
  for (const ModelFixture& fixture : ModelFixtures()) {
    const std::string path = dir.File(fixture.name + "." + fixture.extension);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(fixture.bytes.data()),
                                                static_cast<std::streamsize>(fixture.bytes.size()));
    const Summary reference = AssimpSummary(path);
    Summary ours;
    // The report holds one "model NAME ..." line per fixture.
    std::ifstream report(run.out_dir + "/report.txt");
    std::string text;
    bool found = false;
    while (std::getline(report, text)) {
      char name[64];
      unsigned long stride = 0;
      if (std::sscanf(text.c_str(), "model %63s vertices %ld triangles %ld stride %lu bounds %lf %lf %lf %lf %lf %lf",
                      name, &ours.vertices, &ours.triangles, &stride, &ours.low[0], &ours.low[1], &ours.low[2],
                      &ours.high[0], &ours.high[1], &ours.high[2]) == 10 &&
          fixture.name == name) {
        found = true;
        break;
      }
    }
    ASSERT_TRUE(found) << fixture.name;
    EXPECT_EQ(ours.triangles, reference.triangles) << fixture.name;
    // The reference reader turns every model into its right-handed, y-up
    // axes (z negated against ours) and gives each face corners of its own,
    // so vertices are not compared.
    for (int axis = 0; axis < 3; ++axis) {
      const double low = axis == 2 ? -reference.high[2] : reference.low[axis];
      const double high = axis == 2 ? -reference.low[2] : reference.high[axis];
      EXPECT_NEAR(ours.low[axis], low, 1e-3) << fixture.name << " axis " << axis;
      EXPECT_NEAR(ours.high[axis], high, 1e-3) << fixture.name << " axis " << axis;
    }
  }
}

// The player's meshes of every X fixture are what the authoring tool's
// check reads of it: the same vertices, triangles and bounds, and the same
// refusals.
TEST(ModelReaders, ThePlayersXMeshesAreWhatTheToolReads) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "models", {"stop 1"});
  std::vector<ModelFixture> fixtures = ModelFixtures();
  const std::vector<ModelFixture> refused = RefusedXFixtures();
  fixtures.insert(fixtures.end(), refused.begin(), refused.end());
  int compared = 0;
  for (const ModelFixture& fixture : fixtures) {
    if (fixture.extension != "x") continue;
    SCOPED_TRACE(fixture.name);
    std::string loaded;
    for (const std::string& line : run.ReportAll("model"))
      if (line.rfind(fixture.name + " ", 0) == 0) loaded = line.substr(fixture.name.size() + 1);
    ASSERT_FALSE(loaded.empty()) << "the scene reported nothing of it";
    const ModelRead ours = ReadX(fixture.bytes.data(), fixture.bytes.size());
    ++compared;
    if (loaded == "none") {
      EXPECT_FALSE(ours.ok);
      continue;
    }
    ASSERT_TRUE(ours.ok) << ours.failure;
    unsigned long vertices = 0, triangles = 0, stride = 0;
    double low[3], high[3];
    ASSERT_EQ(std::sscanf(loaded.c_str(), "vertices %lu triangles %lu stride %lu bounds %lf %lf %lf %lf %lf %lf", &vertices,
                          &triangles, &stride, &low[0], &low[1], &low[2], &high[0], &high[1], &high[2]),
              9)
        << loaded;
    EXPECT_EQ(ours.mesh.vertices.size(), vertices);
    EXPECT_EQ(ours.mesh.TriangleCount(), triangles);
    for (int axis = 0; axis < 3; ++axis) {
      float least = 1e30f, most = -1e30f;
      for (const EngineVertex& v : ours.mesh.vertices) {
        const float p = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
        least = std::min(least, p), most = std::max(most, p);
      }
      EXPECT_NEAR(least, low[axis], 1e-3) << axis;
      EXPECT_NEAR(most, high[axis], 1e-3) << axis;
    }
  }
  EXPECT_EQ(compared, 13);
}

}  // namespace
