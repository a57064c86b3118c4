// The capture tool's script: which frames to write, the frame rate of the
// virtual clock, the answer to the Yes/No box and the input of each frame.
// Platform-free, so that it is tested natively.
//
// One command per line; '#' starts a comment. Frames count from 1 (the
// first frame the program presents) to kLastScriptFrame; an event "at
// frame F" is seen from the start of frame F's work on.
//
//   fps 60                     frames per second of the virtual clock
//   answer yes|no              the answer to the Yes/No box (default no)
//   capture 1 90 200-205       frames to write as frame-NNNNN.png (spaces
//                              or commas between them)
//   stop 600                   end after this frame (default: the last
//                              captured frame; without captures the run
//                              lasts until the program ends)
//   key F down|up KEY          KEY: a scan code or ESC ENTER LCTRL SPACE
//                              F1..F12 UP DOWN
//   tap F KEY                  down at frame F, up at frame F + 1
//   mouse F down|up BUTTON     BUTTON: 0 left, 1 right, 2, 3
//   pointer F X Y              desktop cursor position from frame F on
//   click F                    a left-button press in the window at frame F
//   close F                    the window's close request at frame F
//   focus F on|off             whether the window has the keyboard focus
//   lose F [N]                 the device is lost from frame F for N frames
//                              (default 1), then reset
//   fail CALL [N]              the next N calls (default: all) of the device
//                              or library call named CALL fail without
//                              being made (the names the engine's checks
//                              give, e.g. CreateFontIndirectA)
//   count CALL                 the report says how often CALL was made
//   memory 1 600 1200-1210     the report gives the process's working set
//   memory every 3600          and private bytes as these frames are
//                              presented (every Nth frame: N, 2N, ...)
//   unbatched                  the sprite pass flushes each draw on its own,
//                              as it did before it batched the draws that
//                              share their blend factors (for comparing
//                              the pictures and the costs of both ways)
//   steps FIRST LAST           the report gives the time of each step of
//                              the frame order, the program's own code
//                              apart from the device calls, the mean over
//                              the main-loop frames FIRST to LAST
//   from 12.5                  start showing at this moment of the run
//                              (seconds from the program's start): the
//                              frames before the one made then are worked
//                              without being drawn or presented, as fast
//                              as the program's code goes; frames count
//                              from the program's start all the same
//   live                       from the first shown frame on, the run
//                              plays in real time (the virtual clock waits
//                              for the real one) with the real keyboard,
//                              mouse and sound, until the program ends
//   compose [RRGGBB]           each captured frame is also written as the
//                              desktop shows it, desktop-NNNNN.png: the
//                              desktop's size in that colour (default
//                              000000), the frame at the main window's
//                              place and the overlay window's picture over
//                              it with its alpha
#pragma once

#include <cstdint>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The largest frame a script may name: 46 hours at 60 frames a second.
constexpr int kLastScriptFrame = 10000000;

// Frames as the ranges they were given in, merged: a range of any length
// costs one entry.
struct FrameSet {
  std::vector<std::pair<int, int>> ranges;  // first and last frame, in order, apart

  void Add(int first, int last);
  bool Contains(int frame) const;
  bool empty() const { return ranges.empty(); }
  int First() const { return ranges.empty() ? 0 : ranges.front().first; }
  int Last() const { return ranges.empty() ? 0 : ranges.back().second; }
};

enum class ScriptEventKind { KeyDown, KeyUp, MouseDown, MouseUp, Pointer, Click, Close, Focus };

struct ScriptEvent {
  int frame = 0;
  ScriptEventKind kind = ScriptEventKind::KeyDown;
  int a = 0;  // key, button, x, or focus flag
  int b = 0;  // y
};

// Frames first to first + count - 1 during which the device is lost.
struct DeviceLoss {
  int first = 0;
  int count = 1;
};

struct CaptureScript {
  int fps = 60;
  bool answer_yes = false;
  FrameSet capture_frames;
  int stop_frame = 0;
  std::vector<ScriptEvent> events;  // in the order given
  std::vector<DeviceLoss> losses;
  std::map<std::string, int> failing_calls;  // call name -> failures left; -1: every call
  std::set<std::string> counted_calls;
  bool compose = false;         // also write the desktop pictures
  uint32_t desktop_colour = 0;  // 0xRRGGBB
  FrameSet memory_frames;
  int memory_every = 0;  // 0: none
  bool unbatched = false;
  int steps_first = 0;   // 0: the steps are not timed
  int steps_last = 0;
  double from_seconds = 0;  // the first shown frame's moment
  bool live = false;
  std::string moment_file;  // live: where the run's moment is written now and then (a Windows path)
};

// The first frame that is drawn and presented (1 without `from`).
int FirstShownFrame(const CaptureScript& script);

// What does not go together in a whole script (frames captured before the
// first shown one, a stop in a live run), or "".
std::string ScriptProblem(const CaptureScript& script);

// Whether the device is lost in `frame`.
bool DeviceLostIn(const CaptureScript& script, int frame);

// Whether the memory is sampled as `frame` is presented.
bool MemorySampledAt(const CaptureScript& script, int frame);

// Scan code of a key name or number; -1 when it is neither.
int KeyCodeByName(const std::string& name);

// Adds one script line to `script`. False with a message in `error` when
// the line cannot be read.
bool ParseScriptLine(const std::string& line, CaptureScript& script, std::string& error);

// Adds every line of `text`; the message names the line number.
bool ParseScriptText(const std::string& text, CaptureScript& script, std::string& error);

// The frame after which the run ends: the stop frame, else the last
// captured frame, else 0 (until the program ends).
int LastFrame(const CaptureScript& script);
