#include "tools/pack/preview.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "app/element_timers.h"
#include "app/template_slots.h"
#include "tools/pack/commands.h"
#include "tools/pack/contact_sheet.h"
#include "tools/pack/file_io.h"
#include "tools/pack/manifest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFps = 60;
constexpr double kPreRollSeconds = 1.5;
constexpr int kEndingFrames = 20 * kFps;  // the longest ending waited for after the ESC
constexpr int kRunTimeoutSeconds = 600;
constexpr int kEndingSheetMost = 240;     // more ending frames are shown every n-th

struct Plan {
  std::vector<int> sheet_frames;
  int escape_frame = 0;
  int stop_frame = 0;
};

int FrameAt(double seconds) { return static_cast<int>(std::lround(seconds * kFps)) + 1; }

// Seconds of show: until every timed element has started, and 4 s more.
double ShowSeconds(const uint8_t* block, double asked) {
  if (asked > 0) return asked;
  const uint8_t* times = block + LayoutOf(SlotId::ZO_STTM).block_offset + 8;
  int32_t latest = 0;
  for (int i = 0; i < kTimedElementSlots; ++i)
    if (i != 9 && i != 15) latest = std::max(latest, ReadInt32LE(times + 4 * i));
  return std::clamp(latest / 1000.0 + 4.0, 8.0, 60.0);
}

Plan MakePlan(double seconds, int frames) {
  Plan plan;
  for (int k = 1; k <= frames; ++k) plan.sheet_frames.push_back(FrameAt(kPreRollSeconds + seconds * k / frames));
  plan.escape_frame = plan.sheet_frames.back() + 1;
  plan.stop_frame = plan.escape_frame + kEndingFrames;
  return plan;
}

fs::path OwnBuildFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path().parent_path();
}

// A process in a group of its own, with these variables added to the
// environment and its output in `log`.
pid_t Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, const fs::path& log,
            int keep_fd = -1) {
  const pid_t child = fork();
  if (child != 0) return child;
  setpgid(0, 0);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep_fd) close(fd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
  _exit(127);
}

// Waits for the process; on a timeout its whole group is ended. The exit
// status, or -1.
int Wait(pid_t child, int timeout_seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An Xvfb of its own: it picks a free display and tells its number on a
// pipe, so that runs side by side never race for one.
struct VirtualScreen {
  pid_t pid = -1;
  std::string display;

  VirtualScreen(int width, int height, const fs::path& log) {
    int numbers[2];
    if (pipe(numbers) != 0) return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid = Start({"Xvfb", "-displayfd", std::to_string(numbers[1]), "-screen", "0", size, "-nolisten", "tcp"}, {}, log,
                numbers[1]);
    close(numbers[1]);
    std::string number;
    char c;
    while (read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
    close(numbers[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~VirtualScreen() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

std::map<std::string, std::string> ReadReport(const fs::path& path) {
  std::map<std::string, std::string> report;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (const size_t space = line.find(' '); space != std::string::npos) report[line.substr(0, space)] = line.substr(space + 1);
  return report;
}

fs::path FramePath(const fs::path& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", frame);
  return dir / name;
}

// The run's own folder: the capture tool writes there, and the results are
// moved to the output folder once the run has succeeded. A failed run's
// folder keeps what says why (the log, the report) and loses the rest.
struct RunFolder {
  fs::path path;
  bool succeeded = false;

  RunFolder() {
    std::string name = (fs::temp_directory_path() / "marquee-preview-XXXXXX").string();
    if (!mkdtemp(name.data())) throw PackError(name + ": cannot make the run's folder: " + std::strerror(errno));
    path = fs::absolute(name);
  }
  ~RunFolder() {
    std::error_code ec;
    if (succeeded) {
      fs::remove_all(path, ec);
      return;
    }
    for (fs::directory_iterator entry(path, ec), end; !ec && entry != end; entry.increment(ec)) {
      const std::string name = entry->path().filename();
      if (name != "capture.log" && name != "report.txt") fs::remove(entry->path(), ec);
    }
    fs::remove(path, ec);  // only when nothing was kept
  }
};

// The files of a run that go to the output folder, by name.
std::vector<std::string> Results(const fs::path& run, const PreviewOptions& options) {
  std::vector<std::string> names;
  for (const char* name : {"sheet.png", "ending.png", "music.wav", "report.txt"})
    if (fs::exists(run / name)) names.push_back(name);
  if (options.keep_frames)
    for (const fs::directory_entry& entry : fs::directory_iterator(run)) {
      const std::string name = entry.path().filename();
      if (name.starts_with("frame-") && name.ends_with(".png")) names.push_back(name);
    }
  return names;
}

std::string Run(const fs::path& file, const PreviewOptions& options) {
  Result<std::vector<uint8_t>> block = IntroBlock(file);
  if (!block.ok()) throw PackError(block.error);
  // The inputs are never written over, and nothing in the output folder
  // but the results of the same names: checked before the run.
  std::vector<InputFile> inputs = {{file, "the intro"}};
  if (const Result<std::vector<InputFile>> named = ManifestFiles(file); named.ok())
    inputs.insert(inputs.end(), named.value->begin(), named.value->end());
  const fs::path out = options.out_dir;
  const WriteOptions in_folder{.follow_links = false};
  for (const char* name : {"sheet.png", "ending.png", "music.wav", "report.txt"}) {
    RefuseOutputOverInput(out / name, inputs, "the preview");
    WriteTarget(out / name, in_folder);
  }
  if (!options.sheet_copy.empty()) {
    RefuseOutputOverInput(options.sheet_copy, inputs, "the contact sheet");
    WriteTarget(options.sheet_copy);
  }
  const fs::path build = OwnBuildFolder();
  const fs::path tool = options.capture_tool.empty() ? build / "win32" / "marquee-capture.exe" : options.capture_tool;
  if (!fs::exists(tool)) throw PackError(tool.string() + ": no capture tool (build the Windows tree, or give --capture-tool)");
  if (options.frames < 1) throw PackError("--frames must be 1 or more");

  RunFolder run;
  const fs::path dir = run.path;
  const fs::path template_file = dir / "template.bin", log = dir / "capture.log";
  WriteFileReplacing(template_file, block.value->data(), block.value->size());

  const double seconds = ShowSeconds(block.value->data(), options.seconds);
  const Plan plan = MakePlan(seconds, options.frames);
  std::string capture;
  for (int frame : plan.sheet_frames) capture += (capture.empty() ? "" : ",") + std::to_string(frame);
  capture += " " + std::to_string(plan.escape_frame) + "-" + std::to_string(plan.stop_frame);

  std::map<std::string, std::string> env = {{"WINEARCH", "win32"}, {"WINEDEBUG", "-all"}};
  const char* prefix = std::getenv("WINEPREFIX");
  env["WINEPREFIX"] = prefix ? prefix : (build / "wine" / "preview").string();
  std::unique_ptr<VirtualScreen> screen;
  if (options.display.empty()) {
    const uint8_t* settings = block.value->data() + 8;
    const int width = std::max(1024, ReadInt32LE(settings + 4) + 64), height = std::max(768, ReadInt32LE(settings + 8) + 64);
    screen = std::make_unique<VirtualScreen>(std::min(width, 4096), std::min(height, 4096), log);
    if (screen->display.empty()) throw PackError("Xvfb did not start (see " + log.string() + ")");
    env["DISPLAY"] = screen->display;
  } else {
    env["DISPLAY"] = options.display;
  }

  const pid_t wine = Start({"wine", tool.string(), "--template", template_file.string(), "--out", dir.string(), "--capture",
                            capture, "-e", "key " + std::to_string(plan.escape_frame) + " down ESC", "--stop",
                            std::to_string(plan.stop_frame)},
                           env, log);
  const int status = Wait(wine, kRunTimeoutSeconds);
  // The prefix's Wine server is bound to the screen it met first: it goes
  // with the screen.
  if (screen) Wait(Start({"wineserver", "-k"}, env, log), 30);
  screen.reset();

  const std::map<std::string, std::string> report = ReadReport(dir / "report.txt");
  if (report.empty())
    throw PackError("the capture tool wrote no report (status " + std::to_string(status) + "); its output is in " +
                    log.string());
  if (!report.count("frames") || !report.count("end")) throw PackError((dir / "report.txt").string() + ": no frames or end line");
  const int last = std::stoi(report.at("frames"));
  std::vector<SheetPicture> sheet, ending;
  for (int frame : plan.sheet_frames)
    if (frame <= last) sheet.push_back({FramePath(dir, frame), FrameTime(frame, kFps)});
  const int ending_frames = std::max(0, last - plan.escape_frame + 1);
  const int stride = (ending_frames + kEndingSheetMost - 1) / kEndingSheetMost;
  for (int frame = plan.escape_frame; frame <= last; frame += std::max(1, stride))
    ending.push_back({FramePath(dir, frame), FrameTime(frame, kFps)});
  if (sheet.empty()) throw PackError("the show ended before the first frame of the sheet (see " + (dir / "report.txt").string() + ")");

  if (std::string error = WriteContactSheet(sheet, SheetLayout{4, 200}, dir / "sheet.png"); !error.empty()) throw PackError(error);
  if (!ending.empty())
    if (std::string error = WriteContactSheet(ending, SheetLayout{10, 100}, dir / "ending.png"); !error.empty())
      throw PackError(error);

  // The run succeeded: its results replace those of the same names.
  fs::create_directories(out);
  for (const std::string& name : Results(dir, options)) MoveFileReplacing(dir / name, out / name, in_folder);
  if (!options.sheet_copy.empty()) {
    if (options.sheet_copy.has_parent_path()) fs::create_directories(options.sheet_copy.parent_path());
    const std::vector<uint8_t> sheet_bytes = ReadFileBytes(out / "sheet.png", kContainerRoom, "a contact sheet");
    WriteFileReplacing(options.sheet_copy, sheet_bytes.data(), sheet_bytes.size());
  }
  run.succeeded = true;

  const fs::path shown = fs::absolute(out);
  std::string text = (shown / "sheet.png").string() + ": " + std::to_string(sheet.size()) + " frames from " +
                    sheet.front().label + " to " + sheet.back().label + "\n";
  if (ending.empty()) {
    text += "no ending: the show ended before the ESC\n";
  } else {
    text += (shown / "ending.png").string() + ": " + std::to_string(ending_frames) + " frames from the ESC at " +
           FrameTime(plan.escape_frame, kFps) + (stride > 1 ? " (one in " + std::to_string(stride) + " shown)" : "") +
           (report.at("end") == "program" ? ", until the program ended at " + FrameTime(last, kFps)
                                          : ", and the show had not ended " + std::to_string(kEndingFrames / kFps) +
                                                " s after the ESC") +
           "\n";
  }
  text += (shown / "music.wav").string() + ": the music of the whole run, second S of it sounding at second S of the show\n";
  return text;
}

}  // namespace

Result<std::string> PreviewCommand(const fs::path& file, const PreviewOptions& options) {
  try {
    return Result<std::string>::Ok(Run(file, options));
  } catch (const PackError& error) {
    return Result<std::string>::Fail(error.what());
  } catch (const fs::filesystem_error& error) {
    return Result<std::string>::Fail(error.what());
  }
}
