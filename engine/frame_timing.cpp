/*
 * Turns 100 ns counter readings into a frame duration and a frame rate. StartFrameTiming comes
 * first, because MeasureFrame subtracts the reading kept by the call before it, and
 * UpdateFrameRate then adds up the latest duration.
 */
#include "engine/frame_timing.h"

void StartFrameTiming(FrameTiming& timing, uint64_t counter) {
  timing = FrameTiming{};
  timing.last_counter = counter;
}

void MeasureFrame(FrameTiming& timing, uint64_t counter) {
  timing.frame_seconds = static_cast<float>(static_cast<double>(counter - timing.last_counter) * 0.0000001);
  timing.last_counter = counter;
  timing.measured = 1;
}

int UpdateFrameRate(FrameTiming& timing) {
  timing.fps_accum += timing.frame_seconds;
  timing.fps_frames += 1;
  if (timing.fps_accum > 0.5f) {
    // At 0.04 s a frame the sum passes 0.5 on the 13th frame, giving 26.
    timing.fps_value = 2 * timing.fps_frames;
    timing.fps_accum = 0.0f;
    timing.fps_frames = 0;
  }
  return timing.fps_value;
}

PresentInterval ApplySyncMode(FrameTiming& timing, int mode) {
  switch (mode) {
    case 0: return PresentInterval::Immediate;
    case 1: return PresentInterval::One;
    case 2: timing.time_scaling = 1; return PresentInterval::Unchanged;
    case 3: timing.time_scaling = 0; return PresentInterval::Unchanged;
    default: return PresentInterval::Unchanged;
  }
}
