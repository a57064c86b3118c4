// A run started at a moment of the show (`from`): the frames before it are
// worked without being drawn or presented, and the frames from it on are
// the same pictures as those of a run from the start: the shipped intro at
// 9 s, when every layer has come in (its animations, bobs, pager letters,
// scrollers, the turning cog through its effect, the shader layer and the
// rasters all carry state from frame to frame). The two frames after the
// moment are compared too, so that what steps each frame steps alike.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
  ASSERT_EQ(whole.Report("frames"), "543");
  ASSERT_EQ(from.Report("frames"), "543");
  EXPECT_EQ(from.Report("failed_calls"), "0");
  for (int frame = 541; frame <= 543; ++frame) {
    const std::string a = Bytes(whole.FramePath(frame)), b = Bytes(from.FramePath(frame));
    ASSERT_FALSE(a.empty()) << frame;
    EXPECT_TRUE(a == b) << "frame " << frame << " differs from the run from the start";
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
  const std::string version = RunWindowsProgram("marquee-capture.exe", "--version", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(version.substr(0, version.find_first_of("\r\n")), std::string("marquee-capture ") + MARQUEE_VERSION);
}

}  // namespace
