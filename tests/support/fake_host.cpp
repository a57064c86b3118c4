/*
 * Answers the engine's host calls from one global record, so a test scripts the platform by
 * setting fields and reads back what the program did. No thread or real clock stands behind it:
 * time moves on in HostFrameDone, and the music feeder runs when the test calls Feed. A kept
 * function pointer is the sign that a feeder or follower runs. Stops, closes and the process end
 * append to events in the order they happen.
 */
#include "tests/support/fake_host.h"

#include <cstdlib>
#include <cstring>

#include "engine/host.h"
#include "engine/input.h"

FakeHost fake_host;

void ResetFakeHost() {
  // Also drops a running feeder or follower and the stream's memory, without adding events.
  fake_host = FakeHost{};
  input = InputState{};
}

uint32_t HostTimeMs() { return fake_host.time_ms; }
uint64_t HostInterruptTime() { return fake_host.interrupt_time; }
void HostSleep(uint32_t) {}
HostInputOpenResult HostOpenInput() { return HostInputOpenResult{1, 1, 5}; }

bool HostReadKeyboard(uint8_t key_state[256]) {
  // A missing keyboard leaves the caller's buffer as it was.
  if (!fake_host.keyboard) return false;
  std::memcpy(key_state, fake_host.keys, 256);
  return true;
}

bool HostPollMouse(uint8_t buttons[4]) {
  if (!fake_host.mouse) return false;
  std::memcpy(buttons, fake_host.buttons, 4);
  return true;
}

void HostPollController() {}

void HostCursorPos(int* x, int* y) {
  *x = fake_host.cursor_x;
  *y = fake_host.cursor_y;
}

bool HostHasFocus() { return fake_host.focused; }
bool HostIsForeground() { return fake_host.focused; }
void HostShowCursor(bool) {}
WindowEvent HostPollEvent() { return WindowEvent::None; }
void HostDragWindow() {}
bool HostAskYesNo(const char*, const char*) { return false; }
void HostShowError(const char*, const char*) {}
// A frame of a 60th of a second (16 or 17 ms, 50 ms in three frames).
void HostFrameDone() {
  ++fake_host.frames_done;
  // The count goes up first, so frames 1, 2 and 3 add 17, 17 and 16.
  fake_host.time_ms += fake_host.frames_done % 3 == 0 ? 16 : 17;
  fake_host.interrupt_time += 166667;
}
bool HostHoldsDeviceLost() { return false; }
bool HostFailsCall(const char*) { return false; }
bool HostStartMusicFeeder(void (*feed)(void*), void* context) {
  // One feeder at a time: a second start is refused until a stop has cleared the pointer.
  if (!fake_host.feeder_can_start || fake_host.feed) return false;
  fake_host.feed = feed;
  fake_host.feed_context = context;
  ++fake_host.feeder_starts;
  return true;
}

bool HostStopMusicFeeder() {
  if (!fake_host.feed) return true;
  // A hanging feeder keeps its pointer, so Feed still calls it and a new start fails.
  if (!fake_host.feeder_stops) return false;
  fake_host.feed = nullptr;
  fake_host.events.push_back("feeder stopped");
  return true;
}

void Feed() {
  if (fake_host.feed) fake_host.feed(fake_host.feed_context);
}

bool HostOpenSoundStream(uint32_t bytes) {
  if (!fake_host.sound_output || fake_host.stream_open) return false;
  fake_host.stream.assign(bytes, 0);
  fake_host.stream_open = true;
  return true;
}

uint8_t* HostLockSoundStream(uint32_t offset, uint32_t bytes) {
  if (!fake_host.stream_open || offset + bytes > fake_host.stream.size()) return nullptr;
  // Requests out of range have returned by now, so they use up none of the planned failures.
  if (fake_host.failing_locks > 0) {
    --fake_host.failing_locks;
    return nullptr;
  }
  ++fake_host.locks;
  // The pointer goes straight into the vector, so unlocking has nothing to copy; it must not be
  // used after the stream is closed or opened again.
  return fake_host.stream.data() + offset;
}

void HostUnlockSoundStream(uint8_t*, uint32_t) {}

bool HostPlaySoundStream() {
  if (!fake_host.stream_open) return false;
  fake_host.stream_cursor = 0;
  fake_host.stream_playing = true;
  ++fake_host.stream_plays;
  return true;
}

void HostStopSoundStream() { fake_host.stream_playing = false; }

bool HostSoundStreamCursor(uint32_t* cursor) {
  if (!fake_host.stream_open) return false;
  *cursor = fake_host.stream_cursor;
  return true;
}

void HostCloseSoundStream() {
  if (fake_host.stream_open) fake_host.events.push_back("stream closed");
  fake_host.stream_open = false;
  fake_host.stream_playing = false;
  fake_host.stream.clear();
}

uint32_t HostStartOverlayFollower(void (*follow)()) {
  if (fake_host.follower || !follow) return 0;
  fake_host.follower = follow;
  return kFakeFollowerId;
}

bool HostStopOverlayFollower() {
  if (!fake_host.follower) return true;
  if (!fake_host.follower_stops) return false;
  fake_host.follower = nullptr;
  fake_host.events.push_back("follower stopped");
  return true;
}

int HostRandom(int) { return 0; }

int64_t HostFileSize(const char* path) {
  const auto it = fake_host.file_sizes.find(path);
  return it == fake_host.file_sizes.end() ? -1 : it->second;
}

bool HostStartProgram(const char* command_line) {
  if (!fake_host.program_starts) return false;
  fake_host.started.push_back(std::string("program ") + command_line);
  return true;
}

bool HostOpenWithDefaultAction(const char* path, const char* folder) {
  // A null folder cannot be appended to a string, hence the placeholder.
  fake_host.started.push_back(std::string("default_action ") + path + " in " + (folder ? folder : "(none)"));
  return true;
}

void HostEndProcess(int exit_code) {
  // Recorded before the throw, since nothing after the throw runs here.
  fake_host.events.push_back("process ended");
  throw FakeProcessEnd{exit_code};
}
