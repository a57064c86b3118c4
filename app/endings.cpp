#include "app/endings.h"

#include "app/main_settings.h"
#include "app/music.h"
#include "app/overlay_window.h"
#include "app/run_after_exit.h"
#include "engine/core.h"
#include "engine/host.h"

void ShutDown() {
  const bool music_freed = FreeMusic(music);
  if (music_freed) music = 0;
  const bool overlay_closed = CloseOverlayWindow();
  // A thread still running may use any of the engine's objects.
  if (music_freed && overlay_closed) EndEngine();
}

void EndProgram() {
  ShutDown();
  HostEndProcess(0);
}

void RunAfterExitAndEnd() {
  StartRunAfterExitFile(exit_settings);
  EndProgram();
}
