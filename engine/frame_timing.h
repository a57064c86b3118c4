// Frame time and frame rate, measured from the interrupt-time counter.
// Platform-free: the engine core feeds it counter readings.
#pragma once

#include <cstdint>

struct FrameTiming {
  float frame_seconds = 1.0f / 60.0f;  // duration of the last frame
  uint64_t last_counter = 0;           // previous counter reading, 100 ns units
  float fps_accum = 0.0f;              // seconds counted towards the next rate
  int fps_frames = 0;
  int fps_value = 0;                   // 0 until the first half second is counted
  int time_scaling = 0;                // 1: relative turns scale by 60 x frame_seconds
  int measured = 0;                    // 1 once a Flip has measured a frame
};

// Engine start: 1/60 s as the first frame time, the counter as the origin.
void StartFrameTiming(FrameTiming& timing, uint64_t counter);

// One presented frame: the time since the previous reading.
void MeasureFrame(FrameTiming& timing, uint64_t counter);

// Counts the last frame and returns the frame rate, refreshed (always even)
// each time more than half a second has been counted.
int UpdateFrameRate(FrameTiming& timing);

// What a sync-mode request asks of the device.
enum class PresentInterval { Unchanged, Immediate, One };

// Modes 0 and 1 ask for a presentation interval (the caller resets the
// device when it differs or the device reports a problem); 2 and 3 switch
// time scaling on and off; other values do nothing.
PresentInterval ApplySyncMode(FrameTiming& timing, int mode);
