// The host layer under which `check` runs the player's start-up inside the
// authoring tool (over the engine without a device, engine/blank): a clock
// that moves a 60th of a second a frame, no input, the answer No to
// "Fullscreen?", a sound stream in memory and no feeder, the error boxes
// written down, and an end that unwinds back to the check (startup_run.h).
#include <cstring>
#include <vector>

#include "engine/host.h"
#include "tools/pack/startup_run.h"

namespace {

uint32_t time_ms = 0;
uint64_t interrupt_time = 0;
int frames = 0;
std::vector<uint8_t> stream;
bool stream_open = false;

}  // namespace

std::vector<std::string> check_error_boxes;

uint32_t HostTimeMs() { return time_ms; }
uint64_t HostInterruptTime() { return interrupt_time; }
void HostSleep(uint32_t) {}
HostInputOpenResult HostOpenInput() { return HostInputOpenResult{1, 1, 5}; }

bool HostReadKeyboard(uint8_t key_state[256]) {
  std::memset(key_state, 0, 256);
  return true;
}

bool HostPollMouse(uint8_t buttons[4]) {
  std::memset(buttons, 0, 4);
  return true;
}

void HostPollController() {}
void HostCursorPos(int* x, int* y) { *x = *y = 0; }
bool HostHasFocus() { return true; }
bool HostIsForeground() { return true; }
void HostShowCursor(bool) {}
WindowEvent HostPollEvent() { return WindowEvent::None; }
void HostDragWindow() {}
bool HostAskYesNo(const char*, const char*) { return false; }
void HostShowError(const char* caption, const char* text) {
  check_error_boxes.push_back(std::string(caption) + " | " + text);
}

// 16, 17, 17 ms: 50 ms every three frames.
void HostFrameDone() {
  ++frames;
  time_ms += frames % 3 == 0 ? 16 : 17;
  interrupt_time += 166667;
}

bool HostHoldsDeviceLost() { return false; }
bool HostFailsCall(const char*) { return false; }
bool HostStartMusicFeeder(void (*)(void*), void*) { return false; }
bool HostStopMusicFeeder() { return true; }

bool HostOpenSoundStream(uint32_t bytes) {
  if (stream_open) return false;
  stream.assign(bytes, 0);
  stream_open = true;
  return true;
}

uint8_t* HostLockSoundStream(uint32_t offset, uint32_t bytes) {
  if (!stream_open || offset + static_cast<uint64_t>(bytes) > stream.size()) return nullptr;
  return stream.data() + offset;
}

void HostUnlockSoundStream(uint8_t*, uint32_t) {}
bool HostPlaySoundStream() { return stream_open; }
void HostStopSoundStream() {}

bool HostSoundStreamCursor(uint32_t* cursor) {
  *cursor = 0;
  return stream_open;
}

void HostCloseSoundStream() {
  stream_open = false;
  stream.clear();
}

uint32_t HostStartOverlayFollower(void (*)()) { return 0; }
bool HostStopOverlayFollower() { return true; }
int HostRandom(int) { return 0; }
int64_t HostFileSize(const char*) { return -1; }
bool HostStartProgram(const char*) { return false; }
bool HostOpenWithDefaultAction(const char*, const char*) { return false; }
void HostEndProcess(int exit_code) { throw PlayerEnded{exit_code}; }
