// The whole program run headless over the engine stand-in and the fake
// host: the player's own start-up, pre-roll and main loop on a template
// block, frame by frame, for native tests, benchmarks and fuzzing. The
// engine's end is one of the fake host's events ("engine ended").
#pragma once

#include <cstddef>
#include <cstdint>

struct HeadlessOptions {
  int frames = 300;         // the run stops after this many frames
  int escape_frame = -1;    // ESC goes down from this frame on; -1: never
  bool feeder_stops = true;    // false: the music's feeder hangs when stopped
  bool follower_stops = true;  // false: the overlay's follower does
};

struct HeadlessResult {
  bool ended = false;       // the program ended itself
  int exit_code = -1;
  int frames = 0;           // frames presented
  size_t most_draws = 0;    // the most sprite draws one RenderWorld took
  size_t most_letters = 0;  // the most letter-batch entries of one frame
};

// Every program-wide record back to its start state (a run leaves them
// as the program left them).
void ResetShowState();

HeadlessResult RunHeadlessShow(const uint8_t* block, const HeadlessOptions& options);
