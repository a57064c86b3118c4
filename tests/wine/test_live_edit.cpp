// Live edit (tools/watch.sh, which tools/play.sh MANIFEST runs): the
// author's intro plays, and plays again when the manifest or a file it
// names changes, from the moment the show had reached; a manifest that does
// not build, or an intro that ends before its first frame, leaves the last
// intro playing (and playing on: the moment goes on); stopping the watch
// ends the player.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

bool HasWindowNamed(const std::string& display, const std::string& name) {
  for (const WindowInfo& window : TopLevelWindows(display))
    if (window.name == name) return true;
  return false;
}

// Whether the window is gone within a few seconds (the last run ends once
// the next one's first frame is there, a moment after its window shows).
bool WindowGoes(const std::string& display, const std::string& name) {
  for (int waited = 0; waited < 30; ++waited) {
    if (!HasWindowNamed(display, name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The moment each run of the log started at ("watch: playing M from 2.25 s").
std::vector<double> RunMoments(const std::string& log) {
  std::vector<double> moments;
  const std::regex playing("watch: playing \\S+ from ([0-9.]+) s");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), playing); it != std::sregex_iterator(); ++it)
    moments.push_back(std::atof((*it)[1].str().c_str()));
  return moments;
}

TEST(LiveEdit, TheIntroPlaysAgainWhenItsManifestOrAFileItNamesChanges) {
  REQUIRE_WINE();
  TempDir dir;
  fs::copy_file(std::string(MARQUEE_SOURCE_DIR) + "/content/logo.png", dir.File("logo.png"));
  WriteTextFile(dir.File("title.txt"), "Live One");
  const std::string slots =
      "[ZOMK_L0]\npicture_file = \"logo.png\"\nalpha = 255\nscale_x_percent = 50\nscale_y_percent = 50\n";
  const auto manifest = [&](const std::string& title) {
    return "[ZOMK_ST]\ndisplay_mode = 1\nscreen_width = 320\nscreen_height = 240\n" + title + "\n" + slots;
  };
  WriteTextFile(dir.File("m.toml"), manifest("title_file = \"title.txt\""));

  const std::string display = TestScreen(), log = dir.File("watch.log");
  const pid_t watch = fork();
  if (watch == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("WINEPREFIX", WinePrefix().c_str(), 1);
    setenv("HOME", WineHome().c_str(), 1);
    freopen(log.c_str(), "w", stdout);
    dup2(fileno(stdout), 2);
    const std::string script = std::string(MARQUEE_SOURCE_DIR) + "/tools/watch.sh";
    execl("/bin/bash", "bash", script.c_str(), dir.File("m.toml").c_str(), nullptr);
    _exit(127);
  }
  const auto stop = [&] {
    kill(watch, SIGTERM);
    waitpid(watch, nullptr, 0);
  };

  // The log's text once `said` stands in it after `from` (or after 30 s).
  const auto wait_log = [&](const std::string& said, const std::string& from) {
    std::string text;
    for (int waited = 0; waited < 300; ++waited) {
      text = Shell("cat '" + log + "'");
      const size_t after = from.empty() ? 0 : text.find(from);
      if (after != std::string::npos && text.find(said, after) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return text;
  };
  EXPECT_FALSE(WaitWindowNamed(display, "Live One", 60).id.empty()) << Shell("cat '" + log + "'");
  // The show plays on for a while from its first frame (the window is there
  // before it; on a loaded machine well before); a file the manifest names
  // changes: the title comes from it, and the show goes on from where it
  // was.
  wait_log("watch: playing", "");
  std::this_thread::sleep_for(std::chrono::seconds(4));
  WriteTextFile(dir.File("title.txt"), "Live Two");
  EXPECT_FALSE(WaitWindowNamed(display, "Live Two", 60).id.empty()) << Shell("cat '" + log + "'");
  EXPECT_TRUE(WindowGoes(display, "Live One"));
  const std::string first = wait_log("watch: playing", "watch: a file changed");
  const size_t second_run = first.find("from ", first.find("watch: playing", first.find("watch: a file changed")));
  ASSERT_NE(second_run, std::string::npos) << first;
  EXPECT_GE(std::atof(first.c_str() + second_run + 5), 2.0) << "the second run does not go on from the moment:\n" << first;
  // A manifest that does not build: the last intro plays on.
  WriteTextFile(dir.File("m.toml"), manifest("title = \"Live Three\"") + "broken = [\n");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(HasWindowNamed(display, "Live Two"));
  // One that builds but ends at once (a screen of 0 x 0): the last intro
  // plays on, not frozen as it is while a new one starts.
  WriteTextFile(dir.File("m.toml"), "[ZOMK_ST]\ndisplay_mode = 1\nscreen_width = 0\nscreen_height = 0\n");
  wait_log("watch: the intro ended before its first frame; the last intro plays on", "");
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_TRUE(HasWindowNamed(display, "Live Two"));
  // Mended, it plays, from a moment over 8 s after the second run's start
  // had the last intro played on (3.5 s had it stayed frozen).
  WriteTextFile(dir.File("m.toml"), manifest("title = \"Live Three\""));
  EXPECT_FALSE(WaitWindowNamed(display, "Live Three", 60).id.empty()) << Shell("cat '" + log + "'");
  EXPECT_TRUE(WindowGoes(display, "Live Two"));
  const std::vector<double> moments = RunMoments(wait_log("watch: playing", "ended before its first frame"));
  ASSERT_EQ(moments.size(), 3u) << Shell("cat '" + log + "'");
  EXPECT_GE(moments[2], moments[1] + 6.0) << "the last intro did not play on:\n" << Shell("cat '" + log + "'");

  stop();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(HasWindowNamed(display, "Live Three")) << "the player outlived the watch";
  const std::string said = Shell("cat '" + log + "'");
  EXPECT_NE(said.find("watch: not built; the last intro plays on"), std::string::npos) << said;
  EXPECT_NE(said.find("from 0 s, on the screen "), std::string::npos) << said;
  EXPECT_NE(said.find("m.toml:"), std::string::npos) << said;
  EXPECT_NE(said.find("check: display  ZOMK_ST  fault  screen_width 0 and screen_height 0"), std::string::npos) << said;
}

}  // namespace
