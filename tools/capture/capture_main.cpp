// marquee-capture: runs the player's own program code on a template with a
// virtual clock and scripted input, and writes chosen frames as PNG files.
//
//   marquee-capture.exe [--template FILE] [--script FILE] [-e LINE]...
//                       [--out DIR] [--fps N] [--capture FRAMES]
//                       [--answer yes|no] [--stop FRAME] [--from SECONDS]
//                       [--live] [--moment FILE] [--standby FILE]
//
// FILE is a raw template block or an executable that carries one; without
// --template the shipped block is used. Each -e is one script line (see
// capture_script.h); --fps, --capture, --answer and --stop are shorthands
// for the script commands of those names, and so are --from and --live.
// --moment FILE: a live run writes the moment of the show it has reached
// there (seconds from the program's start) a few times a second, for the
// live edit to start the next run at. Unix paths (/tmp/x) are taken as
// paths on Wine's Z: drive.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/template_embedded.h"
#include "app/template_find.h"
#include "app/template_slots.h"
#include "engine/core.h"
#include "tools/capture/capture_script.h"
#include "tools/capture/host_capture.h"
#include "tools/version.h"

namespace {

std::string WindowsPath(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// The most a template or script file may hold: a player with its block is
// about 11 MB.
constexpr size_t kLargestFile = 64u << 20;

// False when the file cannot be read or holds more than kLargestFile bytes
// (of which no more than one past it are read).
bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.clear();
  char chunk[65536];
  while (bytes.size() <= kLargestFile) {
    const size_t want = std::min(sizeof chunk, kLargestFile + 1 - bytes.size());
    if (file.read(chunk, static_cast<std::streamsize>(want)).gcount() <= 0) break;
    bytes.append(chunk, static_cast<size_t>(file.gcount()));
  }
  return !file.bad() && bytes.size() <= kLargestFile;
}

// Says why the run cannot start and lets go of what the engine has made so
// far, as the end of a run does: a standby makes the system's objects
// before it reads its script.
int Fail(const std::string& message) {
  std::fprintf(stderr, "marquee-capture: %s\n", message.c_str());
  EndEngine();
  return 2;
}

std::vector<uint8_t> template_bytes;

constexpr DWORD kStandbyPollMs = 2;

// Waits until the file at `path` can be read, and reads it; false when
// its folder is gone.
bool WaitForFile(const std::string& path, std::string& text) {
  const std::string folder = path.substr(0, path.find_last_of('\\'));
  for (;;) {
    if (ReadFile(path, text)) return true;
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    Sleep(kStandbyPollMs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (PrintedVersion(argc, argv, "marquee-capture")) return 0;
  CaptureScript script;
  std::string template_path, out_dir = ".", standby_file, error;
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--live") {
      lines.push_back("live");
      continue;
    }
    if (i + 1 >= argc) return Fail("option " + option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--template") {
      template_path = WindowsPath(value);
    } else if (option == "--out") {
      out_dir = WindowsPath(value);
    } else if (option == "--script") {
      std::string text;
      if (!ReadFile(WindowsPath(value), text)) return Fail("cannot read script " + value + " (or it is over 64 MiB)");
      if (!ParseScriptText(text, script, error)) return Fail(value + ": " + error);
    } else if (option == "-e") {
      lines.push_back(value);
    } else if (option == "--moment") {
      script.moment_file = WindowsPath(value);
    } else if (option == "--standby") {
      standby_file = WindowsPath(value);
    } else if (option == "--fps" || option == "--capture" || option == "--answer" || option == "--stop" ||
               option == "--from") {
      lines.push_back(option.substr(2) + " " + value);
    } else {
      return Fail("unknown option " + option);
    }
  }
  for (const std::string& line : lines)
    if (!ParseScriptLine(line, script, error)) return Fail("'" + line + "': " + error);
  if (!standby_file.empty()) {
    PrepareEngineObjects();
    std::string go;
    if (!WaitForFile(standby_file, go)) return Fail("the folder of " + standby_file + " is gone");
    if (!ParseScriptText(go, script, error)) return Fail(standby_file + ": " + error);
  }
  if (const std::string problem = ScriptProblem(script); !problem.empty()) return Fail(problem);

  if (template_path.empty()) {
    TemplateBlock::Use(EmbeddedTemplateBlock());
  } else {
    std::string bytes;
    if (!ReadFile(template_path, bytes)) return Fail("cannot read template " + template_path + " (or it is over 64 MiB)");
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto at = FindTemplateBlock(data, bytes.size());
    if (!at) return Fail(template_path + " holds no template block");
    template_bytes.assign(data + *at, data + *at + kTemplateBlockSize);
    TemplateBlock::Use(template_bytes.data());
  }

  CreateDirectoryA(out_dir.c_str(), nullptr);
  ConfigureCapture(script, out_dir);
  StartUp();
}
