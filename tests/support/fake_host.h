// A host layer for native tests: a keyboard, mouse buttons, a cursor, a
// clock, a file system and a sound stream that the test sets, and a record
// of the files the program started.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeHost {
  uint8_t keys[256] = {};
  bool keyboard = true;
  uint8_t buttons[4] = {};
  bool mouse = true;
  int cursor_x = 0, cursor_y = 0;
  bool focused = true;
  uint32_t time_ms = 0;
  uint64_t interrupt_time = 0;
  int frames_done = 0;  // HostFrameDone calls: each moves the clock on a 60th of a second
  std::map<std::string, int64_t> file_sizes;  // files that exist
  bool program_starts = true;                 // whether HostStartProgram succeeds
  std::vector<std::string> started;           // "program CMD" or "default_action PATH in FOLDER"

  // The music: the feeder the program started (a test makes its calls with
  // Feed) and the sound stream, whose play cursor the test sets.
  void (*feed)(void* context) = nullptr;
  void* feed_context = nullptr;
  bool feeder_can_start = true;
  int feeder_starts = 0;
  bool sound_output = true;  // whether a stream can be opened
  int failing_locks = 0;     // the next this many locks fail
  int locks = 0;             // locks made
  bool stream_open = false;
  bool stream_playing = false;
  int stream_plays = 0;
  uint32_t stream_cursor = 0;
  std::vector<uint8_t> stream;

  void (*follower)() = nullptr;  // the overlay follower the program started

  // Whether the feeder and the follower end when stopped (a thread that
  // hangs does not), and what the end of the program did, in its order:
  // "feeder stopped", "stream closed", "follower stopped", "process ended".
  bool feeder_stops = true;
  bool follower_stops = true;
  std::vector<std::string> events;
};

// The identifier HostStartOverlayFollower gives the follower.
constexpr uint32_t kFakeFollowerId = 4321;

extern FakeHost fake_host;

// What the fake host's HostEndProcess throws: the program ended itself.
struct FakeProcessEnd {
  int exit_code;
};

// Back to a fresh host and fresh input state.
void ResetFakeHost();

// One call of the music's feeder, when one runs.
void Feed();
