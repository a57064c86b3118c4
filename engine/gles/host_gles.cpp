/*
 * Answers the engine's host calls for time, input, questions, music and starting files, from the
 * real system when live or from a script when scripted. One HostState holds everything, and
 * ConfigureGlHost must fill it before the show starts. HostFrameDone drives the run: in scripted
 * mode it saves the frame if asked, advances the virtual clock, feeds the music up to the new time
 * and applies the next frame's events. EndRun is the common way out, from the script's last frame
 * or from the program itself, and writes the report when scripted.
 */
#include "engine/gles/host_gles.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "app/layer_report.h"
#include "engine/gles/gl_engine.h"
#include "engine/gles/gl_pictures.h"
#include "engine/gles/gl_window.h"
#include "engine/gles/sound_output.h"
#include "engine/host.h"
#include "engine/random_draw.h"
#include "tools/capture/capture_sound.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
extern char** environ;
#endif

namespace {

// Both clocks start at 1000 seconds: this one in milliseconds, the next in units of 100 ns. Sound
// recording is given times with this base taken off, so its timeline starts at zero.
constexpr uint32_t kBaseMs = 1000000;
constexpr uint64_t kBaseInterruptTime = 10000000000ull;
// The virtual clock jumps a whole frame at once, so the feeder is called in steps of this size
// within the jump.
constexpr uint32_t kMusicFeedStepMs = 10;

struct HostState {
  GlHostOptions options;
  std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
  // Frames finished so far; in scripted mode the clocks are computed from this alone.
  int frames_done = 0;
  // The script's own input, kept apart from gl_input so that real keys and mouse movements cannot
  // disturb a scripted run.
  uint8_t keys[256] = {};
  uint8_t buttons[4] = {};
  int pointer_x = 0, pointer_y = 0;
  bool focused = true;
  // One-shot requests: HostPollEvent clears each as it hands it out.
  bool click_due = false, close_due = false;
  bool asked = false;
  int drags = 0;
  std::string started;
  std::vector<std::string> error_boxes;
  // The fixed seed makes a scripted run draw the same numbers each time; a live run is seeded
  // again from the clock.
  std::mt19937 random{1};
  void (*follow)() = nullptr;
  void (*feed)(void*) = nullptr;
  void* feed_context = nullptr;
  uint32_t fed_until_ms = 0;
  // Taken at the end of each scripted frame, so the report describes the last finished frame even
  // if the program has since taken its layers or window down.
  std::string layers;
  std::string window;  // the report's window lines as of the last frame
};

HostState host;

bool Scripted() { return host.options.scripted; }

// Events of the same frame are applied in script order, so a later one for the same key or button
// wins. The codes are used directly as indices and must fit the arrays.
void ApplyEvents(int frame) {
  for (const ScriptEvent& event : host.options.script.events) {
    if (event.frame != frame) continue;
    switch (event.kind) {
      case ScriptEventKind::KeyDown: host.keys[event.a] = 0x80; break;
      case ScriptEventKind::KeyUp: host.keys[event.a] = 0; break;
      case ScriptEventKind::MouseDown: host.buttons[event.a] = 0x80; break;
      case ScriptEventKind::MouseUp: host.buttons[event.a] = 0; break;
      case ScriptEventKind::Pointer:
        host.pointer_x = event.a;
        host.pointer_y = event.b;
        break;
      case ScriptEventKind::Click: host.click_due = true; break;
      case ScriptEventKind::Close: host.close_due = true; break;
      case ScriptEventKind::Focus: host.focused = event.a != 0; break;
    }
  }
}

uint64_t FrameTicks(uint64_t per_second) {
  // Multiplying before dividing keeps rounding from adding up over frames. At 30 fps in
  // milliseconds, frame 1 is at 33, frame 2 at 66 and frame 3 at exactly 100. The script's fps
  // must not be zero.
  return static_cast<uint64_t>(host.frames_done) * per_second / static_cast<uint64_t>(host.options.script.fps);
}

std::string OutPath(const std::string& name) { return host.options.out_dir + "/" + name; }

#ifdef __EMSCRIPTEN__
// The page sends what a scripted run writes to the server it came from,
// and the run goes on once the server has it.
EM_ASYNC_JS(void, SendFileToPage, (const char* path, const char* name), {
  const bytes = FS.readFile(UTF8ToString(path));
  try {
    // Awaiting the upload holds the program here, so a run cannot end while its files are still on
    // their way.
    await fetch('upload/' + UTF8ToString(name), {method: 'POST', body: bytes});
  } catch (error) {
    // A failed upload is only logged; the run continues without it.
    console.log('upload of ' + UTF8ToString(name) + ' failed: ' + error);
  }
});
EM_JS(void, TellPageShowEnded, (int code), {
  if (Module.onShowEnded) Module.onShowEnded(code);
});
EM_ASYNC_JS(void, WaitForNextAnimationFrame, (), {
  await new Promise(resolve => requestAnimationFrame(resolve));
});
#endif

void Publish(const std::string& name) {
#ifdef __EMSCRIPTEN__
  SendFileToPage(OutPath(name).c_str(), name.c_str());
#else
  (void)name;
#endif
}

void SaveFrame(int frame) {
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // Nothing is written when there is no back buffer to read, as before the device is ready.
  if (pixels.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "frame-%05d.png", frame);
  if (WritePng(OutPath(name).c_str(), pixels.data(), gl_device.back_buffer.width, gl_device.back_buffer.height))
    Publish(name);
}

// Catches the music up with the virtual clock. If the feeder started at 0 and the first frame ends
// at 33 ms, it runs for 10, 20 and 30, and the recording then goes on to 33; the next frame,
// ending at 66, continues with 40, 50 and 60.
void FeedMusicUntilNow() {
  const uint32_t now = HostTimeMs();
  // The feeder is tested on each round because it may be stopped from within its own call.
  while (host.feed && now - host.fed_until_ms >= kMusicFeedStepMs) {
    host.fed_until_ms += kMusicFeedStepMs;
    // The sound up to this step is recorded before the feeder runs, so what it changes in the
    // stream cannot affect time already past.
    RecordSoundUntil(host.fed_until_ms - kBaseMs);
    host.feed(host.feed_context);
  }
  // Records the part of a step left over, and the whole frame when no feeder is set.
  RecordSoundUntil(now - kBaseMs);
}

std::string WindowLines() {
  const WindowRect r = GlWindowRect();
  char lines[200];
  std::snprintf(lines, sizeof lines, "window %d %d %d %d\nwindowed %d\n", r.left, r.top, r.width, r.height,
                gl_engine.full_screen ? 0 : 1);
  return lines;
}

[[noreturn]] void EndRun(const char* how, int exit_code) {
  if (Scripted()) {
    std::string report = std::string("end ") + how + "\nexit_code " + std::to_string(exit_code) + "\nframes " +
                         std::to_string(host.frames_done) + "\n";
    report += std::string("asked ") + (host.asked ? "yes" : "no") + "\n";
    report += "drags " + std::to_string(host.drags) + "\n";
    report += "run_after_exit " + (host.started.empty() ? std::string("none") : host.started) + "\n";
    report += "open_result " + std::to_string(gl_engine.last_result) + "\n";
    // The snapshots are empty only if the run ends before its first finished frame; the current
    // state is reported then.
    report += host.window.empty() ? WindowLines() : host.window;
    report += host.layers.empty() ? LayerReportLines() : host.layers;
    report += "error_boxes " + std::to_string(host.error_boxes.size()) + "\n";
    for (const std::string& box : host.error_boxes) report += "error_box " + box + "\n";
    // Runs before music.wav is published below, so that the recording is finished when the page
    // reads the file.
    report += FinishSoundRecording();
    report += "ended\n";
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    if (FILE* file = std::fopen(OutPath("report.txt").c_str(), "wb")) {
      std::fputs(report.c_str(), file);
      std::fclose(file);
    }
    Publish("music.wav");
    Publish("report.txt");
  }
  std::fflush(stdout);
  CloseSoundOutput();
#ifdef __EMSCRIPTEN__
  CloseGlWindow();
  TellPageShowEnded(exit_code);
  emscripten_force_exit(exit_code);
#endif
  std::exit(exit_code);
}

// Makes a text fit one report line: a line break becomes a backslash and an n, and carriage
// returns are dropped.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\n') line += "\\n";
    else if (c != '\r') line += c;
  }
  return line;
}

// A path of the template's (written for Windows) as a path here.
std::string LocalPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

#ifndef __EMSCRIPTEN__
bool CommandExists(const char* name) {
  const std::string test = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(test.c_str()) == 0;
}

// Single quotes stop the shell from interpreting the text. A quote inside closes the string, adds
// an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Tells whether the program could be started, not how it ended; it is not waited for. The pointers
// borrow from args, which outlives the call, and the list must end in a null.
bool Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's close control: the show is asked to close, as a window's
// close button asks it.
extern "C" EMSCRIPTEN_KEEPALIVE void MarqueeRequestClose() { host.close_due = true; }
#endif

void ConfigureGlHost(const GlHostOptions& options) {
  // Stored first, since OutPath and ApplyEvents below read the options from host.
  host.options = options;
  if (options.scripted) {
    StartSoundRecording(OutPath("music.wav"));
    // Frames count from 1, and HostFrameDone only applies events for the frame after the one
    // finished, so the first frame's must be in place before the show begins.
    ApplyEvents(1);
  } else {
    host.random.seed(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  }
}

// ---- clock

uint32_t HostTimeMs() {
  if (Scripted()) return kBaseMs + static_cast<uint32_t>(FrameTicks(1000));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - host.origin);
  return kBaseMs + static_cast<uint32_t>(ms.count());
}

uint64_t HostInterruptTime() {
  if (Scripted()) return kBaseInterruptTime + FrameTicks(10000000);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - host.origin);
  // Nanoseconds become units of 100 ns, the same unit the scripted branch gets with ten million
  // ticks a second.
  return kBaseInterruptTime + static_cast<uint64_t>(ns.count()) / 100;
}

void HostSleep(uint32_t ms) {
  // The virtual clock moves only when a frame is finished, so sleeping would slow the run without
  // passing any of its time.
  if (Scripted()) return;
#ifdef __EMSCRIPTEN__
  (void)ms;
#else
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}

// ---- input

HostInputOpenResult HostOpenInput() { return HostInputOpenResult{1, 1, 5}; }

bool HostReadKeyboard(uint8_t key_state[256]) {
  const uint8_t* keys = Scripted() ? host.keys : gl_input.keys;
  for (int i = 0; i < 256; ++i) key_state[i] = keys[i];
  return true;
}

bool HostPollMouse(uint8_t buttons[4]) {
  const uint8_t* from = Scripted() ? host.buttons : gl_input.buttons;
  for (int i = 0; i < 4; ++i) buttons[i] = from[i];
  return true;
}

void HostPollController() {}

void HostCursorPos(int* x, int* y) {
  *x = Scripted() ? host.pointer_x : gl_input.cursor_x;
  *y = Scripted() ? host.pointer_y : gl_input.cursor_y;
}

// Without a window there is no focus in either mode, whatever the script says.
bool HostHasFocus() { return gl_engine.window && (Scripted() ? host.focused : gl_input.focused); }
bool HostIsForeground() { return HostHasFocus(); }

void HostShowCursor(bool show) {
  if (!Scripted() && gl_engine.window)
    glfwSetInputMode(gl_engine.window, GLFW_CURSOR, show ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

WindowEvent HostPollEvent() {
  // The window is polled even when scripted, which keeps it responsive and still lets a real close
  // request through.
  WindowEvent event = PollGlWindowEvent();
  // Tested before the mode because the page's close control sets this flag in live runs too.
  if (host.close_due) {
    host.close_due = false;
    return WindowEvent::CloseRequest;
  }
  if (!Scripted()) return event;
  if (host.click_due) {
    host.click_due = false;
    return WindowEvent::LeftButtonDown;
  }
  // A real click in a scripted run is turned into Other, so that only the script's clicks count.
  return event == WindowEvent::LeftButtonDown ? WindowEvent::Other : event;
}

// No window system here moves a window for a program the way the Windows
// title bar does; the drag is left to the window manager (Alt + drag).
void HostDragWindow() { ++host.drags; }

// ---- message boxes

bool HostAskYesNo(const char* caption, const char* text) {
  // Noted before any answer is chosen, so the report can tell that the question came up even when
  // it was answered beforehand.
  host.asked = true;
  if (Scripted()) return host.options.script.answer_yes;
  if (host.options.full_screen_answer >= 0) return host.options.full_screen_answer == 1;
#ifdef __EMSCRIPTEN__
  (void)caption, (void)text;
  return false;
#else
  // A desktop's own question box where there is one; a question on the
  // terminal otherwise; no answer at all counts as No.
  if (std::getenv("DISPLAY") && CommandExists("zenity")) {
    const std::string command = "zenity --question --title=" + Quoted(caption) + " --text=" + Quoted(text) +
                                " >/dev/null 2>&1";
    // zenity exits with 0 for Yes; No, a closed box or a failure to start all count as No.
    return std::system(command.c_str()) == 0;
  }
  if (isatty(STDIN_FILENO)) {
    std::printf("%s [y/N] ", text);
    std::fflush(stdout);
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin)) return false;
    return line[0] == 'y' || line[0] == 'Y';
  }
  return false;
#endif
}

void HostShowError(const char* caption, const char* text) {
  // A box would hold up an unattended run, so the text is kept for the report instead.
  if (Scripted()) {
    host.error_boxes.push_back(OneLine(std::string(caption) + " | " + text));
    return;
  }
  std::fprintf(stderr, "%s\n%s\n", caption, text);
#ifndef __EMSCRIPTEN__
  if (std::getenv("DISPLAY") && CommandExists("zenity")) {
    const std::string command = "zenity --error --no-markup --title=" + Quoted(caption) + " --text=" + Quoted(text) +
                                " >/dev/null 2>&1";
    std::system(command.c_str());
  }
#endif
}

// ---- frames

void HostFrameDone() {
  // The overlay follows in both modes, and before a scripted frame is captured.
  if (host.follow) host.follow();
  if (!Scripted()) {
    PumpSoundOutput();
    if (host.feed) host.feed(host.feed_context);
#ifdef __EMSCRIPTEN__
    // Gives control back to the browser until it is ready for another frame; without this the page
    // could neither paint nor deliver input.
    WaitForNextAnimationFrame();
#endif
    return;
  }
  const int frame = host.frames_done + 1;
  if (host.options.script.capture_frames.Contains(frame)) SaveFrame(frame);
  host.layers = LayerReportLines();
  host.window = WindowLines();
  // Moves the virtual clock on by one frame, so it has to come before the music is fed up to the
  // new time.
  host.frames_done = frame;
  FeedMusicUntilNow();
  const int last = LastFrame(host.options.script);
  // A last frame of 0 or less sets no limit, and the show runs until the program ends it.
  if (last > 0 && frame >= last) EndRun("frames", 0);
  ApplyEvents(frame + 1);
#ifdef __EMSCRIPTEN__
  WaitForNextAnimationFrame();
#endif
}

bool HostHoldsDeviceLost() { return false; }
bool HostFailsCall(const char*) { return false; }

// ---- music

bool HostStartMusicFeeder(void (*feed)(void* context), void* context) {
  // One feeder at a time: a second start is refused until the first is stopped.
  if (host.feed || !feed) return false;
  host.feed = feed;
  host.feed_context = context;
  // Feeding counts from the moment of the start, so the time before it is not made up for.
  host.fed_until_ms = HostTimeMs();
  CountMusicFeederStart();
  return true;
}

bool HostStopMusicFeeder() {
  host.feed = nullptr;
  return true;
}

uint32_t HostStartOverlayFollower(void (*follow)()) {
  if (host.follow || !follow) return 0;
  host.follow = follow;
  // Called once at once, so the overlay is in place before the next frame ends.
  follow();
  return 1;
}

bool HostStopOverlayFollower() {
  host.follow = nullptr;
  return true;
}

int HostRandom(int n) { return DrawUniform(host.random, n); }

// ---- files, starting a file and ending

int64_t HostFileSize(const char* path) {
#ifdef __EMSCRIPTEN__
  (void)path;
  return -1;  // a page has no files of the visitor's to start
#else
  struct stat info {};
  // A folder is reported like a missing file, with -1.
  if (stat(LocalPath(path).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
#endif
}

// A program is started only when the file is one this system can run;
// every other file goes to its default application.
bool HostStartProgram(const char* command_line) {
  std::string line = command_line;
  std::string file = line;
  if (!line.empty() && line[0] == '"') {
    const size_t end = line.find('"', 1);
    // The search starts after the opening quote, so the length is end - 1: for "ab" /x the closing
    // quote is at 3 and two characters are taken. Without a closing quote the rest of the line is
    // used.
    file = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  file = LocalPath(file);
  // A scripted run starts nothing; it notes the request for the report and claims success.
  if (Scripted()) {
    host.started = std::string("program ") + command_line;
    return true;
  }
#ifdef __EMSCRIPTEN__
  return false;
#else
  if (access(file.c_str(), X_OK) != 0) return false;
  return Spawn({file});
#endif
}

bool HostOpenWithDefaultAction(const char* path, const char* folder) {
  if (Scripted()) {
    host.started = std::string("default_action ") + path + " in " + (folder ? folder : "(none)");
    return true;
  }
#ifdef __EMSCRIPTEN__
  (void)path;
  return false;
#else
  return Spawn({"xdg-open", LocalPath(path)});
#endif
}

// The report says "program" for this ending and "frames" when the script's last frame was reached.
void HostEndProcess(int exit_code) { EndRun("program", exit_code); }
