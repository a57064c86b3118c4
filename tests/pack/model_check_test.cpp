// The 3D object slot's check when an intro is built or patched, and
// `inspect`: what the player's own readers make of a model.
#include <gtest/gtest.h>

#include "tests/pack/test_files.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/pictures.h"
#include "tools/content/shipped_model.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/commands.h"

namespace fs = std::filesystem;

namespace {

// The tests give models to the build, patch and inspect commands in a scratch folder and look at
// the error text, the exit status and the files left behind. Build and patch are called as
// functions that return an empty string on success and a message otherwise, while inspect is run
// as a program through RunPack. Half of a good model serves as the bad one in both groups, so the
// build check and inspect have to give the same reason for it.
std::vector<uint8_t> TruncatedCog() {
  std::vector<uint8_t> bytes = Write3ds(ShippedModel());
  // The start of the file is kept, so it is still taken for a 3DS model: the refusal is about
  // missing triangles, not about an unknown format.
  bytes.resize(bytes.size() / 2);  // inside the face list
  return bytes;
}

TEST(ObjectSlotCheck, AModelThatGivesNoObjectIsRefusedNamingTheSlotAndFieldAndNothingIsWritten) {
  ScratchDir dir;
  WriteBytes(dir / "broken.3ds", TruncatedCog());
  struct Case {
    const char* what;
    std::string manifest;
    const char* message;
  };
  // The last case names the manifest itself as its model, a file that exists but holds plain text,
  // so the refusal is about the format and not about a missing file.
  const Case cases[] = {
      {"a truncated model", "[ZOMK_3D]\nenabled = 1\nmodel_file = \"broken.3ds\"\n",
       "ZOMK_3D.model_file: the player makes no object of this model: the model has no triangles"},
      {"no model", "[ZOMK_3D]\nenabled = 1\n", "ZOMK_3D.model_file: the object is enabled with primitive 0 but has no model"},
      {"no such shape", "[ZOMK_3D]\nenabled = 1\nprimitive = 7\n", "ZOMK_3D.primitive: 7 is no shape"},
      {"no model at all", "[ZOMK_3D]\nenabled = 1\nmodel_file = \"m.toml\"\n",
       "ZOMK_3D.model_file: the player makes no object of this model: it is none of 3DS, X and B3D, the three formats "
       "the player reads"},
  };
  // The cases share one manifest path and one output path. The manifest of the last case stays on
  // disk and is the one built again after the loop.
  for (const Case& c : cases) {
    WriteText(dir / "m.toml", c.manifest);
    const std::string error = BuildCommand(dir / "m.toml", dir / "out.bin");
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    // Each refusal also has to name the option that overrides it.
    EXPECT_NE(error.find("--accept-no-object"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(dir / "out.bin")) << c.what;
  }
  // Told to accept it, the tool writes it; a disabled slot is never checked.
  EXPECT_EQ(BuildCommand(dir / "m.toml", dir / "out.bin", BuildOptions{.accept_no_object = true}), "");
  // The same broken model as in the first case, again without the accept option: only enabled = 0
  // differs, so that alone lets the build pass.
  WriteText(dir / "m.toml", "[ZOMK_3D]\nenabled = 0\nmodel_file = \"broken.3ds\"\n");
  EXPECT_EQ(BuildCommand(dir / "m.toml", dir / "off.bin"), "");
}

TEST(ObjectSlotCheck, PatchRefusesTooAndLeavesTheExecutableAsItWas) {
  ScratchDir dir;
  WriteBytes(dir / "broken.3ds", TruncatedCog());
  WriteText(dir / "m.toml", "[ZOMK_3D]\nenabled = 1\nmodel_file = \"broken.3ds\"\n");
  // A built block stands in for the executable, since patching only has to find a template block
  // in the file. The manifest would be refused here too, hence the accept option.
  ASSERT_EQ(BuildCommand(dir / "m.toml", dir / "player.bin", BuildOptions{.accept_no_object = true}), "");
  const std::vector<uint8_t> before = ReadBytes(dir / "player.bin");
  // Patch gets the same manifest without the accept option, so its own check has to refuse it.
  EXPECT_NE(PatchCommand(dir / "player.bin", dir / "m.toml").find("ZOMK_3D.model_file"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "player.bin"), before);
}

TEST(Inspect, SaysWhatThePlayerMakesOfAModel) {
  ScratchDir dir;
  WriteBytes(dir / "cog.3ds", Write3ds(ShippedModel()));
  WriteBytes(dir / "broken.3ds", TruncatedCog());
  const RunOutput good = RunPack("inspect " + (dir / "cog.3ds").string());
  EXPECT_EQ(good.status, 0);
  // Each line is looked for on its own, so their order and any further output are left open.
  for (const char* line : {"format: 3DS", "objects: 1", "vertices: 384", "triangles: 768",
                           "bounds (the player's axes, y up): x -3.685 .. 3.685, y -0.075 .. 0.075, z -3.83 .. 3.83",
                           "texture: none", "material: ambient 10 8 3, diffuse 200 160 60"})
    EXPECT_NE(good.output.find(line), std::string::npos) << line << "\n" << good.output;
  const RunOutput bad = RunPack("inspect " + (dir / "broken.3ds").string());
  // A model that gives no object makes inspect exit with 1, and the reason is worded as in the
  // build's refusal.
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("no object: the model has no triangles"), std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("reading stops there"), std::string::npos) << bad.output;
}

// X models are read by the tool's own reader; a file of no model format
// and the slot of an executable with a built-in shape are named as such.
TEST(Inspect, ReadsXModelsAndNamesOtherFilesAndBuiltInShapes) {
  ScratchDir dir;
  WriteBytes(dir / "frames.x", WriteX(FramesXObjects(), XForm::kCompressedBinary));
  const RunOutput x = RunPack("inspect " + (dir / "frames.x").string());
  EXPECT_EQ(x.status, 0) << x.output;
  // The file has two meshes and three materials. The expected lines fix which of them are named:
  // the last mesh and the first material.
  for (const char* line : {"format: X (compressed binary)", "meshes: 2 (the player's loader joins them into one), the last named \"plate\"",
                           "vertices: 8", "triangles: 3", "bounds (the player's axes, y up): x 0 .. 3, y 0 .. 2, z 5 .. 6",
                           "texture: \"red.png\"", "material: ambient 1 0 0, diffuse 1 0 0, specular 0.5 0.5 0.5, the first of 3"})
    EXPECT_NE(x.output.find(line), std::string::npos) << line << "\n" << x.output;

  // A sound picture, so the refusal is about the kind of file and not about damage.
  WriteText(dir / "logo.png", TestPicture(4, 4));
  const RunOutput picture = RunPack("inspect " + (dir / "logo.png").string());
  EXPECT_EQ(picture.status, 1);
  EXPECT_NE(picture.output.find((dir / "logo.png").string() + ": not a 3DS, X or B3D model"), std::string::npos)
      << picture.output;

  // A built-in shape needs no model file, so this builds without the accept option, unlike
  // primitive 0 without a model or the unknown primitive 7 above.
  WriteText(dir / "m.toml", "[ZOMK_3D]\nenabled = 1\nprimitive = 4\n");
  ASSERT_EQ(BuildCommand(dir / "m.toml", dir / "torus.bin"), "");
  const RunOutput shape = RunPack("inspect " + (dir / "torus.bin").string());
  EXPECT_EQ(shape.status, 0);
  // The whole output is compared, so a built-in shape gives this one line and no counts or bounds.
  EXPECT_EQ(shape.output, (dir / "torus.bin").string() + ": ZOMK_3D: the built-in torus (primitive 4)\n");
}

}  // namespace
