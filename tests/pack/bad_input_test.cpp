// Refused input: each class of mistake gets a message naming the slot and
// field (and the file), a non-zero exit status, and no output file.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/pack/test_files.h"
#include "tests/support/picture_variants.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/commands.h"
#include "tools/pack/manifest.h"
#include "tools/pack/schema.h"

namespace fs = std::filesystem;

namespace {

// One row is one test: `what` becomes its name, `manifest` is written to m.toml, and `message` has
// to occur both in the library's error and in the tool's output.
struct BadManifest {
  const char* what;
  const char* manifest;
  const char* message;  // a fragment of the message
};

// A message that begins with m.toml:N: also pins the line of the mistake. Array entries are
// counted from 0, so "entry 1" is the second one. A free text shares its room with its NUL, which
// is why 20 characters do not fit a room of 20 bytes. The files named in the rows, other than
// those meant to be missing, are made by the fixture's SetUp.
const BadManifest kBadManifests[] = {
    {"toml syntax", "[ZOMK_ST\nx = 1\n", "m.toml:1:"},
    {"a character beyond ASCII between tokens", "[ZOMK_ST]\nscreen_width = 800 \xc2\xa1\n",
     "m.toml:2: a character beyond ASCII outside a string or a comment"},
    {"... in a table header", "# caf\xc3\xa9 is fine here\n[\xc2\xa1ZOMK_ST]\n",
     "m.toml:2: a character beyond ASCII"},
    {"unknown slot", "[ZOMK_QQ]\nx = 1\n", "m.toml:1: unknown slot ZOMK_QQ (slots are named by their tags"},
    {"misspelt slot", "[ZOMK_LO]\nx = 1\n", "m.toml:1: unknown slot ZOMK_LO (did you mean ZOMK_L0?)"},
    {"misspelt field", "[ZOMK_L0]\nscale_x_precent = 1\n",
     "m.toml:2: ZOMK_L0.scale_x_precent: unknown field (did you mean scale_x_percent?)"},
    {"misspelt file field", "[ZOMK_L0]\npicture_flie = \"a.png\"\n",
     "ZOMK_L0.picture_flie: unknown field (did you mean picture_file?)"},
    {"a character beyond ASCII inside a string", "[ZOMK_TX]\ntext1 = \"CAF\xc3\x89\"\n",
     "m.toml:2: a character beyond ASCII inside a string: the player reads single-byte text, so put such text in a "
     "file and name it with NAME_file"},
    {"a Windows path in a basic string", "[ZOMK_L0]\npicture_file = \"gfx\\logo.png\"\n",
     "(a path with backslashes: write it with /, or in single quotes"},
    {"a Windows path in a literal string", "[ZOMK_L0]\npicture_file = 'gfx\\logo.png'\n",
     "(a backslash is no folder separator here: write the path with /, \"gfx/logo.png\")"},
    {"slot not a table", "ZOMK_ST = 5\n", "ZOMK_ST: expected a table of fields, got an integer"},
    {"unknown field", "[ZOMK_L0]\ncolour = 1\n", "m.toml:2: ZOMK_L0.colour: unknown field"},
    {"suffix of a field of another kind", "[ZOMK_L0]\nx_file = \"a\"\n", "ZOMK_L0.x_file: unknown field"},
    {"string for an int", "[ZOMK_ST]\nscreen_width = \"800\"\n",
     "ZOMK_ST.screen_width: expected an integer, got a string"},
    {"float for an int", "[ZOMK_ST]\nscreen_width = 800.0\n",
     "ZOMK_ST.screen_width: expected an integer, got a floating-point number"},
    {"boolean for an int", "[ZOMK_AN]\nopening = true\n",
     "ZOMK_AN.opening: expected an integer, got a boolean"},
    {"int above the range", "[ZOMK_L0]\nx = 2147483648\n",
     "ZOMK_L0.x: 2147483648 is out of the 32-bit signed range"},
    {"int below the range", "[ZOMK_L0]\nx = -2147483649\n",
     "ZOMK_L0.x: -2147483649 is out of the 32-bit signed range"},
    {"array too long", "[ZO_STTM]\nstart_delay_ms = [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]\n",
     "ZO_STTM.start_delay_ms: has 17 entries, room for 16"},
    {"array entry of the wrong type", "[ZOMK_SL]\nelement_id = [1, \"2\"]\n",
     "ZOMK_SL.element_id: entry 1: expected an integer, got a string"},
    {"array entry out of range", "[ZOMK_SL]\nelement_id = [0, 0, 4294967295]\n",
     "ZOMK_SL.element_id: entry 2: 4294967295 is out of the 32-bit signed range"},
    {"single value for an array", "[ZOMK_SL]\nelement_id = 3\n",
     "ZOMK_SL.element_id: expected an array of up to 10 integers, got an integer"},
    {"string for a float", "[ZOMK_3D]\nsize_x = \"big\"\n",
     "ZOMK_3D.size_x: expected a number, got a string"},
    {"float out of single range", "[ZOMK_3D]\nsize_x = 1e39\n",
     "ZOMK_3D.size_x: 1e+39 is out of the single-precision range"},
    {"raw bits out of range", "[ZOMK_3D]\nsize_x_bits = 0x100000000\n",
     "ZOMK_3D.size_x_bits: 4294967296 is not a 32-bit pattern"},
    {"float and its bits", "[ZOMK_3D]\nsize_x = 1.0\nsize_x_bits = 0\n",
     "ZOMK_3D.size_x: give either size_x or size_x_bits, not both"},
    {"free text and its NUL too long", "[ZOMK_ST]\ntitle = \"12345678901234567890\"\n",
     "m.toml:2: ZOMK_ST.title: text of 20 bytes and its NUL do not fit its room of 20 bytes"},
    {"free text file too long", "[ZOMK_TX]\ntext3_file = \"t1024.txt\"\n",
     "ZOMK_TX.text3_file: text of 1024 bytes in "},
    {"path text too long", "[ZOMK_EX]\nrun_after_exit_file = \"t1024.txt\"\n",
     "ZOMK_EX.run_after_exit_file: text of 1024 bytes in "},
    {"raster shader too long", "[ZOMK_ND]\nsource_file = \"nd3201.txt\"\n",
     "ZOMK_ND.source_file: text of 3201 bytes in "},
    {"counted text too long", "[ZOMK_PG]\npager_text_file = \"big.txt\"\n",
     "ZOMK_PG.pager_text_file: text of 12000 bytes in "},
    {"payload too large", "[ZOMK_R1]\npicture_file = \"r1025.bin\"\n",
     "ZOMK_R1.picture_file: payload of 1025 bytes in "},
    {"missing payload file", "[ZOMK_L0]\npicture_file = \"gone.png\"\n", "ZOMK_L0.picture_file: "},
    {"payload file is a folder", "[ZOMK_L0]\npicture_file = \".\"\n", "is a folder"},
    {"a picture whose data does not decode", "[ZOMK_L0]\npicture_file = \"damaged.png\"\n",
     "ZOMK_L0.picture_file: an 8-bit palette PNG whose data does not decode (damaged or cut short)"},
    {"payload given inline", "[ZOMK_L0]\npicture = \"logo.png\"\n",
     "ZOMK_L0.picture: this payload comes from a file: give picture_file"},
    {"text and its file", "[ZOMK_ST]\ntitle = \"a\"\ntitle_file = \"t1024.txt\"\n",
     "ZOMK_ST.title: give either title or title_file, not both"},
    {"int for a text", "[ZOMK_ST]\ntitle = 5\n", "ZOMK_ST.title: expected a string, got an integer"},
    {"file path not a string", "[ZOMK_SH]\nsource_file = 1\n",
     "ZOMK_SH.source_file: expected a file path (a string), got an integer"},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name, where it would
// otherwise print the raw bytes of the struct's pointers.
void PrintTo(const BadManifest& c, std::ostream* out) { *out << c.what; }

// GoogleTest builds a new fixture for each row, so no row sees files left by another.
class BadInputTest : public testing::TestWithParam<BadManifest> {
 protected:
  void SetUp() override {
    WriteText(dir_ / "t1024.txt", std::string(1024, 't'));
    WriteText(dir_ / "nd3201.txt", std::string(3201, 'n'));
    WriteText(dir_ / "big.txt", std::string(12000, 'b'));
    WriteBytes(dir_ / "r1025.bin", CountingBytes(1025));
    WriteBytes(dir_ / "damaged.png", DamagedPalettePng());
    // Taken last, so that the files written above do not count as added. A new fixture file
    // belongs before this line.
    fixture_files_ = dir_.Files();
  }

  // The manifest is written after the snapshot, so it is in this list too; a test that wrote
  // nothing else sees just m.toml.
  std::vector<std::string> FilesAdded() const {
    std::vector<std::string> added;
    for (const std::string& name : dir_.Files())
      if (std::find(fixture_files_.begin(), fixture_files_.end(), name) == fixture_files_.end())
        added.push_back(name);
    return added;
  }

  ScratchDir dir_;
  std::vector<std::string> fixture_files_;
};

TEST_P(BadInputTest, IsRefusedByNameAndWritesNothing) {
  const BadManifest& c = GetParam();
  WriteText(dir_ / "m.toml", c.manifest);

  // The manifest is tried twice: here through the library, which shows the error itself, and below
  // through the command, which shows the exit status and what is left on disk.
  const Result<std::vector<uint8_t>> block = BuildBlockFromManifest(dir_ / "m.toml");
  ASSERT_FALSE(block.ok());
  // Only a fragment is looked for, since the full message begins with the scratch folder's path.
  EXPECT_NE(block.error.find(c.message), std::string::npos) << block.error;

  // The paths are in single quotes, so that a scratch folder with spaces in its name still gives
  // one argument each.
  const RunOutput run =
      RunPack("build '" + (dir_ / "m.toml").string() + "' -o '" + (dir_ / "out.bin").string() + "'");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  // Neither out.bin nor any temporary file may be left behind, whatever its name.
  EXPECT_EQ(FilesAdded(), std::vector<std::string>{"m.toml"});
}

INSTANTIATE_TEST_SUITE_P(Manifests, BadInputTest, testing::ValuesIn(kBadManifests),
                         [](const testing::TestParamInfo<BadManifest>& info) {
                           std::string name = info.param.what;
                           // A test name may hold only letters, digits and underscores, so "... in
                           // a table header" becomes "____in_a_table_header". Names have to be
                           // unique, so two rows may not differ in punctuation alone. The cast is
                           // needed because isalnum is undefined for negative char values.
                           for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// A manifest's mistakes come together, in the order of their lines, each
// on a line of its own, up to a limit.
TEST(BadManifests, AllMistakesAreReportedInOneRun) {
  ScratchDir dir;
  WriteText(dir / "m.toml", "[ZOMK_ST]\nscreen_width = \"wide\"\n[ZOMK_L0]\nx = 1.5\ny = 2\ncolour = 3\n[ZOMK_QQ]\n");
  const Result<std::vector<uint8_t>> block = BuildBlockFromManifest(dir / "m.toml");
  ASSERT_FALSE(block.ok());
  const std::string m = (dir / "m.toml").string();
  // The whole text is compared, so this also fixes the order, the path before each message, and
  // the absence of a line end after the last one.
  EXPECT_EQ(block.error, m + ":2: ZOMK_ST.screen_width: expected an integer, got a string\n" + m +
                             ":4: ZOMK_L0.x: expected an integer, got a floating-point number\n" + m +
                             ":6: ZOMK_L0.colour: unknown field\n" + m +
                             ":7: unknown slot ZOMK_QQ (slots are named by their tags, e.g. ZOMK_ST)");

  std::string many = "[ZOMK_PG]\n";
  // Five mistakes more than are listed, each an unknown field on its own line.
  for (int i = 0; i < kMostManifestErrors + 5; ++i) many += "wrong_" + std::to_string(i) + " = 1\n";
  WriteText(dir / "m.toml", many);
  const Result<std::vector<uint8_t>> capped = BuildBlockFromManifest(dir / "m.toml");
  ASSERT_FALSE(capped.ok());
  // The listed messages and the closing "... and 5 more" make one line more than the limit, and so
  // exactly as many line ends as the limit.
  EXPECT_EQ(std::count(capped.error.begin(), capped.error.end(), '\n'), kMostManifestErrors);
  EXPECT_TRUE(capped.error.ends_with("\n... and 5 more")) << capped.error;
}

// Files that are not what a command needs: the message names the file.
TEST(BadFiles, AreRefusedByName) {
  ScratchDir dir;
  // One byte less and, below, one byte more than a block: a raw block is accepted only at its
  // exact size, and the messages show 6195351 and 6195353 beside the 6195352 required.
  std::vector<uint8_t> short_block = EmptyBlock();
  short_block.pop_back();
  WriteBytes(dir / "short.bin", short_block);
  std::vector<uint8_t> long_block = EmptyBlock();
  long_block.push_back(0);
  WriteBytes(dir / "long.bin", long_block);
  // Larger than a block, so that it is not refused for being too small to hold one; the search for
  // the block has to fail.
  WriteBytes(dir / "plain.exe", CountingBytes(kTemplateBlockSize + 100));
  // An empty manifest has no mistakes of its own, so in the runs that use it the error has to come
  // from the other path.
  WriteText(dir / "m.toml", "");
  const std::string d = dir.path().string() + "/";
  struct BadRun {
    std::string arguments;
    std::string message;
  };
  const BadRun cases[] = {
      {"build '" + d + "none.toml' -o '" + d + "out.bin'", d + "none.toml: no such manifest"},
      {"build '" + d + "m.toml' -o '" + d + "no/such/folder/out.bin'",
       d + "no/such/folder/out.bin: cannot create"},
      {"dump '" + d + "short.bin'",
       d + "short.bin: a raw template block must be 6195352 bytes, this file has 6195351"},
      {"dump '" + d + "long.bin'",
       d + "long.bin: a raw template block must be 6195352 bytes, this file has 6195353"},
      {"dump '" + d + "plain.exe'", d + "plain.exe: no template block found"},
      {"dump '" + d + "missing.exe'", d + "missing.exe: cannot read"},
      {"extract '" + d + "plain.exe' '" + d + "out'", d + "plain.exe: no template block found"},
      {"patch '" + d + "short.bin' '" + d + "m.toml'", d + "short.bin: a raw template block must be"},
  };
  // Taken after all the files are written and compared after every run, so a file left by one
  // command shows at that command and not at a later one.
  const std::vector<std::string> files = dir.Files();
  for (const BadRun& c : cases) {
    // Names the command in a failure, as all the runs share the same checks.
    SCOPED_TRACE(c.arguments);
    const RunOutput run = RunPack(c.arguments);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(dir.Files(), files);
  }
  // patch was given this file to change; the same list of file names would not show that its bytes
  // were altered, so the content is compared as well.
  EXPECT_TRUE(ReadBytes(dir / "short.bin") == short_block);
}

// Every payload and text of every slot: what fills its room exactly is
// written, at its place and no further; a byte more is refused, naming the
// slot and field, and nothing is written.
TEST(Rooms, EveryPayloadFitsItsSlotAndTheToolRefusesAnythingElse) {
  ScratchDir dir;
  // Pictures and texts are stored as given (counted bytes, no picture).
  const BuildOptions accept{.keep_bytes = true, .accept_no_object = true, .accept_effect_errors = true};
  int fields = 0;
  for (int s = 0; s < kSlotCount; ++s) {
    const SlotSchema& slot = SchemaOf(SlotAt(s));
    for (const SlotField& field : slot.fields) {
      // Only texts and payloads have a room that a file can fill; numbers and arrays are passed
      // over.
      if (field.kind != FieldKind::kText && field.kind != FieldKind::kPayload) continue;
      ++fields;
      const std::string name = std::string(slot.tag) + "." + field.name;
      // A free text needs room for its NUL unless its field may fill the room.
      const uint32_t fits = field.kind == FieldKind::kText && field.needs_nul ? field.room - 1 : field.room;
      // The manifest sets this one field and is used for both sizes; only content.bin changes
      // between the two builds.
      const std::string manifest = "[" + std::string(slot.tag) + "]\n" + field.name + "_file = \"content.bin\"\n";
      WriteText(dir / "m.toml", manifest);
      WriteText(dir / "content.bin", std::string(fits, 'a'));
      // BuildCommand returns its error text, and an empty string means success. A failure ends the
      // whole test, since the block read next would be missing or left over from the field before.
      ASSERT_EQ(BuildCommand(dir / "m.toml", dir / "full.bin", accept), "") << name;
      const std::vector<uint8_t> block = ReadBytes(dir / "full.bin");
      // A field's offset counts from its slot's start, so the slot's own offset in the block is
      // added.
      const uint8_t* at = block.data() + LayoutOf(SlotAt(s)).block_offset + field.offset;
      EXPECT_EQ(std::string(at, at + fits), std::string(fits, 'a')) << name;
      // Past the room lies the next slot's tag (or the block's end), untouched.
      const uint32_t next = LayoutOf(SlotAt(s)).block_offset + field.offset + field.room;
      // This applies just to a field that ends where the next slot begins. After any other field
      // come more bytes of the same slot, which are not checked here.
      if (s + 1 < kSlotCount && next == LayoutOf(SlotAt(s + 1)).block_offset) {
        // The tag is read up to its NUL, so content running even one byte past the room would
        // change the first letter and fail the comparison.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + next)), LayoutOf(SlotAt(s + 1)).tag) << name;
      }

      // One byte too many. For a free text with a room of 20, 19 bytes were written above and 20
      // are refused here, though 20 equals the room, because the NUL has no place left.
      WriteText(dir / "content.bin", std::string(fits + 1, 'a'));
      const std::string error = BuildCommand(dir / "m.toml", dir / "over.bin", accept);
      EXPECT_NE(error.find(name + "_file: "), std::string::npos) << name << ": " << error;
      // The message gives the full room, not the length that fits, also for a text that needs a
      // NUL.
      EXPECT_NE(error.find("room of " + std::to_string(field.room) + " bytes"), std::string::npos) << error;
      // The refused build has an output name of its own, since full.bin is there from the accepted
      // one.
      EXPECT_FALSE(std::filesystem::exists(dir / "over.bin")) << name;
    }
  }
  // Guards the loop itself: a field that changed its kind or dropped out of the schema would
  // otherwise go untested without notice. A new text or payload field has to raise this number.
  EXPECT_EQ(fields, 35);  // 28 payloads and counted texts, 7 free texts
}

}  // namespace
