// The manual written from the schema: every field has a meaning, the
// committed MANIFEST.md holds what the schema writes (run `marquee-pack
// fields --manual tools/pack/MANIFEST.md` after changing a meaning), and
// `fields` prints a slot's fields with their meanings.
#include <gtest/gtest.h>

#include "tests/pack/test_files.h"
#include "tools/pack/manual.h"
#include "tools/pack/schema.h"

namespace {

const std::filesystem::path kManifestMd = std::filesystem::path(MARQUEE_SOURCE_DIR) / "tools" / "pack" / "MANIFEST.md";

TEST(Manual, EveryFieldAndSlotIsExplained) {
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    EXPECT_FALSE(slot.about.empty()) << slot.tag;
    for (const SlotField& field : slot.fields) EXPECT_GE(field.meaning.size(), 10u) << slot.tag << "." << field.name;
  }
}

TEST(Manual, TheCommittedManifestMdIsWhatTheSchemaWrites) {
  const std::vector<uint8_t> bytes = ReadBytes(kManifestMd);
  const std::string text(bytes.begin(), bytes.end());
  const size_t begin = text.find(kManualBegin), end = text.find(kManualEnd);
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const size_t from = begin + std::string(kManualBegin).size();
  EXPECT_TRUE(text.substr(from, end - from) == "\n" + ManualSlotsMarkdown() + "\n")
      << "tools/pack/MANIFEST.md is not what the schema writes: run build/native/marquee-pack fields --manual "
         "tools/pack/MANIFEST.md";
}

TEST(Manual, FieldsPrintsASlotsFieldsWithTheirMeaningsAndWritesTheManual) {
  const RunOutput run = RunPack("fields ZOMK_S1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind("ZOMK_S1: scroller 1", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("  mode (offset 20, int)\n      how the line moves: 0 straight; 1 the letters flip"),
            std::string::npos)
      << run.output;
  EXPECT_NE(RunPack("fields ZOMK_PG").output.find("  pager_text or pager_text_file (offset 192, counted text, room 10240"),
            std::string::npos);
  const RunOutput misspelt = RunPack("fields ZOMK_SI");
  EXPECT_EQ(misspelt.status, 1);
  EXPECT_NE(misspelt.output.find("no slot ZOMK_SI (did you mean ZOMK_S1?)"), std::string::npos) << misspelt.output;

  ScratchDir dir;
  WriteText(dir / "m.md", std::string("# Title\n") + kManualBegin + "\nold\n" + kManualEnd + "\ntail\n");
  EXPECT_EQ(RunPack("fields --manual '" + (dir / "m.md").string() + "'").status, 0);
  const std::vector<uint8_t> written = ReadBytes(dir / "m.md");
  EXPECT_TRUE(std::string(written.begin(), written.end()) ==
              std::string("# Title\n") + kManualBegin + "\n" + ManualSlotsMarkdown() + "\n" + kManualEnd + "\ntail\n");
  WriteText(dir / "plain.md", "# no markers\n");
  EXPECT_EQ(RunPack("fields --manual '" + (dir / "plain.md").string() + "'").status, 1);
}

// The native tools lie beside marquee-pack (marquee-capture.exe's is
// checked by the Wine tests).
TEST(Manual, EveryToolSaysItsVersion) {
  const std::filesystem::path folder = std::filesystem::path(MARQUEE_PACK_EXE).parent_path();
  for (const char* tool : {"marquee-pack", "marquee-hlsl", "marquee-damage", "marquee-make-music", "marquee-make-model"}) {
    const std::string command = "'" + (folder / tool).string() + "' --version 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[200] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    EXPECT_EQ(pclose(out), 0) << tool;
    EXPECT_TRUE(read) << tool;
    EXPECT_EQ(std::string(line), std::string(tool) + " " + MARQUEE_VERSION + "\n");
  }
}

}  // namespace
