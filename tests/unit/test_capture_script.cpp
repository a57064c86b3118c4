// The capture tool's script.
#include <gtest/gtest.h>

#include "tools/capture/capture_script.h"

namespace {

using FrameRanges = std::vector<std::pair<int, int>>;

// One script takes in the syntax as well as the commands: a # starts a comment, on a line of its
// own or after a command, blank lines are skipped, and key names are read in either case (ESC,
// f12).
TEST(CaptureScript, ReadsEveryCommand) {
  CaptureScript script;
  std::string error;
  ASSERT_TRUE(ParseScriptText("fps 50\n"
                              "answer yes   # full screen\n"
                              "capture 1,10-11 12\n"
                              "key 5 down ESC\n"
                              "tap 7 f12\n"
                              "mouse 8 up 1\n"
                              "pointer 9 -3 40\n"
                              "click 10\nclose 11\nfocus 12 off\n"
                              "\n# the end\nstop 20\n",
                              script, error))
      << error;
  EXPECT_EQ(script.fps, 50);
  EXPECT_TRUE(script.answer_yes);
  // Commas and spaces both separate frames. 10-11 and 12 touch, so they are kept as the one range
  // 10 to 12.
  EXPECT_EQ(script.capture_frames.ranges, (FrameRanges{{1, 1}, {10, 12}}));
  EXPECT_EQ(LastFrame(script), 20);
  // Seven commands make eight events, because tap adds two, a press and a release. The size is
  // asserted before the indexing below, so that a short list ends the test instead of being read
  // past its end.
  ASSERT_EQ(script.events.size(), 8u);
  EXPECT_EQ(script.events[0].kind, ScriptEventKind::KeyDown);
  // For a key event, a holds the keyboard scan code: 1 is ESC, and 88 (0x58) below is F12.
  EXPECT_EQ(script.events[0].a, 1);
  EXPECT_EQ(script.events[1].frame, 7);
  EXPECT_EQ(script.events[1].a, 88);
  EXPECT_EQ(script.events[2].kind, ScriptEventKind::KeyUp);
  // A tap at frame 7 lets the key go one frame later, at 8.
  EXPECT_EQ(script.events[2].frame, 8);
  EXPECT_EQ(script.events[3].kind, ScriptEventKind::MouseUp);
  EXPECT_EQ(script.events[4].a, -3);
  EXPECT_EQ(script.events[4].b, 40);
  EXPECT_EQ(script.events[7].kind, ScriptEventKind::Focus);
  EXPECT_EQ(script.events[7].a, 0);
}

TEST(CaptureScript, ReadsDeviceLossesAndCallFaults) {
  CaptureScript script;
  std::string error;
  ASSERT_TRUE(ParseScriptText("lose 5\nlose 20 3\nfail CreateDevice\nfail Acquire 2\ncount Direct3DCreate9\n",
                              script, error))
      << error;
  // The frames lie on both sides of each loss. "lose 5" has no count and takes one frame, so 6 is
  // free again; "lose 20 3" takes 20, 21 and 22, and 23 is free.
  const bool lost[] = {DeviceLostIn(script, 4), DeviceLostIn(script, 5), DeviceLostIn(script, 6),
                       DeviceLostIn(script, 19), DeviceLostIn(script, 20), DeviceLostIn(script, 22),
                       DeviceLostIn(script, 23)};
  const bool expected[] = {false, true, false, false, true, true, false};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(lost[i], expected[i]) << i;
  // -1 marks a call named without a count. It can't be mistaken for a written count, as those are
  // refused below 1.
  EXPECT_EQ(script.failing_calls.at("CreateDevice"), -1);
  EXPECT_EQ(script.failing_calls.at("Acquire"), 2);
  EXPECT_EQ(script.counted_calls, (std::set<std::string>{"Direct3DCreate9"}));
}

TEST(CaptureScript, ReadsMemorySamplesStepTimingAndUnbatchedSprites) {
  CaptureScript script;
  std::string error;
  EXPECT_FALSE(script.unbatched);
  ASSERT_TRUE(ParseScriptText("memory 1, 10-12\nmemory every 3600\nsteps 100 200\nunbatched\n", script, error))
      << error;
  EXPECT_TRUE(script.unbatched);
  EXPECT_EQ(script.memory_frames.ranges, (FrameRanges{{1, 1}, {10, 12}}));
  // A frame is sampled if it is listed or if it is a multiple of the period: 1 and 11 come from
  // the list, 3600 and 7200 from "every 3600". The second memory command adds to the first and
  // doesn't replace it.
  const int frames[] = {1, 2, 11, 3599, 3600, 7200, 7201};
  const bool sampled[] = {true, false, true, false, true, true, false};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(MemorySampledAt(script, frames[i]), sampled[i]) << frames[i];
  EXPECT_EQ(script.steps_first, 100);
  EXPECT_EQ(script.steps_last, 200);
  EXPECT_EQ(LastFrame(script), 0) << "neither command ends the run";
}

TEST(CaptureScript, ComposeTakesAnOptionalDesktopColour) {
  struct Case {
    const char* line;
    uint32_t colour;
  };
  // Without a colour the desktop is black. The hex digits may mix upper and lower case.
  for (const Case c : {Case{"compose", 0x000000}, Case{"compose 3a6EA5", 0x3A6EA5}}) {
    CaptureScript script;
    std::string error;
    EXPECT_FALSE(script.compose);
    ASSERT_TRUE(ParseScriptLine(c.line, script, error)) << c.line << ": " << error;
    EXPECT_TRUE(script.compose) << c.line;
    EXPECT_EQ(script.desktop_colour, c.colour) << c.line;
  }
}

TEST(CaptureScript, LastFrameIsTheStopOrTheLastCapture) {
  CaptureScript script;
  EXPECT_EQ(LastFrame(script), 0);
  script.capture_frames.Add(3, 3);
  script.capture_frames.Add(90, 90);
  EXPECT_EQ(LastFrame(script), 90);
  // An explicit stop wins even when it comes before the last capture: 40 cuts off the capture at
  // 90.
  script.stop_frame = 40;
  EXPECT_EQ(LastFrame(script), 40);
}

// A range costs one entry however long it is, ranges that touch or
// overlap merge, and frames past the bound are refused (a range to INT_MAX
// once grew the tool to 2 GB and never ended).
TEST(CaptureScript, KeepsFramesAsRangesUpToTheBound) {
  CaptureScript script;
  std::string error;
  ASSERT_TRUE(ParseScriptText("capture 20 5-9 1-3 4\ncapture 1-10000000\nmemory 7 8-9 30-40 35\n", script, error))
      << error;
  EXPECT_EQ(script.capture_frames.ranges, (FrameRanges{{1, 10000000}}));
  EXPECT_TRUE(script.capture_frames.Contains(10000000));
  EXPECT_FALSE(script.capture_frames.Contains(10000001));
  EXPECT_EQ(LastFrame(script), 10000000);
  EXPECT_EQ(script.memory_frames.ranges, (FrameRanges{{7, 9}, {30, 40}}));
  const int frames[] = {6, 7, 9, 10, 29, 30, 40, 41};
  const bool sampled[] = {false, true, true, false, false, true, true, false};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(script.memory_frames.Contains(frames[i]), sampled[i]) << frames[i];

  // Some of these numbers don't fit in 32 bits, and must be refused rather than wrapped:
  // 4294967297 is 2^32 + 1 and would turn into the valid frame 1 if it were cut to its low half.
  for (const char* line : {"capture 1-2147483647", "capture 10000001", "stop 2147483648", "capture 1-99999999999",
                           "key 10000001 down ESC", "lose 4294967297"}) {
    CaptureScript refused;
    EXPECT_FALSE(ParseScriptLine(line, refused, error)) << line;
    EXPECT_NE(error.find("frame must be a number from 1 to 10000000, not '"), std::string::npos) << line << " -> " << error;
    // The start of a refused range is good by itself, yet nothing of the range may be kept.
    EXPECT_TRUE(refused.capture_frames.empty()) << line;
  }
}

TEST(CaptureScript, RefusesWhatItCannotRead) {
  struct Case {
    const char* line;
    const char* message;
  };
  // An argument that is left out gets the same message as a bad one: "steps 10" lacks its second
  // frame and is told what a frame must be. The counts and periods start from 1, so 0 is refused
  // for them too.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"key 0 down ESC", "frame must be a number from 1 to 10000000"},
      {"key 3 sideways ESC", "expected down or up"},
      {"key 3 down NOKEY", "unknown key 'NOKEY'"},
      {"key 3 down 300", "unknown key '300'"},
      {"capture 9-4", "runs backwards"},
      {"capture", "at least one frame"},
      {"mouse 2 down 4", "mouse button must be 0 to 3"},
      {"answer maybe", "answer must be yes or no"},
      {"fps 0", "fps must be"},
      {"focus 2 sideways", "focus must be on or off"},
      {"lose 4 0", "lose needs a frame count from 1 on"},
      {"fail", "fail needs the name of a call"},
      {"fail Present x", "fail needs a call count from 1 on"},
      {"count", "count needs the name of a call"},
      {"compose white", "six hex digits"},
      {"compose 12345", "six hex digits"},
      {"memory", "memory needs at least one frame"},
      {"memory every", "memory every needs a frame count from 1 on"},
      {"memory every 0", "memory every needs a frame count from 1 on"},
      {"memory 0", "frame must be a number from 1 to 10000000"},
      {"steps 10", "frame must be a number from 1 to 10000000"},
      {"steps 20 10", "steps runs backwards"},
  };
  for (const Case& c : cases) {
    CaptureScript script;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(c.line, script, error)) << c.line;
    // Just a part of each message is compared, so the words around it may change without breaking
    // the test.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " -> " << error;
  }
  CaptureScript script;
  std::string error;
  EXPECT_FALSE(ParseScriptText("fps 60\nbad\n", script, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

}  // namespace
