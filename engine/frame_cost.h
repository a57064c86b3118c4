// The frame-cost clock: how long each step of the frame order takes, split
// into the time spent inside device and system calls (every DEVICE_CALL,
// the Present, the Reset and the window's message poll) and the time of the
// program's own code.
//
// Off unless a host asks for it (the capture tool's `steps` command); the
// player never does. While it is off, a step mark and a device call cost
// one test of a flag each. The clock is the main thread's: the steps, the
// device calls it times and the host's own work all run there while it is
// on (the capture tool feeds the music from its frames, on that thread).
// It counts processor ticks, which cost little to read; what reading them
// around each device call costs is measured once and taken off again.
//
// The main loop marks the end of each step with FRAME_STEP; a frame counts
// once its last step (the Flip) has ended, so that a run ending inside a
// frame leaves that frame out.
//
// The start-up clock makes the same split once, for each step from the
// start-up's beginning to the first frame presented (STARTUP_STEP), when a
// host asks for it before the start-up.
#pragma once

#include <cstdint>
#include <vector>

struct StepCost {
  const char* name = "";  // the step's text in the frame order
  int64_t total = 0;      // ticks of the step over all measured frames
  int64_t device = 0;     // of which inside device calls
  int64_t calls = 0;      // device calls timed
};

struct FrameCost {
  bool wanted = false;  // set by the host: measure the frames that begin from now on
  bool on = false;      // the frame under way is measured
  int frames = 0;       // frames measured to their end
  // Every frame takes the same steps: in the frame's order, totals over
  // `frames`.
  std::vector<StepCost> steps;

  bool startup_wanted = false;  // set by the host: measure the start-up
  bool startup_on = false;      // the start-up is under way and measured
  std::vector<StepCost> startup;  // the start-up's steps, once it has ended

  // The frame under way.
  std::vector<StepCost> current;
  int64_t last_mark = 0;
  int64_t device = 0;   // ticks inside device calls, all frames
  int64_t calls = 0;    // device calls timed, all frames
  int64_t outside = 0;  // the host's own work, all frames: counted nowhere
  int64_t device_at_mark = 0;
  int64_t calls_at_mark = 0;
  int64_t outside_at_mark = 0;
  int device_depth = 0;
  int64_t device_started = 0;
  int64_t outside_started = 0;

  // What timing one device call adds, inside the call and outside it, in
  // ticks; and the ticks' length.
  double overhead_inside = 0;
  double overhead_outside = 0;
  int64_t origin_ticks = 0;
  int64_t origin_ns = 0;
};

extern FrameCost frame_cost;

void BeginMeasuredFrame();
void NoteFrameStep(const char* name);
void CommitMeasuredFrame();
void StartDeviceClock();
void StopDeviceClock();
void StartOutsideClock();
void StopOutsideClock();

void BeginStartupSteps();
void NoteStartupStep(const char* name);
void EndStartupSteps();

// A step's mean per measured frame in milliseconds, with the timing's own
// cost taken off: the program's own code and the device calls.
struct StepMilliseconds {
  double own = 0;
  double device = 0;
};
StepMilliseconds MeanStepMilliseconds(const StepCost& step);
// A start-up step's milliseconds, likewise.
StepMilliseconds StartupStepMilliseconds(const StepCost& step);

// At the start of each main-loop frame: measures it when the host wants.
inline void BeginFrameSteps() {
  if (frame_cost.wanted || frame_cost.on) BeginMeasuredFrame();
}
// After the frame's last step: the frame counts.
inline void EndFrameSteps() {
  if (frame_cost.on) CommitMeasuredFrame();
}
inline void EndFrameStep(const char* name) {
  if (frame_cost.on) NoteFrameStep(name);
}

// Around one device or system call; nested calls count once.
inline void BeginDeviceTime() {
  if (frame_cost.on) StartDeviceClock();
}
inline int32_t EndDeviceTime(int32_t result) {
  if (frame_cost.on) StopDeviceClock();
  return result;
}

// Around the host's own work inside a frame (saving pictures, feeding the
// music from the virtual clock), which belongs to no step.
inline void BeginHostWork() {
  if (frame_cost.on) StartOutsideClock();
}
inline void EndHostWork() {
  if (frame_cost.on) StopOutsideClock();
}

// Makes one step of the frame order and marks its end, named by its text.
#define FRAME_STEP(call) ((call), EndFrameStep(#call))

// The start-up's steps likewise; after the start-up's end they cost a test
// of a flag.
inline void EndStartupStep(const char* name) {
  if (frame_cost.startup_on) NoteStartupStep(name);
}
#define STARTUP_STEP(call) ((call), EndStartupStep(#call))
