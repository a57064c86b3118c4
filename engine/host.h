// The host layer: the few services through which the program meets the
// world outside it. Clock, input, the Yes/No box, window events, starting a
// file and ending the process all pass through here.
//
// The player (engine/host_player.cpp) implements them with the real
// system: timeGetTime, the interrupt-time counter, DirectInput, a message
// box, the window's message queue. The capture tool
// (tools/capture/host_capture.cpp) implements them with a virtual clock that
// advances one fixed step per frame, scripted input, a scripted answer, and
// an end that writes a report. The program logic does not know which one
// runs it.
//
// Everything here is called from the main thread only, except HostTimeMs
// and HostSleep.
#pragma once

#include <cstdint>

struct HWND__;
typedef HWND__* HWND;
struct IDirect3DDevice9;

// ---- clock
uint32_t HostTimeMs();          // milliseconds, the timeGetTime clock
uint64_t HostInterruptTime();   // 100-nanosecond units, monotonic
void HostSleep(uint32_t ms);

// ---- input
// Called once by the display open with the main window; opens whatever the
// host reads input from. Results follow the device-open codes (1 = success).
struct HostInputOpenResult {
  int keyboard;
  int mouse;
  int controller;
};
HostInputOpenResult HostOpenInput(HWND main_window);

// The keyboard as 256 scan-code bytes (0x80 = down). False when there is no
// keyboard or the read fails.
bool HostReadKeyboard(uint8_t key_state[256]);

// The mouse buttons as four bytes (non-zero = down), polled once per frame.
// False when there is no mouse.
bool HostPollMouse(uint8_t buttons[4]);

// Polls the game controller once per frame (nothing reads it).
void HostPollController();

// Cursor position in desktop pixels, at the moment of the call.
void HostCursorPos(int* x, int* y);

// Whether `window` has the keyboard focus.
bool HostHasFocus(HWND window);

// ---- window events
enum class WindowEvent {
  None,
  CloseRequest,
  LeftButtonDown,
  Other,
};
// The next event of the program's window, without waiting; at most one.
WindowEvent HostPollEvent();

// Lets the window system move `window` with the mouse while the left button
// stays down (the press a title bar gets).
void HostDragWindow(HWND window);

// ---- message box
// The modal Yes/No box; true for Yes.
bool HostAskYesNo(const char* caption, const char* text);

// ---- frames
// Called by Flip each frame, before it reads the clock and presents. The
// capture tool saves chosen frames here and advances its clock.
void HostFrameDone(IDirect3DDevice9* device);

// ---- random numbers
// A uniform integer from 0 to n inclusive.
int HostRandom(int n);

// ---- starting a file and ending
// Starts `command_line` as a program without waiting: normal window, no
// inherited handles, the caller's working folder. False when it fails.
bool HostStartProgram(const char* command_line);
// Lets the system open `path` with the default action for its type, with
// `folder` as working folder. False when it fails.
bool HostOpenWithDefaultAction(const char* path, const char* folder);
// Ends the process with `exit_code`.
[[noreturn]] void HostEndProcess(int exit_code);
