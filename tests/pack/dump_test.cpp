// The dump: every slot's fields by name, for a raw block or an executable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/pack/test_files.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/commands.h"

using nlohmann::json;

namespace {

class DumpTest : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> picture = CountingBytes(600);
    picture[0] = 0x89, picture[1] = 'P', picture[2] = 'N', picture[3] = 'G';
    picture[4] = '\r', picture[5] = '\n', picture[6] = 0x1a, picture[7] = '\n';
    WriteBytes(dir_ / "logo.png", picture);
    WriteText(dir_ / "m.toml", R"(
[ZOMK_ST]
screen_width = -1
title = "Dump me"
[ZOMK_L0]
picture_file = "logo.png"
picture_length = 500
[ZOMK_3D]
fog_start = 0.1
fog_end_bits = 0x7F800000
[ZOMK_SL]
element_id = [3, 4]
[ZOMK_PG]
pager_text = "ONE\r\nTWO\u00C9"
)");
    // The picture is a PNG in its first bytes only: stored as given.
    ASSERT_EQ(BuildCommand(dir_ / "m.toml", dir_ / "block.bin", BuildOptions{.keep_bytes = true}), "");
  }

  json Dump(const std::filesystem::path& file) {
    const Result<std::string> text = DumpCommand(file);
    EXPECT_TRUE(text.ok()) << text.error;
    return text.ok() ? json::parse(*text.value) : json();
  }

  ScratchDir dir_;
};

TEST_F(DumpTest, ShowsEveryFieldByName) {
  const json dump = Dump(dir_ / "block.bin");
  EXPECT_EQ(dump["container"], "raw block");
  const json& slots = dump["slots"];
  ASSERT_EQ(slots.size(), static_cast<size_t>(kSlotCount));
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& schema = SchemaOf(SlotAt(i));
    ASSERT_TRUE(slots.contains(schema.tag)) << schema.tag;
    EXPECT_EQ(slots[schema.tag].size(), schema.fields.size()) << schema.tag;
  }
  EXPECT_EQ(slots["ZOMK_ST"]["screen_width"], -1);
  EXPECT_EQ(slots["ZOMK_ST"]["title"], "Dump me");
  EXPECT_EQ(slots["ZOMK_3D"]["fog_start"], 0.1);
  EXPECT_EQ(slots["ZOMK_3D"]["fog_end"], "inf");
  EXPECT_EQ(slots["ZOMK_SL"]["element_id"], json({3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(slots["ZOMK_PG"]["pager_text"]["text"], "ONE\r\nTWO\u00c3\u0089");  // single bytes as Latin-1

  // A payload is summed up, not shown.
  const json& picture = slots["ZOMK_L0"]["picture"];
  EXPECT_EQ(slots["ZOMK_L0"]["picture_length"], 500);
  EXPECT_EQ(picture["used_bytes"], 500);
  EXPECT_EQ(picture["stored_bytes"], 600);
  EXPECT_EQ(picture["room"], 262144);
  EXPECT_EQ(picture["looks_like"], "png");
  EXPECT_EQ(picture["first_bytes"], "89504e470d0a1a0a090a0b0c0d0e0f10");
  EXPECT_EQ(slots["ZOMK_G1"]["picture"], json({{"used_bytes", 0}, {"room", 262144}, {"stored_bytes", 0}}));
}

TEST_F(DumpTest, FindsTheBlockInsideAnExecutable) {
  WriteBytes(dir_ / "intro.exe", FakeExe(ReadBytes(dir_ / "block.bin"), 1003, 1001));

  const json dump = Dump(dir_ / "intro.exe");
  EXPECT_EQ(dump["container"], "executable");
  EXPECT_EQ(dump["block_offset"], 1003);
  EXPECT_EQ(dump["slots"], Dump(dir_ / "block.bin")["slots"]);

  const RunOutput run = RunPack("dump '" + (dir_ / "intro.exe").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(json::parse(run.output)["slots"]["ZOMK_ST"]["title"], "Dump me");
}

}  // namespace
