// The loop head's rules: the speed factor, window dragging and the
// diagnostics toggle. The toggle runs on the engine's own KeyDown and KeyHit
// over a scripted keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/loop_head.h"
#include "app/main_loop_state.h"
#include "engine/host.h"
#include "engine/input.h"
#include "tests/support/fake_host.h"

namespace {

// Each case sets what FakeFrameRate returns here. The counter beside it tells a frame that asked
// for the rate from one that reused an old value.
int frame_rate_value = 0;
int frame_rate_calls = 0;

// Counts every call as well as answering, so a case can require that the rate was not asked for at
// all.
int FakeFrameRate() {
  ++frame_rate_calls;
  return frame_rate_value;
}

// The factor is 60 divided by the measured rate, so 120 fps gives 0.5 and 30 fps gives 2.0; a rate
// of 0 gives 0 instead of a division. Without focus the last good rate is used: 60 / 75 = 0.8.
TEST(UpdateSpeedFactor, MeasuresOnlyWhenFocusedAndPastTheFirstSecond) {
  struct Case {
    const char* name;
    bool focused;
    uint32_t loop_start_ms, now_ms;
    int measured_before, last_before, frame_rate;
    int measured, last_fps;
    float speed_factor;
    int frame_rate_calls;
  };
  // The first second includes its end: 1000 ms after the start still keeps the value, 1001 ms
  // measures. In the wrap case the unsigned difference 0x300 - 0xFFFFFE00 is 0x500, or 1280 ms, so
  // it measures. A measured 0 is not stored as the last rate, which stays 60.
  const Case cases[] = {
      {"unfocused keeps the last rate", false, 1000, 9000, 0, 75, 120, 75, 75, 0.8f, 0},
      {"first second keeps the value", true, 1000, 2000, 50, 50, 120, 50, 50, 1.2f, 0},
      {"first second of the pre-roll: nothing moves", true, 1000, 1400, 0, 60, 120, 0, 60, 0.0f, 0},
      {"a measured 0 stops all motion", true, 1000, 2001, 60, 60, 0, 0, 60, 0.0f, 1},
      {"120 fps", true, 1000, 5000, 60, 60, 120, 120, 120, 0.5f, 1},
      {"60 fps", true, 1000, 5000, 120, 120, 60, 60, 60, 1.0f, 1},
      {"past the first second across the clock's wrap", true, 0xFFFFFE00u, 0x00000300u, 60, 60, 30, 30, 30, 2.0f, 1},
  };
  for (const Case& c : cases) {
    // Both globals start afresh, so no case inherits a rate or a factor from the one before.
    main_loop = MainLoopState{};
    show = ShowFrame{};
    main_loop.loop_start_ms = c.loop_start_ms;
    show.now_ms = c.now_ms;
    main_loop.measured_fps = c.measured_before;
    main_loop.last_fps = c.last_before;
    frame_rate_value = c.frame_rate;
    frame_rate_calls = 0;
    UpdateSpeedFactor(c.focused, FakeFrameRate);
    EXPECT_EQ(main_loop.measured_fps, c.measured) << c.name;
    EXPECT_EQ(main_loop.last_fps, c.last_fps) << c.name;
    EXPECT_FLOAT_EQ(show.speed_factor, c.speed_factor) << c.name;
    EXPECT_EQ(frame_rate_calls, c.frame_rate_calls) << c.name << ": the rate counts only the frames that ask";
  }
}

TEST(WantsWindowDrag, OnlyAClickInAWindowThatMayBeDragged) {
  struct Case {
    WindowEvent event;
    int fullscreen, drag_window;
    bool drags;
  };
  // The setting must be exactly 1: a drag_window of 2 does not drag.
  const Case cases[] = {
      {WindowEvent::LeftButtonDown, 0, 1, true},  {WindowEvent::LeftButtonDown, 1, 1, false},
      {WindowEvent::LeftButtonDown, 0, 0, false}, {WindowEvent::LeftButtonDown, 0, 2, false},
      {WindowEvent::Other, 0, 1, false},          {WindowEvent::CloseRequest, 0, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WantsWindowDrag(c.event, c.fullscreen, c.drag_window), c.drags)
        << static_cast<int>(c.event) << " " << c.fullscreen << " " << c.drag_window;
}

// One frame's keys: "C" left Ctrl down, "F" F12 down.
struct KeyFrame {
  const char* keys;
  int diagnostics_on;  // after the frame
};

// Plays one script from a cleared keyboard and diagnostics off, with one toggle call a frame.
void RunKeyFrames(const char* name, const std::vector<KeyFrame>& frames) {
  ResetFakeHost();
  main_loop = MainLoopState{};
  int n = 0;
  for (const KeyFrame& frame : frames) {
    const std::string keys = frame.keys;
    fake_host.keys[kKeyLeftCtrl] = keys.find('C') != std::string::npos ? 0x80 : 0;
    fake_host.keys[kKeyF12] = keys.find('F') != std::string::npos ? 0x80 : 0;
    ToggleDiagnosticsOnCtrlF12(KeyDown, KeyHit);
    EXPECT_EQ(main_loop.diagnostics_on, frame.diagnostics_on) << name << ", frame " << n;
    ++n;
  }
}

TEST(DiagnosticsToggle, CtrlF12TogglesOnceWhileHeld) {
  // The frame with Ctrl alone lets KeyHit see F12 up, so the next "CF" is a new hit and switches
  // diagnostics off again.
  RunKeyFrames("held", {{"", 0}, {"C", 0}, {"CF", 1}, {"CF", 1}, {"CF", 1}, {"C", 1}, {"CF", 0}, {"", 0}});
  RunKeyFrames("F12 alone", {{"F", 0}, {"", 0}, {"F", 0}, {"F", 0}, {"", 0}});
  RunKeyFrames("F12 released without Ctrl, pressed again with it",
               {{"CF", 1}, {"", 1}, {"C", 1}, {"CF", 0}});
  // The hit is asked only while Ctrl is down: F12 held from before counts
  // as new when Ctrl comes.
  RunKeyFrames("Ctrl joins a held F12", {{"F", 0}, {"F", 0}, {"CF", 1}, {"CF", 1}});
}

}  // namespace
