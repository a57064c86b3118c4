#include "app/endings.h"

#include "app/main_settings.h"
#include "app/music.h"
#include "app/overlay_window.h"
#include "app/run_after_exit.h"
#include "engine/core.h"
#include "engine/host.h"

void EndProgram() {
  FreeMusic(music);
  music = 0;
  // The host's windows go; the engine's objects end with the process.
  CloseOverlayWindow();
  CloseMainWindow();
  HostEndProcess(0);
}

void RunAfterExitAndEnd() {
  StartRunAfterExitFile(exit_settings);
  EndProgram();
}
