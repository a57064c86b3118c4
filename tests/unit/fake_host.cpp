/*
 * The host functions the engine calls, answered from one global: the clock, keyboard, mouse,
 * cursor and focus calls return what the test last put in fake_host. The others do nothing or give
 * a fixed answer, except HostEndProcess, which really ends the test program. Time stands still
 * until the test changes it, since HostSleep returns at once.
 */
#include "tests/unit/fake_host.h"

#include <cstdlib>
#include <cstring>

#include "engine/host.h"
#include "engine/input.h"

FakeHost fake_host;

void ResetFakeHost() {
  fake_host = FakeHost{};
  input = InputState{};
}

uint32_t HostTimeMs() { return fake_host.time_ms; }
uint64_t HostInterruptTime() { return fake_host.interrupt_time; }
void HostSleep(uint32_t) {}
HostInputOpenResult HostOpenInput(HWND) { return HostInputOpenResult{1, 1, 5}; }

bool HostReadKeyboard(uint8_t key_state[256]) {
  // With the keyboard switched off, key_state keeps what the caller had in it.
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

bool HostHasFocus(HWND) { return fake_host.focused; }
WindowEvent HostPollEvent() { return WindowEvent::None; }
void HostDragWindow(HWND) {}
bool HostAskYesNo(const char*, const char*) { return false; }
void HostFrameDone(IDirect3DDevice9*) {}
int HostRandom(int) { return 0; }
bool HostStartProgram(const char*) { return false; }
bool HostOpenWithDefaultAction(const char*, const char*) { return false; }
void HostEndProcess(int exit_code) { std::exit(exit_code); }
