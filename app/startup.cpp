#include "app/startup.h"

#include "app/diagnostics.h"
#include "app/element_timers.h"
#include "app/endings.h"
#include "app/main_loop.h"
#include "app/main_settings.h"
#include "app/music.h"
#include "app/overlay_window.h"
#include "app/stacking_list.h"
#include "effects/picture/animations.h"
#include "effects/picture/background_border.h"
#include "effects/picture/bob_field.h"
#include "effects/picture/object3d.h"
#include "effects/picture/picture_sprites.h"
#include "effects/picture/rasters.h"
#include "effects/picture/shader_layers.h"
#include "effects/picture/sign.h"
#include "effects/scene_objects.h"
#include "effects/text/fonts.h"
#include "effects/text/pager.h"
#include "effects/text/scrollers.h"
#include "effects/text/trainer.h"
#include "engine/core.h"
#include "engine/frame_cost.h"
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
  BeginStartupSteps();
  STARTUP_STEP(PrepareCaptions());
  STARTUP_STEP(ReadMainSettings());
  if (screen_width == 0 && screen_height == 0) EndProgram();

  bool open = false;
  STARTUP_STEP(open = OpenDisplay());
  if (!open) EndProgram();
  if (main_settings.on_top == 1) SetMainWindowOnTop();

  SetSyncMode(1);
  scene_camera = CreateCamera(0);
  scene_light = CreateLight(3);
  PositionEntity(scene_light, 0, 0, -100);
  EndStartupStep("the window's place, the camera and the light");
  STARTUP_STEP(CreateRasterEffect());
  STARTUP_STEP(OpenOverlay());  // in a window only

  CreateElements();
  RunPreRoll();
  StartShow();
  RunMainLoop();
}

void CreateElements() {
  STARTUP_STEP(ReadStartTimes());
  STARTUP_STEP(ReadScrollerSlots());

  // Every element in its fixed order; their sprites enter the sprite list
  // in that order, which is the default draw order.
  STARTUP_STEP(LoadShaderLayer());
  STARTUP_STEP(LoadPictureSprites());
  STARTUP_STEP(LoadSign());
  STARTUP_STEP(LoadAnimations());
  STARTUP_STEP(LoadFonts());
  STARTUP_STEP(ReadMusicSlot());
  STARTUP_STEP(ReadScrollTexts());
  STARTUP_STEP(ReadExitSettings());
  STARTUP_STEP(ReadBackgroundSlot());
  STARTUP_STEP(LoadObject3D());
  if (object3d.enabled) STARTUP_STEP(LoadObjectTexture());
  STARTUP_STEP(LoadObjectEffect());
  STARTUP_STEP(LoadBorder());
  STARTUP_STEP(LoadRasters());
  STARTUP_STEP(LoadPager());
  STARTUP_STEP(SetupScroller(1));
  STARTUP_STEP(SetupScroller(2));
  SetFrustumCulling(1);
  STARTUP_STEP(EnableShadows(object3d.shadows));
  STARTUP_STEP(LoadTrainer());
  STARTUP_STEP(BuildBobField());
  STARTUP_STEP(ApplyObjectShadowStates());

  ReadStackingList();
  ApplyStackingList(stacking_list, SetDrawOrder);
  EndStartupStep("the stacking list");
}
