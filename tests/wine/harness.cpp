/*
 * Runs the programs under test through shell commands and forked children, and turns what they
 * leave behind into values a test can check. The environment is the shared state: the ctest slot
 * in it selects the Wine prefix, the home folder and the screen, and it is read again on every
 * call. Scripted runs meet in one function that builds a command line, waits for its end and
 * parses the report file. The X server, the compositor and the background player are forked
 * children, which their destructors end and reap. Windows are found by polling the text output of
 * X tools.
 */
#include "tests/wine/harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one look the same to callers, which test with empty(); building a
// std::string from the null that getenv gives would be undefined.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'. Empty text becomes '', which still counts as
// one argument.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The assignment reaches only the first simple command after it, so a list of commands has to be
// wrapped in one sh (see DragMouse). An empty display leaves the inherited DISPLAY in force.
std::string WithDisplay(const std::string& display, const std::string& command) {
  return display.empty() ? command : "DISPLAY=" + display + " " + command;
}

// Calling WineHome here also creates the home folder and its sound configuration, so both exist
// before the command starts.
std::string WithPrefix(const std::string& command) {
  return "WINEPREFIX=" + Quote(WinePrefix()) + " HOME=" + Quote(WineHome()) + " " + command;
}

void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

std::string MissingForWine() {
  std::string missing;
  const auto need = [&missing](bool there, const std::string& what) {
    if (!there) missing += (missing.empty() ? "" : ", ") + what;
  };
  need(!Env("MARQUEE_WIN32_DIR").empty(), "MARQUEE_WIN32_DIR");
  need(!Env("MARQUEE_PACK").empty(), "MARQUEE_PACK");
  need(!WinePrefix().empty(), "a Wine prefix (MARQUEE_WINE_PREFIXES or WINEPREFIX)");
  // Without this guard an unset folder would be reported as a row of missing paths such as
  // "/marquee.exe", hiding the one real cause.
  if (!Env("MARQUEE_WIN32_DIR").empty())
    for (const char* program : {"marquee.exe", "marquee-capture.exe", "engine-scenes.exe", "leave-mark.exe",
                                "close-window.exe", "picture-loader.exe", "host-threads.exe"})
      need(fs::exists(Env("MARQUEE_WIN32_DIR") + "/" + program), Env("MARQUEE_WIN32_DIR") + "/" + program);
  if (!Env("MARQUEE_PACK").empty()) need(fs::exists(Env("MARQUEE_PACK")), Env("MARQUEE_PACK"));
  int status = -1;
  // The chain gives a single status for all the tools, which is why the message below can only
  // name them as a group.
  Shell("command -v wine && command -v Xvfb && command -v xwininfo && command -v xdotool && command -v import && "
        "command -v xcompmgr",
        &status);
  need(status == 0, "wine, Xvfb, xwininfo, xdotool, import or xcompmgr");
  return missing;
}

std::string Win32Dir() { return Env("MARQUEE_WIN32_DIR"); }

namespace {

// The prefix slot ctest handed this test ("id:N,slots:1"), or empty.
std::string SlotId() {
  const std::string slot = Env("CTEST_RESOURCE_GROUP_0_WINE");
  const size_t id = slot.find("id:");
  if (id == std::string::npos) return "";
  // For "id:2,slots:1" the id starts at 0 and the comma is at 4, so this takes one character from
  // position 3: "2". With no comma the count becomes huge and substr takes the rest of the text.
  return slot.substr(id + 3, slot.find(',', id) - id - 3);
}

}  // namespace

std::string WinePrefix() {
  const std::string slot = SlotId(), prefixes = Env("MARQUEE_WINE_PREFIXES");
  // Slot 2 with prefixes in /p gives /p/2. Both values are needed; with either one empty the
  // choice falls to WINEPREFIX, and an empty result is what MissingForWine reports.
  if (!slot.empty() && !prefixes.empty()) return prefixes + "/" + slot;
  return Env("WINEPREFIX");
}

std::string WineHome() {
  const std::string home = WinePrefix() + "/home";
  const std::string asoundrc = home + "/.asoundrc";
  // The file is written once per prefix and then left alone, so a change to the text below does
  // not reach a prefix that already has one.
  if (!fs::exists(asoundrc)) {
    fs::create_directories(home);
    WriteTextFile(asoundrc, "pcm.!default { type file; slave.pcm \"null\"; file \"" + home +
                                "/sound.raw\"; format \"raw\" }\n");
  }
  return home;
}

std::string Shell(const std::string& command, int* status) {
  // The output goes through a file, not a pipe: Wine's helper processes
  // inherit the command's descriptors and outlive it, so a pipe would never
  // see its end.
  char name[] = "/tmp/marquee-shell-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  // The parentheses make the redirections cover the whole command, even a list joined by && or a
  // semicolon. Input comes from /dev/null so that no program can wait for the terminal.
  const int result = std::system(("(" + command + ") >" + name + " 2>&1 </dev/null").c_str());
  // The shell reports a command killed by a signal as 128 plus the signal's number, so SIGKILL
  // appears as 137; -1 means that the shell itself did not exit normally.
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  std::ifstream file(name, std::ios::binary);
  std::ostringstream output;
  output << file.rdbuf();
  // Helper processes that still hold the file open can go on writing to it after this; what they
  // print after the read above is lost.
  unlink(name);
  return output.str();
}

TempDir::TempDir() {
  fs::create_directories("/tmp/marquee-tests");
  char pattern[] = "/tmp/marquee-tests/run-XXXXXX";
  // mkdtemp replaces the X's in place and creates the folder, but not its parent, hence the call
  // above.
  path = mkdtemp(pattern);
}

TempDir::~TempDir() {
  // Any non-empty value keeps the folder for a look at its files. The error_code overload is used
  // because an exception leaving a destructor would end the test process.
  if (Env("MARQUEE_KEEP_TEST_FILES").empty()) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
}

std::string WinePath(const std::string& unix_path) {
  // Wine maps drive Z: to the Unix root by default, so the path must be absolute: /tmp/a becomes
  // Z:\tmp\a.
  std::string path = "Z:" + unix_path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::string MarkProgram(const TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  // Without overwrite_existing this throws when the file is already there, so a second mark
  // program in the same folder needs another name.
  fs::copy_file(Win32Dir() + "/leave-mark.exe", path);
  return path;
}

bool MarkLeft(const std::string& program, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The file is looked for before the clock, so even a wait of 0 seconds checks once. The name
  // matches what leave-mark.exe builds from its own path.
  while (!FileExists(program + ".ran")) {
    if (std::chrono::steady_clock::now() > until) return false;
    SleepSeconds(0.1);
  }
  return true;
}

std::string BuildTemplate(const TempDir& dir, const std::string& manifest, const std::string& name,
                          const std::string& options) {
  const std::string manifest_path = dir.File(name + ".toml");
  const std::string block = dir.File(name + ".bin");
  WriteTextFile(manifest_path, manifest);
  int status = 0;
  const std::string output =
      Shell(Quote(Env("MARQUEE_PACK")) + " build " + options + " " + Quote(manifest_path) + " -o " + Quote(block) + " 2>&1",
            &status);
  // A failed expectation marks the test as failed but does not stop it: the path is returned all
  // the same, and the block may not exist. The tool's output goes into the message.
  EXPECT_EQ(status, 0) << output;
  return block;
}

std::string PatchedPlayer(const TempDir& dir, const std::string& manifest, const std::string& name) {
  const std::string manifest_path = dir.File(name + ".toml");
  const std::string exe = dir.File(name + ".exe");
  WriteTextFile(manifest_path, manifest);
  // Overwriting lets a test call this again with the same name: patching then starts from a fresh
  // copy, not from the one patched before.
  fs::copy_file(Win32Dir() + "/marquee.exe", exe, fs::copy_options::overwrite_existing);
  int status = 0;
  const std::string output =
      Shell(Quote(Env("MARQUEE_PACK")) + " patch " + Quote(exe) + " " + Quote(manifest_path) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << output;
  return exe;
}

uint32_t Image::At(int x, int y) const {
  // Rows follow each other without padding, three bytes a pixel: in an image 10 wide, (2, 1)
  // starts at byte (1 * 10 + 2) * 3 = 36. There is no range check, so x and y must lie inside the
  // image, and an empty image has no valid pixel.
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2];
}

Image LoadPng(const std::string& path) {
  Image image;
  int channels = 0;
  // The last argument makes stb_image deliver RGB whatever the file holds, so alpha is dropped;
  // `channels` receives the file's own count and is not used.
  unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
  if (!pixels) return Image{};
  image.rgb.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 3);
  stbi_image_free(pixels);
  return image;
}

std::string CaptureRun::Report(const std::string& key) const {
  const auto it = report.find(key);
  return it == report.end() ? std::string() : it->second;
}

std::vector<std::string> CaptureRun::ReportAll(const std::string& key) const {
  // The comparison includes the space after the key, so asking for "frame" does not pick up a line
  // that starts with "frames".
  std::vector<std::string> values;
  for (const std::string& line : lines)
    if (line.compare(0, key.size() + 1, key + " ") == 0) values.push_back(line.substr(key.size() + 1));
  return values;
}

std::string CaptureRun::FramePath(int frame) const {
  // Frame 7 becomes /frame-00007.png. The longest int still fits the 32 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
  return out_dir + name;
}

Image CaptureRun::Frame(int frame) const { return LoadPng(FramePath(frame)); }

namespace {

// Runs a program that takes the capture tool's script on the test's screen
// (a program of the Windows build under Wine, or a native one), and reads
// its report.
CaptureRun RunScripted(const TempDir& dir, const std::string& arguments, const std::vector<std::string>& script,
                       const std::string& run_name, bool wine) {
  CaptureRun run;
  run.out_dir = dir.File(run_name);
  // An existing folder is reused with its files, so runs that share a TempDir need different
  // names; otherwise an old report could be read as the new run's.
  fs::create_directories(run.out_dir);
  // The bound is for a program that hangs, not a slow one: a damaged copy
  // of the full-HD shipped intro takes 75 to 95 s to its end on a busy
  // machine (over 120 s at a load of 120), so it sits just inside ctest's
  // own 300 s a test.
  std::string command = "timeout 280 " + std::string(wine ? "wine " : "") + arguments + " --out " +
                        Quote(wine ? WinePath(run.out_dir) : run.out_dir);
  // Each script line becomes an -e argument of its own, quoted so that its spaces and quotes
  // survive the shell.
  for (const std::string& line : script) command += " -e " + Quote(line);
  command = WithDisplay(TestScreen(), command);
  const std::string output = Shell(wine ? WithPrefix(command) : command, &run.status);
  std::ifstream report(run.out_dir + "/report.txt");
  std::string line;
  while (std::getline(report, line)) {
    const size_t space = line.find(' ');
    // "exit_code 0" is stored as "0" under "exit_code", and a later line with the same key
    // replaces it. A line without a space, such as the closing "ended", is kept in `lines` only,
    // which is why the check below looks there.
    if (space != std::string::npos) run.report[line.substr(0, space)] = line.substr(space + 1);
    run.lines.push_back(line);
  }
  EXPECT_FALSE(run.report.empty()) << "no report (status " << run.status << "); the program printed:\n" << output;
  // Wine's server sends SIGKILL (status 137) to a process whose Unix side
  // is still there about half a second after its last thread ended. Under
  // load the native libraries' own exit (Mesa's threads of the X screen)
  // can take that long: a bare Direct3D 9 program that releases everything
  // is killed so as often as the capture tool, one without a device never
  // (tests/bench/exits_wine.sh). The report is the program's last work, so
  // when it is complete nothing of the program was left to run: the run
  // counts with the exit code the program reported, and says so. Any other
  // status (139 above all) stands.
  if (run.status == 137 && !run.lines.empty() && run.lines.back() == "ended" && !run.Report("exit_code").empty()) {
    std::printf("note: status 137 after the complete report (Wine's server ended the exiting process); "
                "counted as the reported exit code %s\n", run.Report("exit_code").c_str());
    run.status = std::atoi(run.Report("exit_code").c_str());
  }
  return run;
}

}  // namespace

CaptureRun RunCapture(const TempDir& dir, const std::string& template_path, const std::vector<std::string>& script,
                      const std::string& run_name, const std::string& options) {
  // `options` is passed on unquoted so that it can hold several arguments; the template path is
  // quoted here.
  return RunScripted(dir,
                     Quote(Win32Dir() + "/marquee-capture.exe") + " --template " + Quote(template_path) +
                         (options.empty() ? "" : " " + options),
                     script, run_name, true);
}

CaptureRun RunLinuxCapture(const TempDir& dir, const std::string& template_path, const std::vector<std::string>& script,
                           const std::string& run_name) {
  return RunScripted(dir, Quote(MARQUEE_LINUX_PLAYER) + " " + Quote(template_path), script, run_name, false);
}

CaptureRun RunWebCapture(const TempDir& dir, const std::string& page_dir, const std::vector<std::string>& script,
                         const std::string& run_name) {
  return RunScripted(dir, Quote(std::string(MARQUEE_SOURCE_DIR) + "/tests/web/run_page.sh") + " " + Quote(page_dir),
                     script, run_name, false);
}

CaptureRun RunScene(const TempDir& dir, const std::string& scene, const std::vector<std::string>& script) {
  // The scene's name is also the run's name, so the same scene run twice in one TempDir writes to
  // the same folder.
  return RunScripted(dir, Quote(Win32Dir() + "/engine-scenes.exe") + " " + Quote(scene), script, scene, true);
}

XServer::XServer() {
  // Xvfb picks a free display itself and tells its number on a pipe, so
  // tests starting side by side never race for one.
  int numbers[2];
  if (pipe(numbers) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    close(numbers[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(numbers[1]);
    // The pipe's write end stays open across exec, and Xvfb writes its display number there once
    // it is ready, so the read in the parent also waits for the start.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
    // _exit leaves out the exit handlers and buffered output that the child inherited from the
    // test process.
    _exit(127);
  }
  // The parent has to drop its copy of the write end: while it is open, the read below would never
  // see the end of the pipe if Xvfb quit without a number.
  close(numbers[1]);
  std::string number;
  char c;
  while (read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
  close(numbers[0]);
  if (number.empty()) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ADD_FAILURE() << "Xvfb did not start";
    return;
  }
  // Set only after a successful start, so otherwise `pid` stays -1, the destructor has nothing to
  // end, and `display` stays empty.
  pid = child;
  display = ":" + number;
}

std::string TestScreen() {
  // tools/test.sh gives every prefix slot a screen for the whole run, as
  // the slot's first Wine process binds the prefix's desktop to its screen.
  const std::string slot = SlotId();
  // The screens are separated by white space and chosen by position: with ":90 :91", slot "1" gets
  // ":91".
  std::istringstream screens(Env("MARQUEE_WINE_DISPLAYS"));
  std::string screen;
  for (int i = 0; screens >> screen; ++i)
    if (!slot.empty() && std::to_string(i) == slot) return screen;
  // Started by the first call that gets here, then shared by the whole test process until it
  // exits.
  static XServer own;
  return own.display;
}

XServer::~XServer() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    // Reaps the server, so that it is gone, and no zombie is left, when the destructor returns.
    waitpid(pid, nullptr, 0);
  }
}

Player::Player(const std::string& exe, const std::string& display_name) : display(display_name), log(exe + ".log") {
  pid = fork();
  if (pid == 0) {
    // The variables are set in the child, so the test process keeps its own environment.
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    setenv("WINEPREFIX", WinePrefix().c_str(), 1);
    setenv("HOME", WineHome().c_str(), 1);
    const int log = open((exe + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 1);
    dup2(log, 2);
    execlp("wine", "wine", exe.c_str(), nullptr);
    _exit(127);
  }
  // An empty name meant the inherited screen; recording its real name lets the test pass `display`
  // on to the window helpers.
  if (display.empty()) display = Env("DISPLAY");
}

bool Player::WaitExit(double seconds, int* code) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // A child can be reaped only once, so the result is kept in the members and later calls answer
  // from them. On a timeout `code` is left untouched and the player keeps running.
  while (!ended) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (WIFSIGNALED(status)) signal = WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > until) return false;
    SleepSeconds(0.05);
  }
  if (code) *code = exit_code;
  return true;
}

Player::~Player() {
  // After WaitExit has reaped the process its number may belong to another one, so it must not be
  // signalled then.
  if (!ended && pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::vector<WindowInfo> TopLevelWindows(const std::string& display) {
  std::vector<WindowInfo> windows;
  const std::string tree = Shell(WithDisplay(display, "xwininfo -root -children 2>/dev/null"));
  // Matches lines such as 0x1c00003 "Intro": ("player.exe" "player.exe") 640x480+192+144, giving
  // id, title, the first of the two class strings, size and position. A window without a name or
  // class gets empty strings, and a negative position appears as +-5.
  static const std::regex line_pattern(
      R"re(^\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((?:"([^"]*)" "[^"]*")?\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))re");
  std::istringstream lines(tree);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!std::regex_search(line, m, line_pattern)) continue;
    WindowInfo info;
    info.id = m[1];
    info.name = m[2];
    info.class_name = m[3];
    info.width = std::stoi(m[4]);
    info.height = std::stoi(m[5]);
    info.x = std::stoi(m[6]);
    info.y = std::stoi(m[7]);
    // Drops tiny helper windows and Wine's input method window before the extra xwininfo call that
    // every remaining window costs.
    if (info.width <= 1 || info.height <= 1 || info.name == "Default IME") continue;
    // The listing does not say whether a window is mapped, so each one is asked for separately.
    // One that has closed in the meantime gives no "IsViewable" and is skipped.
    const std::string state = Shell(WithDisplay(display, "xwininfo -id " + info.id + " 2>/dev/null"));
    if (state.find("IsViewable") == std::string::npos) continue;
    windows.push_back(info);
  }
  return windows;
}

WindowInfo WaitWindow(const std::string& display, double seconds,
                      const std::function<bool(const WindowInfo&)>& matches) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Looks at least once, even with 0 seconds. A pass runs several shell commands, so the wait can
  // last somewhat longer than asked.
  do {
    for (const WindowInfo& window : TopLevelWindows(display))
      if (matches(window)) return window;
    SleepSeconds(0.1);
  } while (std::chrono::steady_clock::now() < until);
  return WindowInfo{};
}

WindowInfo WaitWindowNamed(const std::string& display, const std::string& name, double seconds) {
  return WaitWindow(display, seconds, [&](const WindowInfo& w) { return w.name == name; });
}

void ExpectCentredWindow(const WindowInfo& window, int width, int height) {
  EXPECT_EQ(window.width, width) << window.name;
  EXPECT_EQ(window.height, height) << window.name;
  // For 640 x 480 the corner is expected at (192, 144); an odd difference is rounded down.
  EXPECT_EQ(window.x, (1024 - width) / 2) << window.name;
  EXPECT_EQ(window.y, (768 - height) / 2) << window.name;
}

bool HasWindowOf(const std::string& display, const std::string& exe_name) {
  for (const WindowInfo& window : TopLevelWindows(display))
    if (window.class_name == exe_name) return true;
  return false;
}

void PressKey(const std::string& display, const std::string& window, const std::string& key) {
  // --window sends the event to that window instead of the one with the focus. xdotool's messages
  // and status are dropped, so a failed key press shows only in what the test checks next.
  Shell(WithDisplay(display, "xdotool keydown --window " + window + " " + key + " 2>/dev/null"));
}

void ReleaseKey(const std::string& display, const std::string& window, const std::string& key) {
  Shell(WithDisplay(display, "xdotool keyup --window " + window + " " + key + " 2>/dev/null"));
}

void HoldKey(const std::string& display, const std::string& window, const std::string& key, double seconds) {
  PressKey(display, window, key);
  SleepSeconds(seconds);
  ReleaseKey(display, window, key);
}

void DragMouse(const std::string& display, int x, int y, int to_x, int to_y) {
  const auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };
  // One sh holds all the steps so that DISPLAY applies to each xdotool call. The pauses keep
  // press, move and release apart, so a program that polls the mouse can see each state.
  Shell(WithDisplay(display, "sh -c 'xdotool mousemove " + at(x, y) +
                                 "; sleep 0.3; xdotool mousedown 1; sleep 0.5; xdotool mousemove " + at(to_x, to_y) +
                                 "; sleep 0.5; xdotool mouseup 1; sleep 0.5' 2>/dev/null"));
}

Image Screenshot(const std::string& display, const TempDir& dir) {
  const std::string path = dir.File("screen.png");
  Shell(WithDisplay(display, "import -window root " + Quote(path)));
  // The file name is fixed, so a later shot in the same folder replaces it; images already loaded
  // hold their own pixels.
  return LoadPng(path);
}

Compositor::Compositor(const std::string& display) {
  pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("xcompmgr", "xcompmgr", "-n", nullptr);
    _exit(127);
  }
  SleepSeconds(0.5);  // until it has taken the screen over
}

Compositor::~Compositor() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    // Waiting for the end keeps a Compositor created next on this display from meeting the old
    // one, as a screen takes only one at a time.
    waitpid(pid, nullptr, 0);
  }
}

std::string RunWindowsProgram(const std::string& program, const std::string& arguments, int* status) {
  // A program that hangs is ended after 120 seconds, and `status` is then timeout's own 124.
  return Shell(WithPrefix(WithDisplay(TestScreen(), "timeout 120 wine " + Quote(Win32Dir() + "/" + program) + " " + arguments)),
               status);
}

bool CloseWindowNamed(const std::string& display, const std::string& title) {
  int status = -1;
  Shell(WithPrefix(WithDisplay(display, "wine " + Quote(Win32Dir() + "/close-window.exe") + " " + Quote(title))),
        &status);
  // The answer is the exit status of close-window.exe, so false can also mean that Wine could not
  // run it.
  return status == 0;
}

void PressKeys(const std::string& display, const std::string& window, const std::string& keys) {
  // `keys` is left unquoted so that "Down Return" arrives as two keys, each pressed and released
  // in turn; a program that polls the keyboard may need HoldKey instead.
  Shell(WithDisplay(display, "xdotool key --window " + window + " " + keys + " 2>/dev/null"));
}
