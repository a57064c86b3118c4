// A run started at a moment of the show (`from`): the frames before it are
// worked without being drawn or presented, and the frames from it on are
// the same pictures as those of a run from the start: the shipped intro at
// 9 s, when every layer has come in (its animations, bobs, pager letters,
// scrollers, the turning cog through its effect, the shader layer and the
// rasters all carry state from frame to frame). The two frames after the
// moment are compared too, so that what steps each frame steps alike. A
// run started in standby (the live edit's next run: the tool and the
// system's objects ready, the moment given later) shows the same pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/wine/harness.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FromMoment, TheFramesFromTheMomentAreThePicturesOfARunFromTheStart) {
  REQUIRE_WINE();
  TempDir dir;
  // Frame 541 is made at 9 s.
  const CaptureRun whole = RunCapture(dir, Win32Dir() + "/marquee.exe", {"capture 541-543"}, "whole");
  const CaptureRun from = RunCapture(dir, Win32Dir() + "/marquee.exe", {"from 9", "capture 541-543"}, "from");
  // The standby run is told its moment 3 s after it started.
  const std::string go = dir.File("go");
  std::thread teller([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    WriteTextFile(go + ".new", "from 9\n");
    std::rename((go + ".new").c_str(), go.c_str());
  });
  const CaptureRun standby =
      RunCapture(dir, Win32Dir() + "/marquee.exe", {"capture 541-543"}, "standby", "--standby '" + go + "'");
  teller.join();
  ASSERT_EQ(whole.Report("frames"), "543");
  ASSERT_EQ(from.Report("frames"), "543");
  ASSERT_EQ(standby.Report("frames"), "543");
  EXPECT_EQ(from.Report("failed_calls"), "0");
  EXPECT_EQ(standby.Report("failed_calls"), "0");
  EXPECT_GE(std::atof(standby.Report("first_frame_ms").c_str()), 3000.0) << "the standby run did not wait";
  for (int frame = 541; frame <= 543; ++frame) {
    const std::string a = Bytes(whole.FramePath(frame)), b = Bytes(from.FramePath(frame)),
                      c = Bytes(standby.FramePath(frame));
    ASSERT_FALSE(a.empty()) << frame;
    EXPECT_TRUE(a == b) << "frame " << frame << " differs from the run from the start";
    EXPECT_TRUE(a == c) << "frame " << frame << " of the standby run differs from the run from the start";
  }
  // The show at that moment is lit: the layers are there.
  const Image picture = from.Frame(541);
  int lit = 0;
  for (int y = 0; y < picture.height; y += 8)
    for (int x = 0; x < picture.width; x += 8) lit += picture.At(x, y) != 0;
  EXPECT_GT(lit, picture.width * picture.height / 64 / 2);
}

TEST(FromMoment, FramesBeforeTheMomentCannotBeCaptured) {
  REQUIRE_WINE();
  int status = -1;
  const std::string output =
      RunWindowsProgram("marquee-capture.exe", "--from 2 --capture 100 --out 'Z:\\tmp'", &status);
  EXPECT_EQ(status, 2) << output;
  EXPECT_NE(output.find("frame 100 is captured, but the run shows frames from 121 on"), std::string::npos) << output;
  // A standby whose folder is gone ends; a moment it cannot read is named.
  TempDir dir;
  WriteTextFile(dir.File("go"), "from soon\n");
  for (const auto& [file, said] : {std::pair<std::string, std::string>{dir.File("gone/go"), "is gone"},
                                   {dir.File("go"), "go: line 1: "}}) {
    const std::string standby = RunWindowsProgram("marquee-capture.exe", "--standby '" + file + "'", &status);
    EXPECT_EQ(status, 2) << standby;
    EXPECT_NE(standby.find(said), std::string::npos) << standby;
  }
  const std::string version = RunWindowsProgram("marquee-capture.exe", "--version", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(version.substr(0, version.find_first_of("\r\n")), std::string("marquee-capture ") + MARQUEE_VERSION);
}

}  // namespace
