// The host layer of the player: the real clock, DirectInput, the real
// message box and window queue, and the real process end.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <random>
#include <string>

#include "engine/core_window.h"
#include "engine/host.h"
#include "engine/input_devices.h"

uint32_t HostTimeMs() { return timeGetTime(); }

uint64_t HostInterruptTime() {
  ULONGLONG units = 0;
  QueryUnbiasedInterruptTime(&units);
  return units;
}

void HostSleep(uint32_t ms) { Sleep(ms); }

HostInputOpenResult HostOpenInput(HWND main_window) {
  HostInputOpenResult result;
  result.keyboard = OpenKeyboard(main_window);
  result.mouse = OpenMouse(main_window);
  result.controller = OpenGameController(main_window);
  return result;
}

bool HostReadKeyboard(uint8_t key_state[256]) { return ReadKeyboardDevice(key_state); }

bool HostPollMouse(uint8_t buttons[4]) { return PollMouseDevice(buttons); }

void HostPollController() { PollControllerDevice(); }

void HostCursorPos(int* x, int* y) {
  POINT point{0, 0};
  GetCursorPos(&point);
  *x = point.x;
  *y = point.y;
}

bool HostHasFocus(HWND window) { return window && GetFocus() == window; }

WindowEvent HostPollEvent() { return PumpWindowEvent(); }

void HostDragWindow(HWND window) { SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, 0); }

bool HostAskYesNo(const char* caption, const char* text) {
  return MessageBoxA(nullptr, text, caption, MB_YESNO) == IDYES;
}

void HostFrameDone(IDirect3DDevice9*) {}

int HostRandom(int n) {
  static std::mt19937 generator(timeGetTime());
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n)(generator);
}

bool HostStartProgram(const char* command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  std::string writable(command_line);
  if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool HostOpenWithDefaultAction(const char* path, const char* folder) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpFile = path;
  info.lpDirectory = folder;
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) != FALSE;
}

void HostEndProcess(int exit_code) { ExitProcess(static_cast<UINT>(exit_code)); }
