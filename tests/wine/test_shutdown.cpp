// The end of a run under Wine: the engine releases everything it made, the
// last made first, and nothing is left alive (the capture tool reports each
// kind the engine's end released, with the references still held elsewhere:
// a kind left out shows as references left on the device or on the object
// it was made from, a kind released too early as references left on it);
// and the player's host stops its threads, a hung one after its bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/manifests.h"
#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

// The kinds of the engine's end, in its order.
const std::vector<std::string> kReleaseOrder = {
    "sprites", "effect_strip", "effects", "texture_shaders", "meshes", "background_surfaces",
    "shadow_surface", "textures", "fonts", "input_devices", "device", "layered_windows", "pictures",
    "main_window", "sound", "input", "direct3d"};

struct Released {
  std::vector<std::string> kinds;
  std::map<std::string, int> objects;
  std::map<std::string, unsigned long> left;
};

Released ReleasedOf(const CaptureRun& run) {
  Released released;
  for (const std::string& line : run.ReportAll("released")) {
    std::istringstream in(line);
    std::string kind;
    int objects = 0;
    unsigned long left = 0;
    in >> kind >> objects >> left;
    released.kinds.push_back(kind);
    released.objects[kind] = objects;
    released.left[kind] = left;
  }
  return released;
}

std::string Packed(const TempDir& dir, const fs::path& manifest, const std::string& name) {
  const std::string block = dir.File(name + ".bin");
  int status = 0;
  const std::string output =
      Shell("'" + std::string(std::getenv("MARQUEE_PACK")) + "' build '" + manifest.string() + "' -o '" + block + "'",
            &status);
  EXPECT_EQ(status, 0) << output;
  return block;
}

TEST(Shutdown, EveryObjectIsReleasedLastMadeFirstAndNothingIsLeftAlive) {
  REQUIRE_WINE();
  TempDir dir;
  const fs::path top = MARQUEE_SOURCE_DIR;
  ShowSettings no_screen;
  no_screen.width = no_screen.height = 0;
  const struct Case {
    const char* name;
    std::string program;  // a template for the capture tool, or "scene NAME" of engine-scenes.exe
    std::vector<std::string> script;
    std::string end;
    std::map<std::string, int> objects;   // kinds of which it made this many
    std::map<std::string, int> at_least;  // and at least this many
  } cases[] = {
      // Every layer, the overlay window with its picture, ended by closing
      // the window.
      {"the shipped intro",
       Packed(dir, top / "content/manifest.toml", "content"),
       {"close 100", "stop 2400"},
       "program",
       {{"effect_strip", 1}, {"meshes", 1}, {"background_surfaces", 2}, {"fonts", 1}, {"device", 1},
        {"layered_windows", 1}, {"pictures", 1}, {"main_window", 1}, {"sound", 1}, {"input", 1}, {"direct3d", 1}},
       {{"sprites", 1}, {"effects", 3}, {"textures", 100}}},
      // Shadows, a device lost and reset, and the end after the last frame.
      {"the heavy example",
       Packed(dir, top / "examples/heavy/manifest.toml", "heavy"),
       {"lose 100 3", "stop 150"},
       "frames",
       {{"effect_strip", 1}, {"shadow_surface", 1}, {"meshes", 1}, {"device", 1}, {"direct3d", 1}},
       {{"effects", 3}}},
      // Ended before the engine started: nothing to release.
      {"no screen", BuildTemplate(dir, SettingsManifest(no_screen), "no-screen"), {}, "program",
       {{"effect_strip", 0}, {"device", 0}, {"main_window", 0}, {"sound", 0}, {"input", 0}, {"direct3d", 0}}, {}},
      // The real keyboard and mouse.
      {"input devices", "scene input_poll_failure", {"stop 2"}, "frames", {{"input_devices", 2}, {"input", 1}}, {}},
  };
  for (const Case& c : cases) {
    const CaptureRun run = c.program.rfind("scene ", 0) == 0 ? RunScene(dir, c.program.substr(6), c.script)
                                                              : RunCapture(dir, c.program, c.script, c.name);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.Report("end"), c.end) << c.name;
    Released released = ReleasedOf(run);
    EXPECT_EQ(released.kinds, kReleaseOrder) << c.name;
    for (const auto& [kind, left] : released.left) EXPECT_EQ(left, 0u) << c.name << ": " << kind << " left alive";
    for (const auto& [kind, objects] : c.objects) EXPECT_EQ(released.objects[kind], objects) << c.name << ": " << kind;
    for (const auto& [kind, objects] : c.at_least) EXPECT_GE(released.objects[kind], objects) << c.name << ": " << kind;
  }
}

TEST(HostThreads, StopWhileTheFollowerWaitsForTheMainThreadAndAHungOneIsGivenUp) {
  REQUIRE_WINE();
  int status = -1;
  const std::string output = RunWindowsProgram("host-threads.exe", "", &status);
  EXPECT_EQ(status, 0) << "the process ends although a thread hangs\n" << output;
  std::map<std::string, std::string> checks;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string check, value;
    if (words >> check >> value) checks[check] = value;
  }
  for (const char* check : {"follower_started", "follower_stopped", "follower_still", "feeder_started",
                            "feeder_stopped", "feeder_still", "hanging_follower_started"})
    EXPECT_EQ(checks[check], "1") << check << "\n" << output;
  EXPECT_EQ(checks["hanging_follower_stopped"], "0") << output;
  EXPECT_EQ(checks["second_follower_started"], "0") << "beside the hung one\n" << output;
}

}  // namespace
