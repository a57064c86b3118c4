// Running the Windows programs under Wine from native tests: templates
// built with the authoring tool, the capture tool with a script (and the
// Linux player with the same script, to compare with), the real
// player in the background, its window seen through the X tools, and the
// captured frames as pixels.
//
// The tests need the Windows build: tools/test.sh sets MARQUEE_WIN32_DIR,
// MARQUEE_PACK and MARQUEE_WINE_PREFIXES, and ctest gives each test a Wine
// prefix of its own for its run, with an X screen (see tools/test.sh).
// Without them a test fails, saying what is missing: none of them skips.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What of the environment the tests need is missing; empty when all is
// there.
std::string MissingForWine();

#define REQUIRE_WINE()                                                                       \
  do {                                                                                       \
    const std::string missing = MissingForWine();                                            \
    ASSERT_TRUE(missing.empty()) << "the Wine tests run under tools/test.sh; missing: " << missing; \
  } while (0)

std::string Win32Dir();
// The Wine prefix of this test: its ctest slot's, else WINEPREFIX.
std::string WinePrefix();
// The home folder this test's Wine programs run with, inside the prefix:
// its .asoundrc sends all sound to the file sound.raw there, so that
// DirectSound works on a machine without a sound card.
std::string WineHome();

// A fresh folder under /tmp, removed again at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// The Wine path of a Unix path (Z:\...).
std::string WinePath(const std::string& unix_path);

void WriteTextFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

// A copy of leave-mark.exe in `dir`: started, it leaves the file
// `<its path>.ran`.
std::string MarkProgram(const TempDir& dir, const std::string& name = "mark.exe");
// Whether the mark program left its mark, waiting up to `seconds` for it.
bool MarkLeft(const std::string& program, double seconds = 5);

// Builds a raw template block from manifest text; fails the test on error.
// `options` go to marquee-pack build (e.g. "--accept-effect-errors").
std::string BuildTemplate(const TempDir& dir, const std::string& manifest, const std::string& name = "template",
                          const std::string& options = "");

// A copy of marquee.exe in `dir` with the block patched from the manifest.
std::string PatchedPlayer(const TempDir& dir, const std::string& manifest, const std::string& name = "player");

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const;  // 0xRRGGBB
  bool empty() const { return rgb.empty(); }
};
Image LoadPng(const std::string& path);

struct CaptureRun {
  // The exit status; a run that Wine's server killed after its complete
  // report counts with the exit code it reported (see RunScripted).
  int status = -1;
  std::map<std::string, std::string> report;  // the last line of each key
  std::vector<std::string> lines;              // the whole report
  std::string out_dir;
  std::string Report(const std::string& key) const;
  // What follows the key on each of its lines, in order.
  std::vector<std::string> ReportAll(const std::string& key) const;
  Image Frame(int frame) const;
  std::string FramePath(int frame) const;
};

// Runs marquee-capture.exe on a template with script lines (and more
// options, already quoted for the shell), on the test's screen.
CaptureRun RunCapture(const TempDir& dir, const std::string& template_path, const std::vector<std::string>& script,
                      const std::string& run_name = "capture", const std::string& options = "");

// An X server of its own, 1024 x 768 like every test screen: the Wine
// processes of one prefix share their idea of the screen, so every screen
// they meet must have the same size. A prefix's desktop stays bound to the
// screen of its first process: when that server goes, the prefix's later
// processes may be killed, so tests use TestScreen.
struct XServer {
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  std::string display;
  pid_t pid = -1;
};

// Runs the Linux player (marquee-linux) on a template with the same script
// lines, natively on the test's screen: it writes what the capture tool
// writes.
CaptureRun RunLinuxCapture(const TempDir& dir, const std::string& template_path, const std::vector<std::string>& script,
                           const std::string& run_name = "linux");

// Runs the web page in `page_dir` (marquee-pack web) scripted with the same
// lines in headless Chromium (tests/web/run_page.sh): the page's program
// sends back what the capture tool writes.
CaptureRun RunWebCapture(const TempDir& dir, const std::string& page_dir, const std::vector<std::string>& script,
                         const std::string& run_name = "web");

// Runs one scene of engine-scenes.exe (see engine_scenes.cpp) with script
// lines, on the test's screen.
CaptureRun RunScene(const TempDir& dir, const std::string& scene, const std::vector<std::string>& script);

// The test's 1024 x 768 screen: its prefix slot's (tools/test.sh starts
// one per slot), else one of the test process's own.
std::string TestScreen();

// The real player, started in the background; Wine's output goes to
// `log`.
struct Player {
  Player(const std::string& exe, const std::string& display = "");
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  // Waits up to `seconds` for the process to end; true with its exit code.
  bool WaitExit(double seconds, int* exit_code);
  pid_t pid = -1;
  std::string display;
  std::string log;  // what Wine printed: the executable's path + ".log"
  bool ended = false;
  int exit_code = -1;  // -1 when it ended by a signal
  int signal = 0;
};

struct WindowInfo {
  std::string id;  // empty when not found
  int x = 0, y = 0, width = 0, height = 0;
  std::string name;
  std::string class_name;  // the executable's file name for Wine's windows
};

// The viewable top-level windows of a display.
std::vector<WindowInfo> TopLevelWindows(const std::string& display);

// Expects the window centred on the 1024 x 768 test screen with that size.
void ExpectCentredWindow(const WindowInfo& window, int width, int height);

// Waits up to `seconds` for a viewable top-level window that `matches`.
WindowInfo WaitWindow(const std::string& display, double seconds,
                      const std::function<bool(const WindowInfo&)>& matches);
// ... whose name is `name`.
WindowInfo WaitWindowNamed(const std::string& display, const std::string& name, double seconds);
// Whether any top-level window of the executable is viewable now.
bool HasWindowOf(const std::string& display, const std::string& exe_name);

// Holds a key down in a window for a moment, so that a polling reader sees
// it (xdotool key names: Escape, F12, alt+F4 ...).
void HoldKey(const std::string& display, const std::string& window, const std::string& key, double seconds = 0.3);
// A key held down until ReleaseKey.
void PressKey(const std::string& display, const std::string& window, const std::string& key);
void ReleaseKey(const std::string& display, const std::string& window, const std::string& key);
void PressKeys(const std::string& display, const std::string& window, const std::string& keys);

// Presses the left mouse button at (x, y) of the display, moves the mouse
// to (to_x, to_y) with the button held, and lets it go.
void DragMouse(const std::string& display, int x, int y, int to_x, int to_y);

// The display's whole screen as xcompmgr or the X server shows it
// (`import -window root`); empty when it cannot be taken.
Image Screenshot(const std::string& display, const TempDir& dir);

// xcompmgr -n on a display for the record's life: the X server then blends
// partly transparent pixels of layered windows with what lies behind them
// (without it they are shown as they are, and only alpha 0 is cut out).
struct Compositor {
  explicit Compositor(const std::string& display);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;
  pid_t pid = -1;
};

// Asks the window of that title to close (WM_CLOSE, as its Close command
// does), through a Windows program in the test's prefix; true when the
// window was there.
bool CloseWindowNamed(const std::string& display, const std::string& title);

// Runs a program of the Windows build (its file name in MARQUEE_WIN32_DIR)
// with these arguments (already quoted for the shell) in the test's prefix
// and on its screen; returns what it printed.
std::string RunWindowsProgram(const std::string& program, const std::string& arguments, int* status = nullptr);

// Runs a shell command; returns its output. `status` gets the exit status.
std::string Shell(const std::string& command, int* status = nullptr);
