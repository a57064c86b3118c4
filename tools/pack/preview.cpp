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
#include "tools/pack/layer_switches.h"
#include "tools/pack/manifest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFps = 60;
constexpr double kPreRollSeconds = 1.5;
constexpr int kEndingFrames = 20 * kFps;  // the longest ending waited for after the ESC
constexpr int kRunTimeoutSeconds = 600;
constexpr int kEndingSheetMost = 240;     // more ending frames are shown every n-th

constexpr int kVideoFps = 30;              // the video takes every second frame
constexpr int kMostSheetFrames = 240;

struct Plan {
  double start = 0;                // seconds from the program's start
  std::vector<int> sheet_frames;
  std::vector<int> video_frames;
  int first_frame = 1;             // the first frame shown (the capture tool's from)
  int escape_frame = 0;
  int stop_frame = 0;
};

int FrameAt(double seconds) { return static_cast<int>(std::lround(seconds * kFps)) + 1; }

// Seconds of show: until every timed element has started, and 4 s more
// (from the pre-roll's end; 8 s from a moment asked for).
double ShowSeconds(const uint8_t* block, const PreviewOptions& options) {
  if (options.seconds > 0) return options.seconds;
  if (options.from > 0) return 8.0;
  const uint8_t* times = block + LayoutOf(SlotId::ZO_STTM).block_offset + 8;
  int32_t latest = 0;
  for (int i = 0; i < kTimedElementSlots; ++i)
    if (i != 9 && i != 15) latest = std::max(latest, ReadInt32LE(times + 4 * i));
  return std::clamp(latest / 1000.0 + 4.0, 8.0, 60.0);
}

// The sheet's frames: at the moments asked for, one every so many seconds
// from the start, or so many spread over the seconds; the ESC after the
// last of them and of the seconds; the video's frames from the start to
// the ESC.
Plan MakePlan(const PreviewOptions& options, double seconds) {
  Plan plan;
  plan.start = options.from > 0 ? options.from : kPreRollSeconds;
  const double end = plan.start + seconds;
  std::vector<double> times;
  if (!options.at.empty()) {
    for (double t : options.at) {
      if (!(t >= 0) || t > 86400) throw PackError("--at " + std::to_string(t) + ": a moment from 0 to 86400 seconds");
      if (options.from > 0 && t < options.from)
        throw PackError("--at moments lie at or after --from (" + FrameTime(FrameAt(t), kFps) + " is before it)");
      times.push_back(t);
    }
  } else if (options.every > 0) {
    for (int k = 1; plan.start + options.every * k <= end + 1e-9 && k <= kMostSheetFrames; ++k)
      times.push_back(plan.start + options.every * k);
    if (times.empty()) throw PackError("--every is longer than the seconds shown");
  } else {
    if (options.frames < 1) throw PackError("--frames must be 1 or more");
    for (int k = 1; k <= options.frames; ++k) times.push_back(plan.start + seconds * k / options.frames);
  }
  for (double t : times) plan.sheet_frames.push_back(FrameAt(t));
  std::sort(plan.sheet_frames.begin(), plan.sheet_frames.end());
  plan.sheet_frames.erase(std::unique(plan.sheet_frames.begin(), plan.sheet_frames.end()), plan.sheet_frames.end());
  plan.escape_frame = std::max(FrameAt(end), plan.sheet_frames.back()) + 1;
  plan.stop_frame = plan.escape_frame + kEndingFrames;
  if (options.video)
    for (int frame = FrameAt(plan.start); frame < plan.escape_frame; frame += kFps / kVideoFps) plan.video_frames.push_back(frame);
  plan.first_frame = options.from > 0 ? FrameAt(options.from) : plan.sheet_frames.front();
  if (!plan.video_frames.empty()) plan.first_frame = std::min(plan.first_frame, plan.video_frames.front());
  return plan;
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

// A home folder in the prefix whose ALSA settings send all sound to the
// null device: the capture tool keeps the music itself, and DirectSound
// starts even on a machine without a sound card (which would otherwise
// list DirectSoundCreate8 among the run's failed calls).
std::string SilentHome(const fs::path& prefix) {
  const fs::path home = prefix / "silent-home";
  std::error_code ec;
  fs::create_directories(home, ec);
  if (!fs::exists(home / ".asoundrc")) {
    const std::string text = "pcm.!default { type null }\n";
    WriteFileReplacing(home / ".asoundrc", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  return home.string();
}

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

// "at-9.00s.png": a sheet frame at full size, named by its time.
fs::path FullSizePath(const fs::path& dir, int frame) {
  std::string label = FrameTime(frame, kFps);
  label.erase(std::remove(label.begin(), label.end(), ' '), label.end());
  return dir / ("at-" + label + ".png");
}

// The names a run may write to the output folder: the sheet, the ending,
// the music, the report, each sheet frame at full size and the video.
std::vector<std::string> ResultNames(const Plan& plan, const PreviewOptions& options) {
  std::vector<std::string> names = {"sheet.png", "ending.png", "music.wav", "report.txt"};
  for (int frame : plan.sheet_frames) names.push_back(FullSizePath("", frame).string());
  if (options.video) names.push_back("video.mp4");
  return names;
}

// The files of a run that go to the output folder, by name.
std::vector<std::string> Results(const fs::path& run, const Plan& plan, const PreviewOptions& options) {
  std::vector<std::string> names;
  for (const std::string& name : ResultNames(plan, options))
    if (fs::exists(run / name)) names.push_back(name);
  if (options.keep_frames)
    for (const fs::directory_entry& entry : fs::directory_iterator(run)) {
      const std::string name = entry.path().filename();
      if (name.starts_with("frame-") && name.ends_with(".png")) names.push_back(name);
    }
  return names;
}

// video.mp4 of the video frames at 30 a second, with the music of their
// seconds, through ffmpeg; the frames are linked under consecutive names
// first, as ffmpeg reads a numbered sequence. The frames it holds.
int WriteVideo(const fs::path& dir, const Plan& plan, int last, const std::map<std::string, std::string>& env,
                       const fs::path& log) {
  const fs::path frames = dir / "video-frames";
  fs::create_directories(frames);
  int count = 0;
  for (int frame : plan.video_frames) {
    if (frame > last || !fs::exists(FramePath(dir, frame))) break;
    char name[32];
    std::snprintf(name, sizeof name, "%05d.png", ++count);
    fs::create_hard_link(FramePath(dir, frame), frames / name);
  }
  if (count == 0) throw PackError("no frame of the video was captured (see " + (dir / "report.txt").string() + ")");
  char start[32];
  std::snprintf(start, sizeof start, "%.4f", (plan.video_frames.front() - 1) / static_cast<double>(kFps));
  const int status = Wait(Start({"ffmpeg", "-y", "-loglevel", "error", "-framerate", std::to_string(kVideoFps), "-i",
                                 (frames / "%05d.png").string(), "-ss", start, "-i", (dir / "music.wav").string(),
                                 "-map", "0:v", "-map", "1:a", "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v",
                                 "libx264", "-pix_fmt", "yuv420p", "-crf", "20", "-c:a", "aac", "-b:a", "192k",
                                 "-shortest", (dir / "video.mp4").string()},
                                env, log),
                           kRunTimeoutSeconds);
  fs::remove_all(frames);
  if (status == 127) throw PackError("ffmpeg is missing (tools/setup.sh installs Debian's)");
  if (status != 0) throw PackError("ffmpeg could not write the video (status " + std::to_string(status) + "; see " + log.string() + ")");
  return count;
}

std::string Run(const fs::path& file, const PreviewOptions& options) {
  Result<BuiltBlock> built = IntroBlock(file);
  if (!built.ok()) throw PackError(built.error);
  const std::vector<uint8_t>* block = &built.value->block;
  if (const Result<bool> switched = SwitchLayersOff(built.value->block, options.only, options.without); !switched.ok())
    throw PackError(switched.error);
  const Plan plan = MakePlan(options, ShowSeconds(block->data(), options));
  // The inputs are never written over, and nothing in the output folder
  // but the results of the same names: checked before the run.
  std::vector<InputFile> inputs = {{file, "the intro"}};
  if (const Result<std::vector<InputFile>> named = ManifestFiles(file); named.ok())
    inputs.insert(inputs.end(), named.value->begin(), named.value->end());
  const fs::path out = options.out_dir;
  const WriteOptions in_folder{.follow_links = false};
  for (const std::string& name : ResultNames(plan, options)) {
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

  RunFolder run;
  const fs::path dir = run.path;
  const fs::path template_file = dir / "template.bin", log = dir / "capture.log";
  WriteFileReplacing(template_file, block->data(), block->size());

  std::vector<int> captured = plan.sheet_frames;
  captured.insert(captured.end(), plan.video_frames.begin(), plan.video_frames.end());
  std::string capture;
  for (int frame : captured) capture += (capture.empty() ? "" : ",") + std::to_string(frame);
  capture += " " + std::to_string(plan.escape_frame) + "-" + std::to_string(plan.stop_frame);
  char from[32];
  std::snprintf(from, sizeof from, "%.6f", (plan.first_frame - 1) / static_cast<double>(kFps));

  std::map<std::string, std::string> env = {{"WINEARCH", "win32"}, {"WINEDEBUG", "-all"}};
  const char* prefix = std::getenv("WINEPREFIX");
  env["WINEPREFIX"] = prefix ? prefix : (build / "wine" / "preview").string();
  env["HOME"] = SilentHome(env["WINEPREFIX"]);
  std::unique_ptr<VirtualScreen> screen;
  if (options.display.empty()) {
    const uint8_t* settings = block->data() + 8;
    const int width = std::max(1024, ReadInt32LE(settings + 4) + 64), height = std::max(768, ReadInt32LE(settings + 8) + 64);
    screen = std::make_unique<VirtualScreen>(std::min(width, 4096), std::min(height, 4096), log);
    if (screen->display.empty()) throw PackError("Xvfb did not start (see " + log.string() + ")");
    env["DISPLAY"] = screen->display;
  } else {
    env["DISPLAY"] = options.display;
  }

  const pid_t wine = Start({"wine", tool.string(), "--template", template_file.string(), "--out", dir.string(), "--from",
                            from, "--capture", capture, "-e", "key " + std::to_string(plan.escape_frame) + " down ESC",
                            "--stop", std::to_string(plan.stop_frame)},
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
    if (frame <= last) {
      fs::copy_file(FramePath(dir, frame), FullSizePath(dir, frame), fs::copy_options::overwrite_existing);
      sheet.push_back({FullSizePath(dir, frame), FrameTime(frame, kFps)});
    }
  const int ending_frames = std::max(0, last - plan.escape_frame + 1);
  const int stride = (ending_frames + kEndingSheetMost - 1) / kEndingSheetMost;
  for (int frame = plan.escape_frame; frame <= last; frame += std::max(1, stride))
    ending.push_back({FramePath(dir, frame), FrameTime(frame, kFps)});
  if (sheet.empty()) throw PackError("the show ended before the first frame of the sheet (see " + (dir / "report.txt").string() + ")");

  // Half the screen's width keeps a 32-pixel font 16 pixels high.
  const int screen_width = ReadInt32LE(block->data() + 12);
  const int thumb = options.thumb_width > 0 ? options.thumb_width : std::clamp(screen_width / 2, 200, 2048);
  const int columns = std::clamp(2000 / thumb, 1, 4);
  if (std::string error = WriteContactSheet(sheet, SheetLayout{columns, thumb}, dir / "sheet.png"); !error.empty())
    throw PackError(error);
  const int video_frames = options.video ? WriteVideo(dir, plan, last, env, log) : 0;
  if (!ending.empty())
    if (std::string error = WriteContactSheet(ending, SheetLayout{10, 100}, dir / "ending.png"); !error.empty())
      throw PackError(error);

  // The run succeeded: its results replace those of the same names.
  fs::create_directories(out);
  for (const std::string& name : Results(dir, plan, options)) MoveFileReplacing(dir / name, out / name, in_folder);
  if (!options.sheet_copy.empty()) {
    if (options.sheet_copy.has_parent_path()) fs::create_directories(options.sheet_copy.parent_path());
    const std::vector<uint8_t> sheet_bytes = ReadFileBytes(out / "sheet.png", kContainerRoom, "a contact sheet");
    WriteFileReplacing(options.sheet_copy, sheet_bytes.data(), sheet_bytes.size());
  }
  run.succeeded = true;

  const fs::path shown = fs::absolute(out);
  std::string text = (shown / "sheet.png").string() + ": " + std::to_string(sheet.size()) + " frames from " +
                     sheet.front().label + " to " + sheet.back().label + ", " + std::to_string(thumb) +
                     " pixels wide; each at full size in " + FullSizePath(shown, plan.sheet_frames.front()).string() +
                     (sheet.size() > 1 ? " ..." : "") + "\n";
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
  if (options.video)
    text += (shown / "video.mp4").string() + ": " + std::to_string(video_frames) + " frames at " +
            std::to_string(kVideoFps) + " a second from " + FrameTime(plan.video_frames.front(), kFps) + ", with the music\n";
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
