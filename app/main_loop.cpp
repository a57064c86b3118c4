#include "app/main_loop.h"

#include "app/startup.h"
#include "engine/core.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/render_pipeline.h"

void RunMainLoop() {
  for (;;) {
    if (HostPollEvent() == WindowEvent::CloseRequest) EndProgram();
    if (KeyDown(kKeyEscape)) RunAfterExitAndEnd();
    RenderWorld();
    Flip();
  }
}
