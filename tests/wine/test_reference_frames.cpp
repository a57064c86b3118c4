// The shipped intro and every example draw what they drew when the frames
// of tests/wine/reference_frames/ were captured: a few frames of each show,
// through the show and into its exit sequence, kept at half size (each
// pixel the mean of a 2 x 2 block) to keep the fixtures small, and
// compared within the tolerance below.
//
// MARQUEE_WRITE_REFERENCE_FRAMES=1 writes the fixtures anew from this
// build instead of comparing (only for a change meant to alter what the
// shows draw; say why in its commit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pictures.h"
#include "tests/wine/harness.h"
#include "tests/wine/reference_frames.h"

namespace fs = std::filesystem;

namespace {

struct Show {
  std::string name;
  std::string manifest;           // empty: the shipped intro, as marquee.exe carries it
  std::vector<int> frames;        // the frames kept
  std::vector<std::string> script;
};

// Examples: a frame well into the show, the last before the ESC, and one
// in the exit sequence (an example that ends at once has none). The shipped intro brings its layers in one after another over
// 13 s: at 20 frames a second (the motion is the same, in fewer frames),
// three frames across it and one after its ESC.
std::vector<Show> Shows() {
  std::vector<Show> shows;
  shows.push_back({"shipped", "", {100, 200, 280, 295}, {"fps 20", "key 281 down ESC", "stop 295"}});
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(MARQUEE_SOURCE_DIR) / "examples"))
    if (fs::exists(entry.path() / "manifest.toml")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    shows.push_back({name, (fs::path(MARQUEE_SOURCE_DIR) / "examples" / name / "manifest.toml").string(),
                     {420, 430}, {"key 421 down ESC", "stop 430"}});
  return shows;
}

fs::path FixturePath(const std::string& show, int frame) {
  char name[96];
  std::snprintf(name, sizeof name, "%s-%05d.png", show.c_str(), frame);
  return fs::path(MARQUEE_SOURCE_DIR) / "tests/wine/reference_frames" / name;
}

void PrintTo(const Show& show, std::ostream* out) { *out << show.name; }

class ReferenceFrames : public testing::TestWithParam<Show> {};

TEST_P(ReferenceFrames, MatchTheFramesCapturedBefore) {
  REQUIRE_WINE();
  const Show& show = GetParam();
  TempDir dir;
  std::string block = Win32Dir() + "/marquee.exe";
  if (!show.manifest.empty()) {
    block = dir.File(show.name + ".bin");
    int status = 0;
    const std::string output = Shell("'" + std::string(std::getenv("MARQUEE_PACK")) + "' build '" + show.manifest +
                                         "' -o '" + block + "'",
                                     &status);
    ASSERT_EQ(status, 0) << output;
  }
  std::string capture = "capture";
  for (int frame : show.frames) capture += " " + std::to_string(frame);
  std::vector<std::string> script = show.script;
  script.insert(script.begin(), capture);
  const CaptureRun run = RunCapture(dir, block, script, show.name);
  ASSERT_EQ(run.Report("exit_code"), "0");

  for (int frame : show.frames) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const Image captured = run.Frame(frame);
    const fs::path fixture = FixturePath(show.name, frame);
    if (captured.empty()) {  // the show ended before it
      EXPECT_FALSE(fs::exists(fixture)) << "the show ended before this frame";
      continue;
    }
    ExpectLikeReference(HalfSize(captured), fixture.string());
  }
}

INSTANTIATE_TEST_SUITE_P(Every, ReferenceFrames, testing::ValuesIn(Shows()),
                         [](const testing::TestParamInfo<Show>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
