// The show's music: one tracker module from ZOMK_MU, decoded by libopenmpt
// through its ModPlug-compatible interface and streamed through the host's
// sound stream, a looping buffer of two halves that the feeder refills one
// at a time. Started after the pre-roll, restarted from the top whenever
// its song has ended, freed at the end of the program.
//
// With the loop count of -1 the library itself plays a song on for ever,
// as trackers loop it: a song whose order list runs out goes on from its
// restart position without a gap, and speed 0 (F00) is passed over. The
// restart rule stays for a song the library does end (its reads run dry,
// or it reports the end-of-song pattern).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/object_list.h"

// 16-bit stereo at 44,100 Hz: 51,200 frames, about 1.16 s, as two halves.
constexpr uint32_t kMusicBufferBytes = 204800;
constexpr uint32_t kMusicHalfBytes = kMusicBufferBytes / 2;
// The module's master volume (128 is unity gain): the shipped theme sounds
// as loud as it did at 512 in the player's first music library, which mixed
// some 8 dB quieter.
constexpr int kMusicMasterVolume = 191;
// The pattern number the module player reports once it has run past the
// last order position.
constexpr int kEndOfSong = 255;

// ZOMK_MU as start-up reads it.
struct MusicSlot {
  int32_t module_length = 0;        // as the slot gives it; 0 or less: no music
  const uint8_t* module = nullptr;  // the module file, in place in the block
  uint32_t module_bytes = 0;        // the bytes of it used (never past the room)
};
extern MusicSlot music_slot;

// The output's state, shared with the feeder. `position` is the pattern
// number the feeder publishes for the main loop: the pattern reached by the
// sound heard so far.
struct MusicOutput {
  std::atomic<bool> playing{false};
  std::atomic<bool> feeder_running{false};
  std::atomic<int> position{0};
};
extern MusicOutput music_output;

// The loaded module, 0 when there is none.
extern Handle music;

// Reads ZOMK_MU (start-up).
void ReadMusicSlot();

// Loads a module from `length` bytes at `module` (used in place), sets its
// master volume and opens the sound stream. The handle, or 0 when the
// module does not load or the stream cannot be had.
Handle LoadMusic(const uint8_t* module, int32_t length);
// Fills the first half, starts the feeder and plays the stream from its
// start; stops whatever plays first. Does nothing for a handle that names
// no module.
void PlayMusic(Handle handle);
// Stops the output and returns once the feeder has finished: true; false
// when the feeder did not finish in time (the host's bound) and still runs.
bool StopMusic();
// While the music plays, the pattern number reached by the sound heard so
// far (kEndOfSong once the song's end has been heard); otherwise 0.
int MusicPosition(Handle handle);
// Stops, goes back to the song's start (order 0, row 0) and plays.
void RestartMusic(Handle handle);
// Stops, unloads the module and closes the sound stream; true, also for a
// handle that names no module. False when the feeder did not finish in
// time: the module and the stream it may still use are then left as they
// are.
bool FreeMusic(Handle handle);
bool IsMusic(Handle handle);

// After the pre-roll: loads the slot's module when it holds one, and plays
// it (which does nothing without one).
void StartMusic();

// Every frame, right after the frame's time stamp: a song whose end has
// been heard starts again from the top.
void ApplyMusicLoopRule();
