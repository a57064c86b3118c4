// `marquee-pack web`: the folder gets the template built from the manifest,
// the page's program as found and the page; other files in it stay; a
// missing program, a manifest the build refuses, an output over an input
// and an output that is no folder leave every file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/pack/test_files.h"
#include "tools/pack/commands.h"
#include "tools/pack/web_page.h"

namespace {

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class WebPageTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "player");
    WriteText(dir_ / "player" / "marquee-web.js", "// the program's loader\n");
    WriteBytes(dir_ / "player" / "marquee-web.wasm", {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00});
    WriteText(dir_ / "manifest.toml", "[ZOMK_ST]\ntitle = \"On a page\"\n");
  }
  ScratchDir dir_;
};

TEST_F(WebPageTest, WritesThePageTheProgramAndTheTemplateBesideOtherFiles) {
  std::filesystem::create_directories(dir_ / "site");
  WriteText(dir_ / "site" / "notes.txt", "mine\n");
  ASSERT_EQ(WebCommand(dir_ / "manifest.toml", dir_ / "site", dir_ / "player"), "");
  EXPECT_EQ((FilesIn(dir_ / "site")),
            (std::vector<std::string>{"index.html", "marquee-web.js", "marquee-web.wasm", "notes.txt", "template.bin"}));
  ASSERT_EQ(BuildCommand(dir_ / "manifest.toml", dir_ / "block.bin"), "");
  EXPECT_EQ(ReadBytes(dir_ / "site" / "template.bin"), ReadBytes(dir_ / "block.bin"));
  EXPECT_EQ(ReadBytes(dir_ / "site" / "marquee-web.wasm"), ReadBytes(dir_ / "player" / "marquee-web.wasm"));
  const std::vector<uint8_t> page = ReadBytes(dir_ / "site" / "index.html");
  const std::string text(page.begin(), page.end());
  EXPECT_NE(text.find("marquee-web.js"), std::string::npos);
  EXPECT_NE(text.find("template.bin"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir_ / "site" / "notes.txt"), (std::vector<uint8_t>{'m', 'i', 'n', 'e', '\n'}));
  // A new folder is made.
  ASSERT_EQ(WebCommand(dir_ / "manifest.toml", dir_ / "new" / "site", dir_ / "player"), "");
  EXPECT_EQ(FilesIn(dir_ / "new" / "site").size(), 4u);
}

TEST_F(WebPageTest, RefusesAndWritesNothing) {
  WriteText(dir_ / "bad.toml", "[ZOMK_ST]\nno_such_field = 1\n");
  WriteText(dir_ / "file", "not a folder\n");
  struct Case {
    const char* what;
    std::string manifest, out, player, message;
  } cases[] = {
      {"no program", "manifest.toml", "site", "nowhere", "no program of the web page"},
      {"a refused manifest", "bad.toml", "site", "player", "no_such_field"},
      {"no folder", "manifest.toml", "file", "player", "is not a folder"},
      // The manifest is named as the page is.
      {"over an input", "index.html", ".", "player", "refusing to write the web page over it"},
  };
  WriteText(dir_ / "index.html", "[ZOMK_ST]\ntitle = \"Named index\"\n");
  for (const Case& c : cases) {
    const std::vector<std::string> before = FolderSnapshot(dir_.path());
    const std::string error = WebCommand(dir_ / c.manifest, dir_ / c.out, dir_ / c.player);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(FolderSnapshot(dir_.path()), before) << c.what;
  }
}

}  // namespace
