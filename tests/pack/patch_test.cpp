// Patching the block inside an executable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tests/pack/test_files.h"
#include "tests/support/picture_variants.h"
#include "tests/support/pictures.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/commands.h"

namespace fs = std::filesystem;

namespace {

// Each test patches a fake executable, made of filler bytes around one template block, and
// compares the file with the bytes it had before. SetUp gives the old block a screen width that
// the manifest does not mention, which shows whether old values survive. The expected new block
// comes from building the same manifest separately. Refused patches have to leave both the file
// and its folder unchanged, and the last test repeats a success and a refusal through the program
// itself.
constexpr size_t kBefore = 4099;  // not a multiple of 4, so no alignment is assumed
constexpr size_t kAfter = 777;

class PatchTest : public testing::Test {
 protected:
  void SetUp() override {
    // ZOMK_ST is the first slot and starts at byte 0 of the block, so its fields can be reached by
    // their slot offsets: the width at 12, the height at 16.
    std::vector<uint8_t> old_block = EmptyBlock();
    WriteInt32LE(old_block.data() + 12, 320);  // an old screen width
    original_ = FakeExe(old_block, kBefore, kAfter);
    WriteBytes(exe_, original_);
    // This is mode 0750, set explicitly so that a replacement file with default permissions would
    // be noticed.
    fs::permissions(exe_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    WriteText(dir_ / "logo.png", TestPicture(16, 8, 0xFF2080C0));
    WriteBytes(dir_ / "damaged.png", DamagedPalettePng());
    WriteText(manifest_, "[ZOMK_ST]\nscreen_height = 480\n[ZOMK_L0]\npicture_file = \"logo.png\"\n");
  }

  // The two paths below are initialised from dir_, so it has to be declared before them.
  ScratchDir dir_;
  fs::path exe_ = dir_ / "intro.exe";
  fs::path manifest_ = dir_ / "m.toml";
  std::vector<uint8_t> original_;
};

TEST_F(PatchTest, ChangesOnlyTheBlocksBytesAndKeepsTheMode) {
  ASSERT_EQ(PatchCommand(exe_, manifest_), "");
  const std::vector<uint8_t> patched = ReadBytes(exe_);
  // The sizes have to agree before the comparisons below, which read up to the end of the
  // original.
  ASSERT_EQ(patched.size(), original_.size());
  const Result<std::vector<uint8_t>> block = BuildBlockFromManifest(manifest_);
  ASSERT_TRUE(block.ok()) << block.error;

  // The three comparisons cover the file without a gap: 4099 bytes before the block, the block
  // itself, and the 777 bytes after it.
  EXPECT_EQ(std::memcmp(patched.data(), original_.data(), kBefore), 0);
  EXPECT_EQ(std::memcmp(patched.data() + kBefore, block.value->data(), kTemplateBlockSize), 0);
  EXPECT_EQ(std::memcmp(patched.data() + kBefore + kTemplateBlockSize,
                        original_.data() + kBefore + kTemplateBlockSize, kAfter),
            0);
  // The whole block is rewritten: the old width is gone.
  EXPECT_EQ(ReadInt32LE(patched.data() + kBefore + 12), 0);
  EXPECT_EQ(fs::status(exe_).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // Only the files from SetUp may be there, so no temporary or backup file is left beside the
  // executable.
  EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"damaged.png", "intro.exe", "logo.png", "m.toml"}));
}

// The file is replaced by one of the same owner, group and mode, also
// when it is patched through a symbolic link (which stays a link).
TEST_F(PatchTest, KeepsTheOwnerGroupAndModeThroughALink) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the file another owner needs root";
  ASSERT_EQ(chown(exe_.c_str(), 1234, 2345), 0);
  // The mode is set after the owner because a change of owner can clear the set-user-ID bit, the
  // leading 4 in 04750.
  ASSERT_EQ(chmod(exe_.c_str(), 04750), 0);
  // The target is relative to the link's own folder, so it leads to exe_.
  fs::create_symlink("intro.exe", dir_ / "link.exe");
  ASSERT_EQ(PatchCommand(dir_ / "link.exe", manifest_), "");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.exe"));
  struct stat info;
  // The real file is examined by its own path, so these values cannot come from the link.
  ASSERT_EQ(stat(exe_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 2345u);
  EXPECT_EQ(info.st_mode & 07777, 04750u);
  EXPECT_EQ(ReadInt32LE(ReadBytes(exe_).data() + kBefore + 16), 480);
}

TEST_F(PatchTest, RefusalsLeaveTheFileAsItWas) {
  struct Refusal {
    const char* what;
    std::vector<uint8_t> exe;
    const char* manifest;
    const char* message;
  };
  // Two complete blocks in one file leave it open which one to patch, so this has to be refused,
  // not settled by taking the first.
  std::vector<uint8_t> two_blocks = FakeExe(EmptyBlock());
  const std::vector<uint8_t> second = EmptyBlock();
  two_blocks.insert(two_blocks.end(), second.begin(), second.end());
  // The first three cases pair a sound executable with a bad manifest. The others pair an empty
  // manifest, which is valid, with a bad executable, so the refusal can only come from the
  // executable. The file without a block is 10 bytes longer than a block, so its size is not the
  // reason.
  const Refusal cases[] = {
      {"bad manifest", original_, "[ZOMK_ST]\nscreen_width = \"wide\"\n",
       "ZOMK_ST.screen_width: expected an integer"},
      {"missing payload", original_, "[ZOMK_L0]\npicture_file = \"gone.png\"\n", "ZOMK_L0.picture_file:"},
      {"a picture whose data does not decode", original_, "[ZOMK_L0]\npicture_file = \"damaged.png\"\n",
       "ZOMK_L0.picture_file: an 8-bit palette PNG whose data does not decode"},
      {"no block", CountingBytes(kTemplateBlockSize + 10), "", "no template block found"},
      {"a tag missing",
       [&] {
         std::vector<uint8_t> exe = original_;
         // This turns the tag ZOMK_TR into ZOMK_XR. It is far behind the first slot, so a match on
         // the first tag alone does not make a block.
         exe[kBefore + LayoutOf(SlotId::ZOMK_TR).block_offset + 5] = 'X';
         return exe;
       }(),
       "", "no template block found"},
      {"two blocks", two_blocks, "", "two template blocks"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written anew for each case, so no case depends on the one before it.
    WriteBytes(exe_, c.exe);
    WriteText(manifest_, c.manifest);
    const std::string error = PatchCommand(exe_, manifest_);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(ReadBytes(exe_) == c.exe);
    EXPECT_EQ(dir_.Files(), (std::vector<std::string>{"damaged.png", "intro.exe", "logo.png", "m.toml"}));
  }
}

TEST_F(PatchTest, CommandLine) {
  const RunOutput ok = RunPack("patch '" + exe_.string() + "' '" + manifest_.string() + "'");
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_EQ(ReadInt32LE(ReadBytes(exe_).data() + kBefore + 16), 480);

  WriteText(manifest_, "[ZOMK_XX]\n");
  // The file already holds the successful patch from above, so the refusal is compared with that
  // state and not with original_.
  const std::vector<uint8_t> before = ReadBytes(exe_);
  const RunOutput bad = RunPack("patch '" + exe_.string() + "' '" + manifest_.string() + "'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("unknown slot ZOMK_XX"), std::string::npos) << bad.output;
  EXPECT_TRUE(ReadBytes(exe_) == before);
}

}  // namespace
