#include "tools/capture/host_capture.h"

#include <windows.h>
#include <d3d9.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "app/endings.h"
#include "app/layer_report.h"
#include "app/overlay_window.h"
#include "engine/core_window.h"
#include "engine/device_check.h"
#include "engine/engine_state.h"
#include "engine/frame_cost.h"
#include "engine/host.h"
#include "engine/input_devices.h"
#include "engine/layered_window.h"
#include "tools/capture/capture_sound.h"
#include "tools/capture/desktop_view.h"
#include "tools/capture/heap_count.h"
#include "tools/capture/live_run.h"
#include "tools/png_encoding.h"

namespace {

// The virtual clock's origin; any fixed values keep runs repeatable.
constexpr uint32_t kBaseMs = 1000000;
constexpr uint64_t kBaseInterruptTime = 10000000000ull;
constexpr uint32_t kMusicFeedStepMs = 10;
// The overlay's follower runs from the frames, not on a thread: this is the
// identifier the program is given for it.
constexpr uint32_t kFollowerId = 1;

struct CaptureState {
  CaptureScript script;
  std::string out_dir;
  // Frames presented so far; the program works on frame frames_done + 1.
  // The clock reads it from any thread.
  std::atomic<int> frames_done{0};
  DWORD main_thread = 0;
  uint8_t keys[256] = {};
  uint8_t buttons[4] = {};
  int pointer_x = 0;
  int pointer_y = 0;
  bool focused = true;
  bool click_due = false;
  bool close_due = false;
  bool asked = false;
  bool cursor_hidden = false;
  int drags = 0;  // window drags the program started (the capture tool moves nothing)
  std::string started;  // what the run-after-exit step would have started
  std::vector<std::string> error_boxes;
  std::map<std::string, int> call_counts;
  std::vector<std::string> extra_lines;
  std::vector<std::string> memory_lines;
  std::mt19937 random{1};
  double first_frame_ms = -1;  // real time from process creation to the first frame
  double configured_ms = -1;   // real time from process creation to the start-up
  std::string window;           // the main window as the last frame saw it (it is gone at the end)
  std::string overlay;          // the overlay window likewise
  std::string layers;           // the layers that run, likewise (the music is freed at the end)

  // The overlay's follower, called after every frame.
  void (*follow)() = nullptr;

  // The music feeder, driven from the virtual clock.
  void (*feed)(void* context) = nullptr;
  void* feed_context = nullptr;
  uint32_t fed_until_ms = 0;
};

CaptureState capture;

// The frame now worked belongs to the live part of a live run.
bool Live() { return capture.script.live && capture.frames_done.load() + 1 >= FirstShownFrame(capture.script); }

// Applies the script's events of frame `frame`, and times its steps when
// the script asks.
void ApplyEvents(int frame) {
  const CaptureScript& script = capture.script;
  if (script.steps_first > 0) frame_cost.wanted = frame >= script.steps_first && frame <= script.steps_last;
  for (const ScriptEvent& event : capture.script.events) {
    if (event.frame != frame) continue;
    switch (event.kind) {
      case ScriptEventKind::KeyDown: capture.keys[event.a] = 0x80; break;
      case ScriptEventKind::KeyUp: capture.keys[event.a] = 0; break;
      case ScriptEventKind::MouseDown: capture.buttons[event.a] = 0x80; break;
      case ScriptEventKind::MouseUp: capture.buttons[event.a] = 0; break;
      case ScriptEventKind::Pointer:
        capture.pointer_x = event.a;
        capture.pointer_y = event.b;
        break;
      case ScriptEventKind::Click: capture.click_due = true; break;
      case ScriptEventKind::Close: capture.close_due = true; break;
      case ScriptEventKind::Focus: capture.focused = event.a != 0; break;
    }
  }
}

uint64_t FrameTicks(uint64_t per_second) {
  return static_cast<uint64_t>(capture.frames_done.load()) * per_second /
         static_cast<uint64_t>(capture.script.fps);
}

// Writes rows of 32-bit texels (B, G, R and alpha or unused in memory,
// `pitch` bytes apart) as a PNG file of RGB, or RGBA with `alpha`.
void WriteTexelsPng(const char* path, const uint8_t* rows, int pitch, int width, int height, bool alpha) {
  const int channels = alpha ? 4 : 3;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rows + static_cast<ptrdiff_t>(y) * pitch;
    uint8_t* out = &pixels[static_cast<size_t>(y) * width * channels];
    for (int x = 0; x < width; ++x, in += 4, out += channels) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      if (alpha) out[3] = in[3];
    }
  }
  const std::vector<uint8_t> png = EncodePng(pixels.data(), width, height, channels, width * channels, kPngDefault);
  if (png.empty()) return;
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
  }
}

// The back buffer's texels, read through a copy in system memory; with
// alpha when the format has it. Null for a format other than the 32-bit
// ones the device is opened with.
IDirect3DSurface9* BackBufferCopy(bool* alpha) {
  IDirect3DSurface9* back_buffer = nullptr;
  if (FAILED(engine.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer))) return nullptr;
  D3DSURFACE_DESC desc{};
  IDirect3DSurface9* copy = nullptr;
  if (SUCCEEDED(back_buffer->GetDesc(&desc)) &&
      (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
      SUCCEEDED(engine.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                           &copy, nullptr)) &&
      FAILED(engine.device->GetRenderTargetData(back_buffer, copy))) {
    copy->Release();
    copy = nullptr;
  }
  *alpha = desc.Format == D3DFMT_A8R8G8B8;
  back_buffer->Release();
  return copy;
}

// Calls `use` with the back buffer's locked texels, its size and whether
// they have alpha.
template <typename Use>
void WithBackBufferTexels(Use use) {
  bool alpha = false;
  IDirect3DSurface9* copy = BackBufferCopy(&alpha);
  if (!copy) return;
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(copy->GetDesc(&desc)) && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    use(static_cast<const uint8_t*>(locked.pBits), static_cast<int>(locked.Pitch), static_cast<int>(desc.Width),
        static_cast<int>(desc.Height), alpha);
    copy->UnlockRect();
  }
  copy->Release();
}

// Writes frame-NNNNN.png: the back buffer as it is presented.
void SaveFrame(int frame) {
  if (!engine.device) return;
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s\\frame-%05d.png", capture.out_dir.c_str(), frame);
  WithBackBufferTexels([&](const uint8_t* rows, int pitch, int width, int height, bool alpha) {
    WriteTexelsPng(path, rows, pitch, width, height, alpha);
  });
}

// The sound and the music feeder's calls for the virtual time up to now,
// one call per 10 ms, each seeing the play cursor of its moment.
void FeedMusicUntilNow() {
  const uint32_t now = HostTimeMs();
  while (capture.feed && now - capture.fed_until_ms >= kMusicFeedStepMs) {
    capture.fed_until_ms += kMusicFeedStepMs;
    RecordSoundUntil(capture.fed_until_ms - kBaseMs);
    capture.feed(capture.feed_context);
  }
  RecordSoundUntil(now - kBaseMs);
}

// Copies the back buffer onto the desktop at the main window's client
// area.
void PlaceBackBuffer(DesktopPicture& desktop) {
  POINT corner{0, 0};
  if (!ClientToScreen(engine.main_window, &corner)) return;
  WithBackBufferTexels([&](const uint8_t* rows, int pitch, int width, int height, bool) {
    PlaceOpaque(desktop, rows, pitch, width, height, corner.x, corner.y);
  });
}

// Writes desktop-NNNNN.png: the desktop with the frame at the main window's
// place and the overlay window's picture over it.
void SaveDesktop(int frame) {
  if (!engine.device || !engine.main_window) return;
  DesktopPicture desktop =
      BlankDesktop(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), capture.script.desktop_colour);
  PlaceBackBuffer(desktop);
  WindowRect place{};
  const OverlayImage& image = overlay.overlay_image;
  if (image.pixels && LayeredWindowRect(overlay.overlay_window, &place))
    ComposePremultiplied(desktop, image.pixels, image.width, image.height, place.left, place.top);
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s\\desktop-%05d.png", capture.out_dir.c_str(), frame);
  WriteTexelsPng(path, reinterpret_cast<const uint8_t*>(desktop.pixels.data()), desktop.width * 4, desktop.width,
                 desktop.height, false);
}

// The report's line about the process's memory as `frame` is presented:
// the working set, the private bytes (the commit charge, which Wine gives
// as the process's anonymous memory in use), the working set's peak so far
// and the program's own heap in use (tools/capture/heap_count.h), in KiB.
std::string MemoryLine(int frame) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  char line[160];
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    std::snprintf(line, sizeof line, "memory %d unknown", frame);
  else
    std::snprintf(line, sizeof line, "memory %d %lu %lu %lu %lld", frame,
                  static_cast<unsigned long>(counters.WorkingSetSize / 1024),
                  static_cast<unsigned long>(counters.PagefileUsage / 1024),
                  static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024),
                  static_cast<long long>(HeapBytesInUse() / 1024));
  return line;
}

// A line a step ("LABEL OWN_MS DEVICE_MS NAME") and one of their sums
// ("TOTAL_LABEL OWN_MS DEVICE_MS"), at `digits` decimals.
std::string StepCostLines(const std::vector<StepCost>& steps, StepMilliseconds (*milliseconds)(const StepCost&),
                          const char* label, const char* total_label, int digits) {
  std::string lines;
  StepMilliseconds total;
  char line[400];
  for (const StepCost& step : steps) {
    const StepMilliseconds ms = milliseconds(step);
    std::snprintf(line, sizeof line, "%s %.*f %.*f %s\n", label, digits, ms.own, digits, ms.device, step.name);
    lines += line;
    total.own += ms.own;
    total.device += ms.device;
  }
  std::snprintf(line, sizeof line, "%s %.*f %.*f\n", total_label, digits, total.own, digits, total.device);
  return lines + line;
}

// The report's lines about the steps of the frame order: the mean time per
// frame of each, in milliseconds, the program's own code and the device
// calls apart, then the whole frame's.
std::string StepLines() {
  if (capture.script.steps_first == 0) return "";
  return "steps_frames " + std::to_string(frame_cost.frames) + "\n" +
         StepCostLines(frame_cost.steps, MeanStepMilliseconds, "step", "steps_total", 4);
}

// The report's lines about the start-up: the real time from the process's
// creation to the start-up, then the time of each start-up step (to the
// first frame presented), the program's own code and the device calls
// apart, then the whole start-up's.
std::string StartupLines() {
  char line[400];
  std::snprintf(line, sizeof line, "startup_process_ms %.1f\n", capture.configured_ms);
  // A run that ends inside the start-up gives the steps made so far.
  return line + StepCostLines(frame_cost.startup_on ? frame_cost.current : frame_cost.startup,
                              StartupStepMilliseconds, "startup_step", "startup_total", 3);
}

// Real milliseconds since the process was created.
double MillisecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>(static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
  };
  return (ticks(now) - ticks(created)) / 10000.0;
}

// The report's lines about the main window: its outer rectangle, title and
// kind.
std::string DescribeWindow() {
  if (!engine.main_window) return "";
  const WindowRect outer = MainWindowRect();
  char title[256] = {};
  GetWindowTextA(engine.main_window, title, sizeof title);
  char lines[512];
  std::snprintf(lines, sizeof lines, "window %d %d %d %d\ntitle %s\nwindowed %d\n", outer.left, outer.top,
                outer.width, outer.height, title, engine.present_params.Windowed ? 1 : 0);
  return lines;
}

// A text on one report line: line breaks written as \n.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\n')
      line += "\\n";
    else if (c != '\r')
      line += c;
  }
  return line;
}

// The report's lines about the overlay window's outer rectangle and which
// window is in the foreground (main, other or none).
std::string DescribeOverlay() {
  const HWND foreground = GetForegroundWindow();
  const char* in_front = !foreground ? "none" : foreground == engine.main_window ? "main" : "other";
  WindowRect place{};
  char lines[200];
  if (!LayeredWindowRect(overlay.overlay_window, &place))
    std::snprintf(lines, sizeof lines, "overlay none\nforeground %s\n", in_front);
  else
    std::snprintf(lines, sizeof lines, "overlay %d %d %d %d\nforeground %s\n", place.left, place.top, place.width,
                  place.height, in_front);
  return lines;
}

std::string ResetLines() {
  const ResetCounts& r = engine.resets;
  char line[200];
  std::snprintf(line, sizeof line, "resets %d\nreset_attempts %d\nreset_result 0x%08lx\nunshown_frames %d\n", r.done,
                r.attempts, static_cast<unsigned long>(r.last_result), r.unshown_frames);
  return line;
}

// The report's lines about the end: each kind the engine released, in its
// order, with how many and the references still held elsewhere.
std::string ReleasedLines() {
  std::string lines;
  for (const ReleasedKind& kind : engine.released) {
    char line[200];
    std::snprintf(line, sizeof line, "released %s %d %lu\n", kind.kind, kind.objects, kind.references_left);
    lines += line;
  }
  return lines;
}

std::string FailedCallLines() {
  std::string lines = "failed_calls " + std::to_string(FailedCallCount()) + "\n";
  for (const FailedCall& call : FailedCalls()) {
    char line[400];
    std::snprintf(line, sizeof line, "failed_call %s %s:%d 0x%08lx x%d\n", call.what, call.file, call.line,
                  static_cast<unsigned long>(static_cast<uint32_t>(call.result)), call.count);
    lines += line;
  }
  return lines;
}

void WriteReport(const char* how, int exit_code) {
  std::string report;
  char line[512];
  std::snprintf(line, sizeof line, "end %s\nexit_code %d\nframes %d\n", how, exit_code, capture.frames_done.load());
  report += line;
  report += "asked " + std::string(capture.asked ? "yes" : "no") + "\n";
  report += "drags " + std::to_string(capture.drags) + "\n";
  report += "cursor " + std::string(capture.cursor_hidden ? "hidden" : "shown") + "\n";
  report += "run_after_exit " + (capture.started.empty() ? std::string("none") : capture.started) + "\n";
  std::snprintf(line, sizeof line, "open_result %d\nfirst_frame_ms %.1f\n", engine.last_result,
                capture.first_frame_ms);
  report += line;
  report += StartupLines();
  report += capture.window.empty() ? "window none\n" : capture.window;
  report += capture.overlay.empty() ? "overlay none\nforeground none\n" : capture.overlay;
  report += "overlay_follower " + std::to_string(overlay.follower_thread) + "\n";
  report += capture.layers.empty() ? LayerReportLines() : capture.layers;
  report += ResetLines();
  report += FailedCallLines();
  report += ReleasedLines();
  report += "error_boxes " + std::to_string(capture.error_boxes.size()) + "\n";
  for (const std::string& box : capture.error_boxes) report += "error_box " + box + "\n";
  for (const auto& [name, count] : capture.call_counts) report += "calls " + name + " " + std::to_string(count) + "\n";
  report += FinishSoundRecording();
  for (const std::string& memory : capture.memory_lines) report += memory + "\n";
  report += StepLines();
  for (const std::string& extra : capture.extra_lines) report += extra + "\n";
  report += "ended\n";
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  const std::string path = capture.out_dir + "\\report.txt";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fputs(report.c_str(), file);
    std::fclose(file);
  }
}

}  // namespace

void ConfigureCapture(const CaptureScript& script, const std::string& out_dir) {
  capture.script = script;
  capture.out_dir = out_dir;
  capture.main_thread = GetCurrentThreadId();
  capture.configured_ms = MillisecondsSinceProcessStart();
  frame_cost.startup_wanted = true;
  for (const std::string& name : script.counted_calls) capture.call_counts[name] = 0;
  engine.sprite_flush_each_draw = script.unbatched;
  StartSoundRecording(out_dir + "\\music.wav", !script.live);
  if (script.live) SetSoundSink(PlayLiveSound);
  ApplyEvents(1);
}

void AddReportLine(const std::string& line) { capture.extra_lines.push_back(OneLine(line)); }

// The run ends as the player ends, everything released, and then reports
// what the release left.
void EndCapture(const char* how, int exit_code) {
  ShutDown();
  WriteReport(how, exit_code);
  ExitProcess(static_cast<UINT>(exit_code));
}

// ---- the host layer

uint32_t HostTimeMs() { return kBaseMs + static_cast<uint32_t>(FrameTicks(1000)); }

uint64_t HostInterruptTime() { return kBaseInterruptTime + FrameTicks(10000000); }

// The virtual clock does not move while the main thread waits, so its
// waits are skipped; other threads wait for real.
void HostSleep(uint32_t ms) {
  if (GetCurrentThreadId() != capture.main_thread) Sleep(ms);
}

HostInputOpenResult HostOpenInput() {
  return capture.script.live ? OpenInputDevices(engine.main_window) : HostInputOpenResult{1, 1, 5};
}

bool HostReadKeyboard(uint8_t key_state[256]) {
  if (Live()) return ReadLiveKeyboard(key_state);
  for (int i = 0; i < 256; ++i) key_state[i] = capture.keys[i];
  return true;
}

bool HostPollMouse(uint8_t buttons[4]) {
  if (Live()) return PollLiveMouse(buttons);
  for (int i = 0; i < 4; ++i) buttons[i] = capture.buttons[i];
  return true;
}

void HostPollController() {}

void HostCursorPos(int* x, int* y) {
  POINT point{capture.pointer_x, capture.pointer_y};
  if (Live()) GetCursorPos(&point);
  *x = point.x;
  *y = point.y;
}

bool HostHasFocus() {
  if (Live()) return engine.main_window && GetFocus() == engine.main_window;
  return engine.main_window && capture.focused;
}

// The scripted focus stands for the foreground too.
bool HostIsForeground() {
  if (Live()) return engine.main_window && GetForegroundWindow() == engine.main_window;
  return engine.main_window && capture.focused;
}

void HostShowCursor(bool show) { capture.cursor_hidden = !show; }

WindowEvent HostPollEvent() {
  if (Live()) return PumpWindowEvent();
  WindowEvent event = PumpWindowEvent();
  if (event == WindowEvent::LeftButtonDown) event = WindowEvent::Other;  // only scripted clicks count
  if (capture.close_due) {
    capture.close_due = false;
    return WindowEvent::CloseRequest;
  }
  if (capture.click_due) {
    capture.click_due = false;
    return WindowEvent::LeftButtonDown;
  }
  return event;
}

// The system's move loop would wait for a real button release: count the
// drag instead (a live run lets the system drag, as the player does).
void HostDragWindow() {
  ++capture.drags;
  if (Live() && engine.main_window) SendMessageA(engine.main_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

bool HostAskYesNo(const char*, const char*) {
  capture.asked = true;
  return capture.script.answer_yes;
}

// Recorded instead of shown, so that the run goes on.
void HostShowError(const char* caption, const char* text) {
  capture.error_boxes.push_back(OneLine(std::string(caption) + " | " + text));
}

// The tool's own work here belongs to no step of the frame.
void HostFrameDone() {
  BeginHostWork();
  const int frame = capture.frames_done.load() + 1;
  if (frame == 1) capture.first_frame_ms = MillisecondsSinceProcessStart();
  if (MemorySampledAt(capture.script, frame)) capture.memory_lines.push_back(MemoryLine(frame));
  // The main window keeps its place while the frames before the moment
  // run unshown: the overlay follows it from the last of them on.
  if (capture.follow && frame + 1 >= FirstShownFrame(capture.script)) capture.follow();
  if (capture.script.capture_frames.Contains(frame)) {
    SaveFrame(frame);
    if (capture.script.compose) SaveDesktop(frame);
  }
  // Neither window moves while the frames run unshown: the system is asked
  // at the first frame and from the last unshown one on.
  if (frame == 1 || frame + 1 >= FirstShownFrame(capture.script)) {
    capture.window = DescribeWindow();
    capture.overlay = DescribeOverlay();
  }
  capture.layers = LayerReportLines();
  capture.frames_done.store(frame);
  FeedMusicUntilNow();
  if (capture.script.live && frame + 1 >= FirstShownFrame(capture.script))
    PaceLiveFrame(frame, capture.script.fps, capture.script.moment_file);
  const int last = LastFrame(capture.script);
  if (last > 0 && frame >= last) EndCapture("frames", 0);
  ApplyEvents(frame + 1);
  EndHostWork();
}

bool HostShowsFrame() { return capture.frames_done.load() + 1 >= FirstShownFrame(capture.script); }

bool HostHoldsDeviceLost() { return DeviceLostIn(capture.script, capture.frames_done.load()); }

bool HostFailsCall(const char* what) {
  if (capture.call_counts.empty() && capture.script.failing_calls.empty()) return false;
  const std::string name(what);
  const auto counted = capture.call_counts.find(name);
  if (counted != capture.call_counts.end()) ++counted->second;
  const auto failing = capture.script.failing_calls.find(name);
  if (failing == capture.script.failing_calls.end() || failing->second == 0) return false;
  if (failing->second > 0) --failing->second;
  NoteRefusedCall(what);
  return true;
}

bool HostStartMusicFeeder(void (*feed)(void* context), void* context) {
  if (capture.feed || !feed) return false;
  capture.feed = feed;
  capture.feed_context = context;
  capture.fed_until_ms = HostTimeMs();
  CountMusicFeederStart();
  return true;
}

bool HostStopMusicFeeder() {
  capture.feed = nullptr;
  return true;
}

uint32_t HostStartOverlayFollower(void (*follow)()) {
  if (capture.follow || !follow) return 0;
  capture.follow = follow;
  follow();
  return kFollowerId;
}

bool HostStopOverlayFollower() {
  capture.follow = nullptr;
  return true;
}

int HostRandom(int n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n)(capture.random);
}

bool HostStartProgram(const char* command_line) {
  capture.started = std::string("program ") + command_line;
  return true;
}

bool HostOpenWithDefaultAction(const char* path, const char* folder) {
  capture.started = std::string("default_action ") + path + " in " + (folder ? folder : "(none)");
  return true;
}

void HostEndProcess(int exit_code) { EndCapture("program", exit_code); }
