// `check`: the player's own start-up on an intro, and the table of what
// each layer will show. Each fault of a small table of broken manifests is
// found and named; the shipped intro and every example pass.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/pack/test_files.h"
#include "tests/support/picture_variants.h"
#include "tests/support/pictures.h"
#include "tests/support/test_music.h"
#include "tools/pack/check.h"
#include "tools/pack/commands.h"

namespace fs = std::filesystem;

namespace {

// The source tree itself, taken from a build-time macro, so the tests read the shipped content and
// examples in place, whatever folder they run from.
const fs::path kSource = MARQUEE_SOURCE_DIR;

// The row of `layer` in a table, or "".
std::string RowOf(const std::string& table, const std::string& layer) {
  // Goes line by line. A last line without a newline is still tested: `end` is then npos, substr
  // runs to the end of the table, and the loop breaks instead of wrapping `at` round to 0.
  for (size_t at = 0; at < table.size();) {
    const size_t end = table.find('\n', at);
    const std::string line = table.substr(at, end - at);
    // rfind with position 0 is a prefix test. The two spaces after the name must match as well, so
    // asking for "raster" finds neither "raster 1" nor "raster effect"; the table has to keep at
    // least two spaces after a layer's name.
    if (line.rfind(layer + "  ", 0) == 0) return line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // An empty row holds none of the fragments that the tests search for, so a missing layer fails
  // the expectation just as a wrong row does.
  return "";
}

// A manifest with a window and the given slots, in a folder that holds the
// shipped intro's pictures and a few broken files.
struct Intro {
  ScratchDir dir;
  // `slots` is appended behind the [ZOMK_ST] table, so it must open with a table header of its
  // own; a bare key at its start would land in ZOMK_ST. Display mode 1 is the window, and 2 is
  // used for the full-screen case.
  explicit Intro(const std::string& slots, int display_mode = 1) {
    // copy_file without an error code throws when a file is missing, so a renamed content file
    // ends the test here rather than as a puzzling row later.
    for (const char* file : {"logo.png", "font1.png", "bob.png", "pager.txt"}) fs::copy_file(kSource / "content" / file, dir / file);
    // 8 signature bytes and 17 of text: the 25 bytes that the fault's row reports. The signature
    // is right, so the file starts as a PNG and fails only after that.
    WriteText(dir / "broken.png", "\x89PNG\r\n\x1a\n and then nothing");
    WriteBytes(dir / "garbage.mod", GarbageModule());
    WriteSolidPng((dir / "strip.png").string(), 4, 16, 0xFF102030);
    // Picks the 16-bit RGBA variant by its file name and stores it as deep.png, the name the
    // manifests use. It is the picture that a build converts, and that stays refused when the
    // bytes are kept.
    for (const PictureVariant& v : PictureVariants(dir.path().string()))
      if (v.file == "png-16-rgba.png") WriteBytes(dir / "deep.png", v.bytes);
    // Three lines, each ended by an LF without a CR, which gives the "3 lines" in the pager fault.
    WriteText(dir / "lf.txt", "ONE\nTWO\nTHREE\n");
    // Just the start of a PNG, 33 bytes without pixel data, so the check has to judge the size
    // from the header. 8192 x 7681 is 62,922,752 pixels, one row of 8192 over the limit of
    // 62,914,560; largest.png below sits exactly on it.
    WriteText(dir / "huge.png", PngHeader(8192, 7681));
    WriteText(dir / "largest.png", PngHeader(8192, 7680));
    WriteText(dir / "m.toml", "[ZOMK_ST]\ndisplay_mode = " + std::to_string(display_mode) +
                                  "\nscreen_width = 640\nscreen_height = 480\ntitle = \"T\"\n" + slots);
  }
  // `keep_bytes`: the manifest's files stored as given, as by another tool.
  CheckReport Check(bool keep_bytes = false) const {
    // The tests want a report on a bad manifest, not an error in place of one, hence
    // `refuse_nothing`.
    const Result<CheckReport> report =
        CheckCommand(dir / "m.toml", CheckOptions{.manifest = {.keep_bytes = keep_bytes, .refuse_nothing = true}});
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function that has a result.
    // After a failure the empty report keeps the caller from reading a value that is not there.
    EXPECT_TRUE(report.ok()) << report.error;
    return report.ok() ? *report.value : CheckReport{};
  }
};

// 10 columns by 6 rows make 60 glyphs, codes 32 to 91. Tests replace parts of this text by
// searching for "font1.png" and "rows = 6", so those spellings must stay.
const char* kFont1 =
    "[ZOMK_F3]\nfont1_picture_file = \"font1.png\"\nfont1_glyph_width = 32\nfont1_glyph_height = 32\n"
    "font1_columns = 10\nfont1_rows = 6\n";

// Added to the raster cases whose own fault lies elsewhere, so that a lack of effect text does not
// add a second fault to their count.
const char* kRasterEffect = "[ZOMK_ND]\nsource = \"float time; technique recolor { pass P { } }\"\n";

// The text goes into a quoted TOML string unescaped, so a quote or backslash in it would need
// escaping by the caller. Both scales are given because a field left out is 0, and a size of 0 is
// a fault of its own.
std::string Scroller(const std::string& text) {
  return "[ZOMK_S1]\ny = 400\nscale_x_percent = 100\nscale_y_percent = 100\nenabled = 1\n"
         "[ZOMK_TX]\ntext1 = \"" + text + "\"\n";
}

// Each case breaks one thing and gives every other field that its layer needs, because the number
// of faults is compared as well as the wording.
TEST(Check, FindsEachFaultAndNamesTheLayerAndWhy) {
  struct Case {
    const char* what;
    std::string slots;
    // The layer's name as the table prints it, such as "picture 2", not the slot's tag.
    const char* layer;
    const char* why;  // a fragment of the row
    int display_mode = 1;
    int faults = 1;  // a fault that others follow from counts them too
    // True for faults that a normal build would mend by converting the file, such as a 16-bit PNG
    // or LF line ends; the bytes must reach the block unchanged for the check to see them.
    bool keep_bytes = false;
  };
  // Numbers behind some rows: 2 font rows of 10 cover codes 32 to 51, so '1' to '3' show while E,
  // H, L and O do not. Key 0.5 is 127.5 of 255, between levels 127 and 128. Three frames of 4
  // pixels need 12, and the strip is 4 wide. The logo is 560 x 110, so at 50 percent it is 280 x
  // 55, and x = 700 puts it past the right edge at 640; without scale_x_percent its width is 0.
  const Case cases[] = {
      {"a picture that does not decode", "[ZOMK_L0]\npicture_file = \"broken.png\"\nalpha = 255\n", "logo",
       "fault  the picture (25 bytes) does not decode"},
      {"a picture of more pixels than the player's loader takes",
       "[ZOMK_L0]\npicture_file = \"huge.png\"\nalpha = 255\n", "logo",
       "fault  the picture (33 bytes) is 8192 x 7681, 62922752 pixels: more than the 62914560 (8192 x 7680) the "
       "player's loader takes"},
      {"... as a font", std::string(kFont1).replace(std::string(kFont1).find("font1.png"), 9, "huge.png") + Scroller("HI"),
       "font 1", "fault  the picture (33 bytes) is 8192 x 7681", 1, 2},
      {"a picture drawn fully transparent", "[ZOMK_G2]\npicture_file = \"logo.png\"\nalpha = 0\n", "picture 2",
       "fault  alpha 0: drawn fully transparent"},
      {"a font cut into fewer glyphs than its text needs",
       std::string(kFont1).replace(std::string(kFont1).find("rows = 6"), 8, "rows = 2") + Scroller("HELLO 123"),
       "scroller 1", "fault  some letters never show: Font1 has no glyph for 'E' 'H' 'L' 'O'"},
      {"a character beyond every font", kFont1 + Scroller("HI {THERE}"), "scroller 1",
       "fault  some letters never show: '{' '}' are beyond every font's codes (32 to 92)"},
      {"a scroller without text", kFont1 + Scroller(""), "scroller 1", "fault  text1 is empty"},
      {"a pager text split into less than a page",
       std::string(kFont1) + "[ZOMK_PG]\nenabled = 1\nlines_per_page = 25\nline_length = 20\npager_text_file = \"pager.txt\"\n",
       "pager", "fault  the text splits into 20 lines, less than one page of 25"},
      {"an effect that does not compile",
       "[ZOMK_SH]\nsource = \"float4 PS() : COLOR { return nothing; }\"\n", "pixel-shader layer",
       "fault  does not compile: ZOMK_SH.source:1:30: unknown name 'nothing'"},
      {"stacking-list entries that match nothing", "[ZOMK_SL]\nelement_id = [99, 1]\n", "stacking list",
       "fault  element_id[0] 99 names no element; element_id[1] 1 (the logo) has no sprite to raise"},
      {"a 3D object of which the player makes none", "[ZOMK_3D]\nenabled = 1\nprimitive = 7\n", "3D object",
       "fault  7 is no shape"},
      {"a module that does not load", "[ZOMK_MU]\nmodule_file = \"garbage.mod\"\n", "music",
       "fault  the module (2000 bytes) does not load: libopenmpt "},
      {"bobs without animation 2", "[ZO_ANMP]\nenabled = 1\nbob_count = 10\n", "bob field",
       "fault  the bobs show animation 2's picture, and animation 2 has none"},
      {"a raster without picture", std::string("[ZOMK_RZ]\nenabled_1 = 1.0\n") + kRasterEffect, "raster 1",
       "fault  ZOMK_R1 holds no picture"},
      {"a raster key no pixel can have",
       std::string("[ZOMK_RZ]\nenabled_2 = 1.0\nkey_r_2 = 0.5\n[ZOMK_R2]\npicture_file = \"strip.png\"\n") + kRasterEffect,
       "raster 2", "fault  key_r_2 0.5 lies between two 8-bit levels"},
      {"rasters without their effect",
       "[ZOMK_RZ]\nenabled_3 = 1.0\n[ZOMK_R3]\npicture_file = \"strip.png\"\n[ZOMK_ND]\nsource = \"\"\n",
       "raster effect", "fault  no text", 1, 2},
      {"an overlay over a full screen",
       "[ZOMK_OV]\noverlay_enabled = 1\noverlay_picture_file = \"logo.png\"\n", "overlay window",
       "fault  the display is a full screen", 2},
      {"a picture the player's loader refuses", "[ZOMK_L0]\npicture_file = \"deep.png\"\nalpha = 255\n", "logo",
       "fault  ZOMK_L0 holds a 16-bit RGBA PNG, which the player's loader refuses (marquee-pack build stores it as an "
       "8-bit RGB or RGBA PNG)", 1, 1, true},
      {"frames past the strip",
       "[ZOMK_AN]\npicture_file = \"strip.png\"\nframe_width = 4\nframe_height = 16\nframe_count = 3\nalpha = 255\n"
       "scale_x_percent = 100\nscale_y_percent = 100\n",
       "animation 1",
       "fault  the picture of 4 x 16 holds 1 frame of 4 x 16; frame_count 3 needs 12 pixels in a row: frames 2 to 3 "
       "show nothing"},
      {"a logo of no size", "[ZOMK_L0]\npicture_file = \"logo.png\"\nalpha = 255\nscale_y_percent = 100\n", "logo",
       "fault  drawn at a size of 0 x 110: a scale (or frame size) of 0"},
      {"a logo wholly off the screen",
       "[ZOMK_L0]\npicture_file = \"logo.png\"\nx = 700\nalpha = 255\nscale_x_percent = 50\nscale_y_percent = 50\n",
       "logo", "fault  at (700, 0), 280 x 55: wholly off the 640 x 480 screen"},
      {"a pager text of LF line ends",
       std::string(kFont1) + "[ZOMK_PG]\nenabled = 1\nlines_per_page = 1\npager_text_file = \"lf.txt\"\n", "pager",
       "fault  the text holds no line (each line ends with a CR); ZOMK_PG: 3 lines end with an LF alone, and the "
       "player ends a line at a CR (marquee-pack build stores CR LF)", 1, 1, true},
  };
  // A new folder and manifest for each case, so nothing is left over from the one before.
  for (const Case& c : cases) {
    Intro intro(c.slots, c.display_mode);
    const CheckReport report = intro.Check(c.keep_bytes);
    EXPECT_FALSE(report.passes) << c.what << "\n" << report.text;
    // Looks only in the named layer's row, so the same words against another layer do not count.
    EXPECT_NE(RowOf(report.text, c.layer).find(c.why), std::string::npos) << c.what << "\n" << report.text;
    // The newline searched for in front of the count pins it to the start of a line: "2 layers"
    // cannot match inside "12 layers". It also catches faults reported on layers that the case did
    // not mean to break.
    const std::string count = c.faults == 1 ? "1 layer" : std::to_string(c.faults) + " layers";
    EXPECT_NE(report.text.find("\n" + count + " switched on will not appear as given"), std::string::npos)
        << c.what << "\n" << report.text;
  }
}

// Runs the command itself rather than CheckCommand, because the exit status and the printed
// listing are what is tested.
TEST(Check, ShowsTheListingOfAnEffectThatDoesNotCompileAndEndsWithStatusOne) {
  Intro intro("[ZOMK_VS]\nsource = \"\"\"\nfloat time;\nfloat4 PS() : COLOR { return time + ; }\n\"\"\"\n");
  const RunOutput run = RunPack("check " + (intro.dir / "m.toml").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("ZOMK_VS.source:2:37: error: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("float4 PS() : COLOR { return time + ; }\n"), std::string::npos) << run.output;
}

TEST(Check, AScreenOfNoSizeEndsThePlayerAtOnce) {
  Intro intro("");
  // Replaces the manifest that the constructor wrote, whose [ZOMK_ST] would give the 640 x 480
  // screen. With no such table both sizes stay 0.
  WriteText(intro.dir / "m.toml", "[ZOMK_L0]\npicture_file = \"logo.png\"\n");
  const CheckReport report = intro.Check();
  EXPECT_FALSE(report.passes);
  EXPECT_NE(RowOf(report.text, "display").find("fault  screen_width 0 and screen_height 0: the player ends at once"),
            std::string::npos)
      << report.text;
}

// Warnings leave `passes` true: the layers here do show, though not all that they hold.
TEST(Check, ReportsWhatShowsAndWarnsOfTextThatNeverShows) {
  Intro intro(std::string(kFont1) +
              "[ZOMK_PG]\nenabled = 1\nlines_per_page = 6\nline_length = 20\npager_text_file = \"pager.txt\"\n"
              "[ZOMK_SH]\nsource = \"float4 PS() : COLOR { return 1; }\"\n");
  const CheckReport report = intro.Check();
  EXPECT_TRUE(report.passes) << report.text;
  // 20 lines at 6 to a page give 3 full pages, 18 lines; the 2 left over are the subject of the
  // warning below.
  EXPECT_NE(RowOf(report.text, "pager").find("on     the text splits into 20 lines: 3 pages of 6 in Font1"),
            std::string::npos)
      << report.text;
  EXPECT_NE(report.text.find("warning: ZOMK_PG: the last 2 lines never show: they do not fill a page of 6"),
            std::string::npos)
      << report.text;
  EXPECT_NE(report.text.find("warning: ZOMK_SH.source: the effect has no technique \"PostProcess\""),
            std::string::npos)
      << report.text;
  // The fonts' codes run from 32 to 92, which is 61 glyphs; 10 x 6 cells leave out the last.
  EXPECT_NE(RowOf(report.text, "font 1").find("on     60 of 61 glyphs (codes 32 to 91)"), std::string::npos)
      << report.text;
}

// What shows, but otherwise than the author may think, with the numbers.
TEST(Check, WarnsOfSpritesUnderTheBorderAndMoreBobsThanTheFieldGives) {
  // Thickness 16 on the left covers x from 0 to 16. Picture 1, 4 wide at x = 10, ends at 14 and so
  // lies wholly beneath it.
  const std::string border =
      "[ZOMK_BO]\npicture_file = \"strip.png\"\ntile_step = 4\nthickness = 16\nedge_top = 1\nedge_left = 1\n"
      "scale_x_percent = 100\nscale_y_percent = 100\n";
  struct Case {
    std::string slots;
    const char* warning;
  };
  // The second case asks for one bob over the limit of 100000. It sets up animation 2 because the
  // bobs take their picture from there.
  const Case cases[] = {
      {border + "[ZOMK_G1]\npicture_file = \"strip.png\"\nx = 10\ny = 100\nalpha = 255\nscale_x_percent = 100\n"
                "scale_y_percent = 100\n",
       "warning: picture 1 at (10, 100), 4 x 16 lies under the border's left edge (thickness 16)"},
      {"[ZOANIM2]\npicture_file = \"strip.png\"\nframe_width = 4\nframe_height = 16\nframe_count = 1\nalpha = 255\n"
       "[ZO_ANMP]\nenabled = 1\nbob_count = 100001\n",
       "warning: bob_count 100001: the bob field gives 100000 bobs at most"},
  };
  for (const Case& c : cases) {
    Intro intro(c.slots);
    const CheckReport report = intro.Check();
    EXPECT_NE(report.text.find(c.warning), std::string::npos) << report.text;
  }
}

// The same table as JSON, with what the build stored otherwise than given.
TEST(Check, PrintsTheTableAsJsonWithTheBuildsNotes) {
  // The build converts deep.png here, unlike the case above that keeps its bytes, so the logo is
  // on and the conversion becomes a note. The one fault is element_id 99, which names no element,
  // and it alone makes the exit status 1.
  Intro intro("[ZOMK_L0]\npicture_file = \"deep.png\"\nalpha = 255\nscale_x_percent = 100\nscale_y_percent = 100\n"
              "[ZOMK_SL]\nelement_id = [99]\n");
  const RunOutput run = RunPack("check --json " + (intro.dir / "m.toml").string());
  EXPECT_EQ(run.status, 1) << run.output;
  // With exceptions off, bad JSON gives a discarded value; the ASSERT then stops the test and
  // shows the raw output.
  const nlohmann::json table = nlohmann::json::parse(run.output, nullptr, false);
  ASSERT_FALSE(table.is_discarded()) << run.output;
  EXPECT_EQ(table["passes"], false);
  EXPECT_EQ(table["faults"], 1);
  // The pre-roll and the fade from black: 1.5 s and 255 frames.
  EXPECT_NEAR(table["lit_seconds"].get<double>(), 1.5 + 255.0 / 60, 1e-9);
  // Remembers that the row was met. Without it, a table lacking the logo would skip the checks in
  // the loop and pass.
  bool logo = false;
  for (const nlohmann::json& row : table["layers"])
    if (row["layer"] == "logo") {
      logo = true;
      EXPECT_EQ(row["state"], "on");
      EXPECT_EQ(row["slots"], "ZOMK_L0");
    }
  EXPECT_TRUE(logo) << run.output;
  ASSERT_EQ(table["notes"].size(), 1u) << run.output;
  // A prefix test: the rest of the note may change freely, but the field, the file, the kind and
  // the size of the picture may not.
  EXPECT_EQ(table["notes"][0].get<std::string>().rfind("ZOMK_L0.picture_file (deep.png): a 16-bit RGBA PNG (37 x 23)", 0), 0u);
  // As text, the note follows the table.
  EXPECT_NE(RunPack("check " + (intro.dir / "m.toml").string()).output.find("\nnote: ZOMK_L0.picture_file (deep.png): "),
            std::string::npos);
}

// --only and --without write a block with the other layers switched off,
// as the check sees it.
TEST(Check, OnlyAndWithoutSwitchTheOtherLayersOff) {
  ScratchDir dir;
  const fs::path shipped = kSource / "content" / "manifest.toml";
  // Reads the state column of a layer's row. The spaces on both sides keep "on" from matching
  // inside a word, and substr takes them off again: "  off  " has 7 characters, of which the 3
  // from position 2 are returned.
  const auto state = [](const std::string& table, const std::string& layer) {
    const std::string row = RowOf(table, layer);
    for (const char* s : {"  on  ", "  off  ", "  fault  "})
      if (row.find(s) != std::string::npos) return std::string(s).substr(2, std::string(s).size() - 4);
    // Equal to no state, so a row that is missing fails the comparison.
    return std::string("?");
  };
  // BuildCommand returns its error message, and "" when the block was written.
  ASSERT_EQ(BuildCommand(shipped, dir / "only.bin", BuildOptions{.only = {"pager", "scroller1"}}), "");
  const std::string only = CheckCommand(dir / "only.bin").value->text;
  // Music is not in the `only` list and yet stays on: that option switches off what is seen, not
  // the tune.
  for (const char* layer : {"pager", "scroller 1", "music"}) EXPECT_EQ(state(only, layer), "on") << layer << "\n" << only;
  for (const char* layer : {"logo", "scroller 2", "background", "border", "3D object", "bob field", "animation 1",
                            "pixel-shader layer", "raster 1", "overlay window", "sign"})
    EXPECT_EQ(state(only, layer), "off") << layer << "\n" << only;

  ASSERT_EQ(BuildCommand(shipped, dir / "without.bin", BuildOptions{.without = {"object3d", "music", "animation2"}}), "");
  const std::string without = CheckCommand(dir / "without.bin").value->text;
  for (const char* layer : {"3D object", "music"}) EXPECT_EQ(state(without, layer), "off") << layer << "\n" << without;
  // Animation 2 is moved off the screen: the bobs keep its picture.
  for (const char* layer : {"logo", "pager", "bob field", "animation 2"}) EXPECT_EQ(state(without, layer), "on") << layer;
  EXPECT_NE(RowOf(without, "animation 2").find("only the bobs show it"), std::string::npos) << without;

  // A misspelt layer name is an error that suggests the nearest one, rather than a block with
  // every layer off.
  EXPECT_NE(BuildCommand(shipped, dir / "bad.bin", BuildOptions{.only = {"scroler1"}}).find(
                "no layer \"scroler1\" (did you mean scroller1?)"),
            std::string::npos);
}

// The rule's edge: one row of pixels less than the fault above is on.
TEST(Check, ThePictureOfTheMostPixelsTheLoaderTakesIsOn) {
  // Alpha and both scales are set so that the pixel count is the only thing that could fault the
  // logo. The file is still just a header, so "on" here rests on the size it states.
  Intro intro("[ZOMK_L0]\npicture_file = \"largest.png\"\nalpha = 255\nscale_x_percent = 100\nscale_y_percent = 100\n");
  const CheckReport report = intro.Check();
  EXPECT_TRUE(report.passes) << report.text;
  EXPECT_NE(RowOf(report.text, "logo").find("on     8192 x 7680 at (0, 0)"), std::string::npos) << report.text;
}

TEST(Check, PassesTheShippedIntroAndEveryExampleFromAManifestOrAnExecutable) {
  std::vector<fs::path> manifests = {kSource / "content" / "manifest.toml"};
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "examples"))
    if (fs::exists(entry.path() / "manifest.toml")) manifests.push_back(entry.path() / "manifest.toml");
  // The shipped manifest and at least 7 examples. This guards the loop below, which would pass
  // over an empty or moved folder without checking anything.
  EXPECT_GE(manifests.size(), 8u);
  for (const fs::path& manifest : manifests) {
    // Goes through the command line, so the exit status is tested along with the table.
    const RunOutput run = RunPack("check " + manifest.string());
    EXPECT_EQ(run.status, 0) << manifest << "\n" << run.output;
    EXPECT_NE(run.output.find("every layer that is switched on will appear"), std::string::npos) << run.output;
  }
  // The same table from the block in a file.
  ScratchDir dir;
  ASSERT_EQ(BuildCommand(kSource / "content" / "manifest.toml", dir / "intro.bin"), "");
  const RunOutput from_manifest = RunPack("check " + (kSource / "content" / "manifest.toml").string());
  const RunOutput from_block = RunPack("check " + (dir / "intro.bin").string());
  EXPECT_EQ(from_block.status, 0);
  // Compares the whole output, so a line printed for just one of the two inputs fails as well as a
  // differing row.
  EXPECT_EQ(from_block.output, from_manifest.output);
  EXPECT_NE(RowOf(from_block.output, "3D object").find("on     a 3DS model of 768 triangles"), std::string::npos)
      << from_block.output;
  // Lit once scroller 2 has come in at 8 s after the 1.5 s pre-roll.
  EXPECT_NE(from_block.output.find("\nthe show is fully lit from 9.50 s\n"), std::string::npos) << from_block.output;
  // The triangles, bytes, title and lengths are those of the shipped content; a new model or
  // module needs new figures here. The libopenmpt version is matched only up to "0.6", which
  // leaves its later digits open.
  const std::string music = RowOf(from_block.output, "music");
  EXPECT_NE(music.find("on     a ProTracker MOD (M.K.) of 20386 bytes, \"marquee theme\", 53.759 s long, played by libopenmpt 0.6"),
            std::string::npos)
      << music;
}

}  // namespace
