// The main settings (ZOMK_ST) and the exit settings (ZOMK_EX), and the
// screen values every layer reads. Platform-free.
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

// No Direct3D 9 surface is wider or taller than this: what a layer would
// place past it is never seen, so the layers that repeat along the screen
// (the scrollers' letters, the border's tiles) stop there, whatever size a
// template asks for.
constexpr int kLargestScreenSide = 16384;
inline int VisibleScreenWidth() { return screen_width < kLargestScreenSide ? screen_width : kLargestScreenSide; }
inline int VisibleScreenHeight() { return screen_height < kLargestScreenSide ? screen_height : kLargestScreenSide; }
extern int fullscreen;     // 1 when the display is a full screen

// Reads ZOMK_ST into main_settings and the screen size.
void ReadMainSettings();
// Reads ZOMK_EX into exit_settings.
void ReadExitSettings();
