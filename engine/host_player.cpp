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

// ---- the program's threads

namespace {

// How long the end of a thread is waited for: a hundred times the longest
// step either thread takes under load, and short enough for a viewer.
constexpr DWORD kThreadStopMs = 2000;

// Waits for `thread` to end, at most kThreadStopMs; true when it ended.
// Messages sent to the main thread's windows meanwhile are delivered: the
// thread may be waiting for one of them to be handled.
bool JoinThread(HANDLE thread) {
  const DWORD until = GetTickCount() + kThreadStopMs;
  for (;;) {
    const int32_t left = static_cast<int32_t>(until - GetTickCount());
    const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, left > 0 ? left : 0, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;  // the time is up, or the wait failed
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// A thread that calls `step` (context) and pauses `pause_ms`, in turn,
// until stopped; `step_first` says which comes first.
struct StepThread {
  void (*step)(void* context) = nullptr;
  void* context = nullptr;
  DWORD pause_ms = 0;
  bool step_first = false;
  HANDLE thread = nullptr;
  std::atomic<bool> running{false};
};

DWORD WINAPI RunSteps(LPVOID parameter) {
  StepThread& steps = *static_cast<StepThread*>(parameter);
  if (!steps.step_first) Sleep(steps.pause_ms);
  while (steps.running.load()) {
    steps.step(steps.context);
    Sleep(steps.pause_ms);
  }
  return 0;
}

// The thread's identifier, 0 when it cannot start or one runs already.
DWORD StartSteps(StepThread& steps, void (*step)(void*), void* context, DWORD pause_ms, bool step_first,
                 SIZE_T stack) {
  if (steps.thread || !step) return 0;
  steps.step = step;
  steps.context = context;
  steps.pause_ms = pause_ms;
  steps.step_first = step_first;
  steps.running.store(true);  // before the thread starts, so that a stop never misses it
  DWORD id = 0;
  steps.thread = CreateThread(nullptr, stack, RunSteps, &steps, stack ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, &id);
  if (!steps.thread) {
    steps.running.store(false);
    return 0;
  }
  return id;
}

// A thread that does not end in time keeps its handle: no second one
// starts beside it.
bool StopSteps(StepThread& steps) {
  if (!steps.thread) return true;
  steps.running.store(false);
  if (!JoinThread(steps.thread)) return false;
  CloseHandle(steps.thread);
  steps.thread = nullptr;
  return true;
}

StepThread feeder;
StepThread follower;
void (*overlay_follow)() = nullptr;  // set before the follower starts

// Names a thread where the system keeps thread names (Windows 10 and Wine,
// which passes it on to the host system's tools).
void NameThread(HANDLE thread, const wchar_t* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetThreadDescription")));
  if (set) set(thread, name);
}

void Follow(void*) { overlay_follow(); }

}  // namespace

bool HostStartMusicFeeder(void (*feed)(void* context), void* context) {
  if (!StartSteps(feeder, feed, context, 10, false, 8192)) return false;
  NameThread(feeder.thread, L"music feeder");
  return true;
}

bool HostStopMusicFeeder() { return StopSteps(feeder); }

uint32_t HostStartOverlayFollower(void (*follow)()) {
  if (!follow || follower.thread) return 0;
  overlay_follow = follow;
  return StartSteps(follower, Follow, nullptr, 1, true, 0);
}

bool HostStopOverlayFollower() { return StopSteps(follower); }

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
