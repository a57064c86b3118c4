// Start-up, the main settings and every way the program ends.
#pragma once

#include <cstdint>
#include <string>

// ZOMK_ST
struct MainSettings {
  int32_t display_mode = 0;  // 0 ask, 1 borderless window, 2 full screen
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  int32_t version_x100 = 0;
  int32_t intro_mode = 0;    // 0 fade in and out, 1 no fades
  int32_t reserved = 0;
  int32_t on_top = 0;
  int32_t drag_window = 0;
  std::string title;
};

// ZOMK_EX
struct ExitSettings {
  std::string run_after_exit;
  int run_after_exit_set = 0;
};

extern MainSettings main_settings;
extern ExitSettings exit_settings;
extern int screen_width;   // 800 x 600 until the main settings are read
extern int screen_height;
extern int fullscreen;     // 1 when the display is a full screen

void ReadMainSettings();
void ReadExitSettings();

// Runs the start-up and never returns: it enters the main loop or ends the
// program.
[[noreturn]] void StartUp();

// Releases the host resources and ends the process with exit code 0.
[[noreturn]] void EndProgram();

// Starts the run-after-exit file when one is set, exists and is not empty,
// then ends the program.
[[noreturn]] void RunAfterExitAndEnd();

// The command line for starting the run-after-exit file as a program: the
// path in double quotes unless it already begins with one.
std::string RunAfterExitCommandLine(const std::string& path);
// The file a run-after-exit path names: the path itself, or what stands
// between its quotes when it begins with one.
std::string RunAfterExitFile(const std::string& path);
// The file's own folder: the path up to its last backslash.
std::string RunAfterExitFolder(const std::string& path);
