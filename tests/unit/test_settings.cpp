// The main and exit settings read from a block the authoring tool built, and
// how the orderly end starts the run-after-exit file.
#include <gtest/gtest.h>

#include "app/main_settings.h"
#include "app/run_after_exit.h"
#include "tests/support/manifests.h"
#include "tests/support/test_block.h"
#include "tests/support/fake_host.h"

namespace {

TEST(MainSettings, EveryFieldIsReadFromItsPlace) {
  // Every field has a value of its own, so a swapped read order shows.
  ShowSettings s;
  // The readers have to hand these numbers on unchanged: on_top stays 6 and drag_window stays 7,
  // so clamping a field or turning it into 0 or 1 fails the test.
  s.display_mode = 2;
  s.width = 1111;
  s.height = 2222;
  s.version_x100 = 333;
  s.intro_mode = 4;
  s.reserved = 55;
  s.on_top = 6;
  s.drag_window = 7;
  s.title = "Nineteen characters";
  s.run_after_exit = "C:\\demos\\next.exe";
  TestBlock block = TestBlock::FromManifest(SettingsManifest(s));
  // The readers take no argument and work on the block in use, so this has to come before them.
  block.Use();
  ReadMainSettings();
  ReadExitSettings();
  const MainSettings& m = main_settings;
  EXPECT_EQ(m.display_mode, 2);
  EXPECT_EQ(m.screen_width, 1111);
  EXPECT_EQ(m.screen_height, 2222);
  EXPECT_EQ(m.version_x100, 333);
  EXPECT_EQ(m.intro_mode, 4);
  EXPECT_EQ(m.reserved, 55);
  EXPECT_EQ(m.on_top, 6);
  EXPECT_EQ(m.drag_window, 7);
  EXPECT_EQ(m.title, "Nineteen characters");
  // The screen size is held twice, in main_settings and in these globals, and reading must fill
  // both.
  EXPECT_EQ(screen_width, 1111);
  EXPECT_EQ(screen_height, 2222);
  EXPECT_EQ(exit_settings.run_after_exit, "C:\\demos\\next.exe");
  EXPECT_EQ(exit_settings.run_after_exit_set, 1);
}

TEST(MainSettings, AnEmptyExitSlotSetsNoFile) {
  TestBlock block = TestBlock::FromManifest(SettingsManifest(ShowSettings{}));
  block.Use();
  ReadExitSettings();
  // exit_settings is global, so a path and a 1 from an earlier read may still be in it: an empty
  // slot has to overwrite both fields, not skip them.
  EXPECT_EQ(exit_settings.run_after_exit, "");
  EXPECT_EQ(exit_settings.run_after_exit_set, 0);
}

TEST(RunAfterExit, StartsAnExistingNonEmptyFileAsAProgramOrWithItsDefaultAction) {
  struct Case {
    const char* name;
    const char* path;
    bool set;
    int64_t size;         // of the file the path names; -1: none
    bool program_starts;
    // The fake host's record: "program" with the command line, or "default_action" with the file
    // and its folder, "(none)" if it has none.
    const char* started;  // what was started; "" for nothing
  };
  const Case cases[] = {
      {"not set", "C:\\a\\next.exe", false, 10, true, ""},
      {"no such file", "C:\\a\\next.exe", true, -1, true, ""},
      {"an empty file", "C:\\a\\next.exe", true, 0, true, ""},
      {"a program", "C:\\a\\next.exe", true, 10, true, "program \"C:\\a\\next.exe\""},
      {"quoted, with arguments", "\"C:\\a\\next.exe\" -fast", true, 10, true, "program \"C:\\a\\next.exe\" -fast"},
      {"not a program: its folder", "C:\\a\\info.txt", true, 10, false, "default_action C:\\a\\info.txt in C:\\a"},
      {"not a program, no folder: none is passed", "info.txt", true, 10, false, "default_action info.txt in (none)"},
  };
  for (const Case& c : cases) {
    ResetFakeHost();
    fake_host.program_starts = c.program_starts;
    const ExitSettings settings{c.path, c.set ? 1 : 0};
    // The size is filed under the bare path: for the quoted case with -fast the key is
    // C:\a\next.exe, without quotes or argument.
    fake_host.file_sizes[RunAfterExitFile(c.path)] = c.size;
    // A missing file is one without an entry, so the -1 stored above is taken out again.
    if (c.size < 0) fake_host.file_sizes.clear();
    StartRunAfterExitFile(settings);
    const std::string started = fake_host.started.empty() ? "" : fake_host.started.back();
    EXPECT_EQ(started, c.started) << c.name;
  }
}

TEST(RunAfterExit, PathRules) {
  // A bare path is quoted whole because of its space; one that already starts with a quote stays
  // as it is, which keeps -q outside the quotes.
  EXPECT_EQ(RunAfterExitCommandLine("C:\\x y\\a.exe"), "\"C:\\x y\\a.exe\"");
  EXPECT_EQ(RunAfterExitCommandLine("\"C:\\a.exe\" -q"), "\"C:\\a.exe\" -q");
  EXPECT_EQ(RunAfterExitFile("\"C:\\x y\\a.exe\" -q"), "C:\\x y\\a.exe");
  // With no closing quote, the rest of the string is the file.
  EXPECT_EQ(RunAfterExitFile("\"C:\\unclosed.exe"), "C:\\unclosed.exe");
  EXPECT_EQ(RunAfterExitFolder("C:\\x y\\a.exe"), "C:\\x y");
  EXPECT_EQ(RunAfterExitFolder("a.exe"), "");
}

}  // namespace
