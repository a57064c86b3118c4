// The host layer of the player: the real clock, DirectInput, the real
// message boxes and window queue, the music's feeding thread, and the real
// process end.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <random>
#include <string>

#include "engine/core_window.h"
#include "engine/engine_state.h"
#include "engine/host.h"
#include "engine/input_devices.h"

uint32_t HostTimeMs() { return timeGetTime(); }

uint64_t HostInterruptTime() {
  ULONGLONG units = 0;
  QueryUnbiasedInterruptTime(&units);
  return units;
}

void HostSleep(uint32_t ms) { Sleep(ms); }

HostInputOpenResult HostOpenInput() { return OpenInputDevices(engine.main_window); }

bool HostReadKeyboard(uint8_t key_state[256]) { return ReadKeyboardDevice(key_state); }

bool HostPollMouse(uint8_t buttons[4]) { return PollMouseDevice(buttons); }

void HostPollController() { PollControllerDevice(); }

void HostCursorPos(int* x, int* y) {
  POINT point{0, 0};
  GetCursorPos(&point);
  *x = point.x;
  *y = point.y;
}

bool HostHasFocus() { return engine.main_window && GetFocus() == engine.main_window; }

bool HostIsForeground() { return engine.main_window && GetForegroundWindow() == engine.main_window; }

void HostShowCursor(bool show) { ShowCursor(show ? TRUE : FALSE); }

WindowEvent HostPollEvent() { return PumpWindowEvent(); }

void HostDragWindow() {
  if (engine.main_window) SendMessageA(engine.main_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

bool HostAskYesNo(const char* caption, const char* text) {
  return MessageBoxA(nullptr, text, caption, MB_YESNO) == IDYES;
}

void HostShowError(const char* caption, const char* text) { MessageBoxA(nullptr, text, caption, MB_OK); }

void HostFrameDone() {}

bool HostShowsFrame() { return true; }

bool HostHoldsDeviceLost() { return false; }

bool HostFailsCall(const char*) { return false; }

// ---- the music's feeding thread

namespace {

struct MusicFeeder {
  void (*feed)(void* context) = nullptr;
  void* context = nullptr;
  HANDLE thread = nullptr;
  std::atomic<bool> running{false};
};
MusicFeeder feeder;

// Names the thread "music feeder" where the system keeps thread names
// (Windows 10 and Wine, which passes it on to the host system's tools).
void NameFeederThread(HANDLE thread) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetThreadDescription")));
  if (set) set(thread, L"music feeder");
}

DWORD WINAPI FeedMusic(LPVOID) {
  NameFeederThread(GetCurrentThread());
  while (feeder.running.load()) {
    Sleep(10);
    feeder.feed(feeder.context);
  }
  return 0;
}

}  // namespace

bool HostStartMusicFeeder(void (*feed)(void* context), void* context) {
  if (feeder.thread || !feed) return false;
  feeder.feed = feed;
  feeder.context = context;
  feeder.running.store(true);  // before the thread starts, so that a stop never misses it
  feeder.thread = CreateThread(nullptr, 8192, FeedMusic, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!feeder.thread) feeder.running.store(false);
  return feeder.thread != nullptr;
}

void HostStopMusicFeeder() {
  if (!feeder.thread) return;
  feeder.running.store(false);
  WaitForSingleObject(feeder.thread, INFINITE);
  CloseHandle(feeder.thread);
  feeder.thread = nullptr;
}

// ---- the overlay's follower

namespace {

void (*overlay_follow)() = nullptr;  // set before the thread starts, never again

// The thread's start parameter (99) is not used.
DWORD WINAPI FollowOverlay(LPVOID) {
  for (;;) {
    overlay_follow();
    Sleep(1);
  }
}

}  // namespace

uint32_t HostStartOverlayFollower(void (*follow)()) {
  if (overlay_follow || !follow) return 0;
  overlay_follow = follow;
  DWORD id = 0;
  const HANDLE thread = CreateThread(nullptr, 0, FollowOverlay, reinterpret_cast<LPVOID>(99), 0, &id);
  if (!thread) {
    overlay_follow = nullptr;
    return 0;
  }
  CloseHandle(thread);
  return id;
}

// ---- random numbers, starting a file and ending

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
  // Some handlers of a file type are COM objects: the shell needs COM on
  // the calling thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpFile = path;
  info.lpDirectory = folder;
  info.nShow = SW_SHOWNORMAL;
  const bool started = ShellExecuteExA(&info) != FALSE;
  if (SUCCEEDED(com)) CoUninitialize();
  return started;
}

void HostEndProcess(int exit_code) { ExitProcess(static_cast<UINT>(exit_code)); }
