#include "app/startup.h"

#include "app/element_timers.h"
#include "app/endings.h"
#include "app/main_loop.h"
#include "app/main_settings.h"
#include "app/stacking_list.h"
#include "effects/picture/object3d.h"
#include "effects/scene_objects.h"
#include "engine/core.h"
#include "engine/host.h"
#include "engine/mesh_passes.h"
#include "engine/meshes.h"
#include "engine/render_pipeline.h"
#include "engine/textures_sprites.h"

namespace {

// A full screen when asked for and available; otherwise, or when the full
// screen cannot be opened, the borderless centred window. The display is
// open when the device exists, even where a later step of the open failed
// (the engine font: the show then only lacks the engine's text). False
// when no display could be opened at all.
bool OpenDisplay() {
  const int mode = main_settings.display_mode;
  bool want_full_screen = mode == 2;
  if (mode == 0) want_full_screen = HostAskYesNo(main_settings.title.c_str(), "Fullscreen?");

  if (want_full_screen) {
    OpenScreen(screen_width, screen_height, 32, 0);
    if (DisplayIsOpen()) {
      fullscreen = 1;
      HostShowCursor(false);
      return true;
    }
  }
  fullscreen = 0;
  OpenWindowedScreen(0, 0, screen_width, screen_height, main_settings.title.c_str(),
                     kWindowBorderless | kWindowCentered);
  return DisplayIsOpen() == 1;
}

}  // namespace

void StartUp() {
  ReadMainSettings();
  if (screen_width == 0 && screen_height == 0) EndProgram();

  if (!OpenDisplay()) EndProgram();
  if (main_settings.on_top == 1) SetMainWindowOnTop();

  SetSyncMode(1);
  scene_camera = CreateCamera(0);
  scene_light = CreateLight(3);
  PositionEntity(scene_light, 0, 0, -100);
  // Here the raster effect and the shared screen target are made, once the
  // engine has effects; then, in a window, the overlay window opens.

  ReadStartTimes();
  // The scrollers' slots and wave tables follow, then every element in its
  // fixed order (shader layer, logo and pictures, sign, animations, fonts,
  // music, scroll texts, ...); their sprites enter the sprite list in that
  // order, which is the default draw order.
  ReadExitSettings();
  // ... background,
  LoadObject3D();
  // ... texture shader and object effect, border, rasters, pager,
  // scrollers;
  SetFrustumCulling(1);
  EnableShadows(object3d.shadows);
  // ... trainer, bobs;
  ApplyObjectShadowStates();

  ReadStackingList();
  ApplyStackingList(stacking_list, SetDrawOrder);

  RunPreRoll();
  StartShow();
  RunMainLoop();
}
