#include "app/startup.h"

#include <windows.h>

#include "app/element_timers.h"
#include "app/main_loop.h"
#include "app/music.h"
#include "app/overlay_window.h"
#include "app/stacking_list.h"
#include "app/template_slots.h"
#include "engine/core.h"
#include "engine/core_window.h"
#include "engine/host.h"
#include "engine/textures_sprites.h"

MainSettings main_settings;
ExitSettings exit_settings;
int screen_width = 800;
int screen_height = 600;
int fullscreen = 0;

void ReadMainSettings() {
  SlotCursor cursor(SlotId::ZOMK_ST);
  MainSettings& s = main_settings;
  s.display_mode = cursor.NextInt();
  s.screen_width = cursor.NextInt();
  s.screen_height = cursor.NextInt();
  s.version_x100 = cursor.NextInt();
  s.intro_mode = cursor.NextInt();
  s.reserved = cursor.NextInt();
  s.on_top = cursor.NextInt();
  s.drag_window = cursor.NextInt();
  s.title = cursor.Text(20);
  screen_width = s.screen_width;
  screen_height = s.screen_height;
}

void ReadExitSettings() {
  SlotCursor cursor(SlotId::ZOMK_EX);
  exit_settings.run_after_exit = cursor.Text(256);
  exit_settings.run_after_exit_set = exit_settings.run_after_exit.empty() ? 0 : 1;
}

namespace {

// A full screen when asked for and available; otherwise, or when the full
// screen cannot be opened, the borderless centred window. False when no
// display could be opened at all.
bool OpenDisplay() {
  const int mode = main_settings.display_mode;
  bool want_full_screen = mode == 2;
  if (mode == 0) want_full_screen = HostAskYesNo(main_settings.title.c_str(), "Fullscreen?");

  if (want_full_screen && OpenScreen(screen_width, screen_height, 32, 0) == kOpenOk) {
    fullscreen = 1;
    ShowCursor(FALSE);
    return true;
  }
  fullscreen = 0;
  return OpenWindowedScreen(0, 0, screen_width, screen_height, main_settings.title.c_str(),
                            kWindowBorderless | kWindowCentered) == kOpenOk;
}

bool IsStartableFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  return data.nFileSizeHigh != 0 || data.nFileSizeLow != 0;
}

}  // namespace

void StartUp() {
  ReadMainSettings();
  if (screen_width == 0 && screen_height == 0) EndProgram();

  if (!OpenDisplay()) EndProgram();
  if (main_settings.on_top == 1)
    SetWindowPos(engine.main_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  SetSyncMode(1);
  // Here the scene camera and light, the raster effect and the shared
  // screen target are made, once the engine has meshes and effects; then,
  // in a window, the overlay window opens.

  ReadStartTimes();
  // The scrollers' slots and wave tables follow, then every element in its
  // fixed order (shader layer, logo and pictures, sign, animations, fonts,
  // music, scroll texts, ...); their sprites enter the sprite list in that
  // order, which is the default draw order.
  ReadExitSettings();
  // ... background, 3D object, texture shader and object effect, border,
  // rasters, pager, scrollers, trainer, bobs.

  ReadStackingList();
  ApplyStackingList(stacking_list, SetDrawOrder);

  RunPreRoll();
  StartShow();
  RunMainLoop();
}

void EndProgram() {
  StopMusic();
  // The host's windows go; the engine's objects end with the process.
  CloseOverlayWindow();
  CloseEngineWindow();
  HostEndProcess(0);
}

std::string RunAfterExitCommandLine(const std::string& path) {
  if (!path.empty() && path[0] == '"') return path;
  return "\"" + path + "\"";
}

std::string RunAfterExitFile(const std::string& path) {
  if (path.empty() || path[0] != '"') return path;
  const size_t end = path.find('"', 1);
  return path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

std::string RunAfterExitFolder(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void RunAfterExitAndEnd() {
  const std::string& path = exit_settings.run_after_exit;
  const std::string file = RunAfterExitFile(path);
  if (exit_settings.run_after_exit_set == 1 && IsStartableFile(file)) {
    if (!HostStartProgram(RunAfterExitCommandLine(path).c_str()))
      HostOpenWithDefaultAction(file.c_str(), RunAfterExitFolder(file).c_str());
  }
  EndProgram();
}
