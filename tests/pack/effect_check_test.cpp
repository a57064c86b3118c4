// The effect sources' check when an intro is built or patched: each is
// compiled with the player's compiler for its role; one that does not
// compile is refused with the listing, and what compiles but misses its
// role's parameters or technique is warned about.
#include <gtest/gtest.h>

#include "tests/pack/test_files.h"
#include "tools/pack/commands.h"

namespace fs = std::filesystem;

namespace {

// A pixel shader of one pass under the technique `technique`, reading the
// parameter `parameter`, with `error` somewhere in its fourth line.
std::string Effect(const std::string& technique, const std::string& parameter, const std::string& error = "") {
  return "float " + parameter + ";\n"
         "float4 PS(float2 uv : TEXCOORD0) : COLOR\n"
         "{\n"
         "  return float4(uv, " + parameter + ", 1)" + error + ";\n"
         "}\n"
         "technique " + technique + " { pass P0 { PixelShader = compile ps_2_0 PS(); } }\n";
}

const char* kTextureShader =
    "float4 Testout(float3 p : POSITION, float3 size : PSIZE) : COLOR\n"
    "{\n"
    "  return float4(p.x, p.y, 0, 1);\n"
    "}\n";

// The manifest that puts `source` (as a file) into the slot's field.
std::string ManifestFor(const std::string& slot, const ScratchDir& dir, const std::string& source) {
  WriteText(dir / "effect.fx", source);
  if (slot == "ZOMK_3T") return "[ZOMK_3T]\nkind = 1\ndata_file = \"effect.fx\"\n";
  return "[" + slot + "]\nsource_file = \"effect.fx\"\n";
}

TEST(EffectCheck, AnEffectThatDoesNotCompileIsRefusedNamingSlotLineAndColumnAndNothingIsWritten) {
  struct Case {
    const char* slot;
    std::string source;
    const char* message;
  };
  std::string texture_shader = kTextureShader;
  texture_shader.replace(texture_shader.find("p.y"), 3, "p.q");
  const Case cases[] = {
      {"ZOMK_SH", Effect("PostProcess", "time", " * nowhere"),
       "ZOMK_SH.source (effect.fx): the pixel-shader layer does not compile"},
      {"ZOMK_VS", Effect("Technique0", "Var1", " +"), "ZOMK_VS.source (effect.fx): the object effect does not compile"},
      {"ZOMK_3T", texture_shader, "ZOMK_3T.data (effect.fx): the object's texture shader does not compile"},
      {"ZOMK_ND", Effect("recolor", "time", " )"), "ZOMK_ND.source (effect.fx): the raster effect does not compile"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteText(dir / "m.toml", ManifestFor(c.slot, dir, c.source));
    const std::string error = BuildCommand(dir / "m.toml", dir / "out.bin");
    EXPECT_NE(error.find(c.message), std::string::npos) << c.slot << ": " << error;
    EXPECT_NE(error.find("--accept-effect-errors"), std::string::npos) << error;
    // The listing: slot and field, line, column, the message, the line and its caret.
    // The file the source came from is named beside the slot and field.
    const std::string where =
        std::string(c.slot) + (std::string(c.slot) == "ZOMK_3T" ? ".data (effect.fx):" : ".source (effect.fx):");
    const size_t at = error.find("\n" + where + (std::string(c.slot) == "ZOMK_3T" ? "3:" : "4:"));
    ASSERT_NE(at, std::string::npos) << c.slot << ": " << error;
    EXPECT_NE(error.find(": error: ", at), std::string::npos) << error;
    EXPECT_NE(error.find("^", at), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "out.bin")) << c.slot;
    EXPECT_EQ(BuildCommand(dir / "m.toml", dir / "out.bin", BuildOptions{.accept_effect_errors = true}), "");
    EXPECT_TRUE(fs::exists(dir / "out.bin")) << c.slot;
  }
}

TEST(EffectCheck, PatchRefusesTooAndLeavesTheExecutableAsItWas) {
  ScratchDir dir;
  WriteText(dir / "m.toml", ManifestFor("ZOMK_SH", dir, Effect("PostProcess", "time", " * nowhere")));
  ASSERT_EQ(BuildCommand(dir / "m.toml", dir / "player.bin", BuildOptions{.accept_effect_errors = true}), "");
  const std::vector<uint8_t> before = ReadBytes(dir / "player.bin");
  const RunOutput run = RunPack("patch " + (dir / "player.bin").string() + " " + (dir / "m.toml").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("ZOMK_SH.source (effect.fx):4:"), std::string::npos) << run.output;
  EXPECT_EQ(ReadBytes(dir / "player.bin"), before);
}

TEST(EffectCheck, WarnsWhenAnEffectMissesItsRolesParametersOrTechniqueAndWritesIt) {
  struct Case {
    const char* slot;
    std::string source;
    std::vector<std::string> warnings;  // fragments, one per expected warning
  };
  const Case cases[] = {
      {"ZOMK_SH", Effect("PostProcess", "time"), {}},
      {"ZOMK_SH", Effect("PostProcess", "brightness"),
       {"ZOMK_SH.source (effect.fx): the effect declares none of the parameters the pixel-shader layer is fed (\"mouse\""}},
      {"ZOMK_SH", Effect("Technique0", "textureBG"),
       {"ZOMK_SH.source (effect.fx): the effect has no technique \"PostProcess\", which the pixel-shader layer selects; the "
        "player keeps the technique the effect starts with (\"Technique0\")"}},
      {"ZOMK_VS", Effect("Technique0", "Var3"), {}},
      {"ZOMK_VS", Effect("PostProcess", "textureBG"),
       {"the object effect is fed", "no technique \"Technique0\""}},
      {"ZOMK_ND", Effect("recolor", "Ras_2_value"), {}},
      {"ZOMK_ND", Effect("Recolor", "Var1"), {"the raster effect is fed (\"time\", \"Ras_FX1\"", "\"recolor\""}},
      {"ZOMK_3T", kTextureShader, {}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteText(dir / "m.toml", ManifestFor(c.slot, dir, c.source));
    CommandMessages messages;
    EXPECT_EQ(BuildCommand(dir / "m.toml", dir / "out.bin", {}, &messages), "") << c.slot;
    const std::vector<std::string>& warnings = messages.warnings;
    ASSERT_EQ(warnings.size(), c.warnings.size()) << c.slot << ": " << (warnings.empty() ? "" : warnings[0]);
    for (size_t i = 0; i < warnings.size(); ++i)
      EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
  }
  // The command line prints them and succeeds.
  ScratchDir dir;
  WriteText(dir / "m.toml", ManifestFor("ZOMK_SH", dir, Effect("PostProcess", "brightness")));
  const RunOutput run = RunPack("build " + (dir / "m.toml").string() + " -o " + (dir / "out.bin").string());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("marquee-pack: warning: ZOMK_SH.source (effect.fx): the effect declares none"), std::string::npos)
      << run.output;
}

}  // namespace
