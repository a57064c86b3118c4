/*
 * Drives the show from the first black frame to its end. RunPreRoll comes first, as it creates the
 * fade sprite that the exit fade later draws and sets exit_fade to 255; StartShow then starts the
 * music, the timers and the exit state, and RunMainLoop repeats frames without returning. A frame
 * is a loop head, which takes input and stamps the time, followed by updates, an early pass, the
 * world, a late pass and the exit steps. The exit rules return an Ending, and Perform carries it
 * out.
 */
#include "app/main_loop.h"

#include <cmath>

#include "app/diagnostics.h"
#include "app/element_timers.h"
#include "app/endings.h"
#include "app/exit_sequence.h"
#include "app/loop_head.h"
#include "app/main_loop_state.h"
#include "app/main_settings.h"
#include "app/music.h"
#include "app/overlay_window.h"
#include "effects/picture/animations.h"
#include "effects/picture/background_border.h"
#include "effects/picture/bob_field.h"
#include "effects/picture/object3d.h"
#include "effects/picture/picture_sprites.h"
#include "effects/picture/rasters.h"
#include "effects/picture/shader_layers.h"
#include "effects/picture/sign.h"
#include "effects/text/letter_batch.h"
#include "effects/text/page_letters.h"
#include "effects/text/pager.h"
#include "effects/text/scrollers.h"
#include "effects/text/trainer.h"
#include "engine/core.h"
#include "engine/frame_cost.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/render_pipeline.h"
#include "engine/textures_sprites.h"

namespace {

constexpr uint32_t kPreRollMs = 1500;
constexpr uint32_t kFadeSpriteColour = 0xFF030303;  // near-black, opaque: pure black would be keyed out

// ---- what the exit sequence asks of the layers and the engine

int ReverseOnExit() { return animation1.reverse_on_exit; }
int Animation1HasSprite() { return animation1.sprite != 0 ? 1 : 0; }
int SignOutMode() { return sign.out_mode; }

void QueueFadeSprite(int draw_order, int alpha) {
  SetDrawOrder(main_loop.fade_sprite, draw_order);
  DrawSprite(main_loop.fade_sprite, 0, 0, alpha);
}

// The two waits are added, not compared, so the deadline still holds if one follows the other.
// RequestExit adds the fade to black and the margin on top.
ExitWait LayersExitWait() {
  ExitWait wait = Animation1PlayBackWait();
  wait.ms += SignExitWaitMs(show.now_ms);
  return wait;
}

// Filled by position, so the order must be that of ExitCalls' fields. Several entries share the
// type int (*)(), and swapping two of those would still compile.
const ExitCalls exit_calls{ReverseOnExit, Animation1HasSprite, Animation1CanPlayBack, ReverseAnimation1,
                           SignOutMode,   ActivatePager,       QueueFadeSprite,       LayersExitWait};

// Both endings never return, so the caller goes on only after Ending::None.
void Perform(Ending ending) {
  if (ending == Ending::EndProgram) EndProgram();
  if (ending == Ending::RunAfterExitAndEnd) RunAfterExitAndEnd();
}

// The frame's time stamp, the music's restart and the speed factor.
void StampFrame() {
  show.now_ms = HostTimeMs();
  ApplyMusicLoopRule();
  UpdateSpeedFactor(HostHasFocus(), FrameRate);
}

void ReadWindowMouse() {
  const WindowRect outer = MainWindowRect();
  show.window_mouse_y = DesktopMouseY() - outer.top;
  show.window_mouse_x = DesktopMouseX() - outer.left;
}

void RunLoopHead() {
  // Must come before the poll, which overwrites last_event: a close request polled in one frame
  // ends the program at the head of the next.
  Perform(EndOnCloseRequest());
  main_loop.last_event = HostPollEvent();
  if (WantsWindowDrag(main_loop.last_event, fullscreen, main_settings.drag_window))
    HostDragWindow();
  show.mouse_left = MouseDown(0);
  ToggleDiagnosticsOnCtrlF12(KeyDown, KeyHit);
  ReadWindowMouse();
  if (ExitAsked(KeyDown(kKeyEscape) != 0, trainer_menu.exit_on_last, trainer_menu.selected_entry,
                trainer_menu.entry_count))
    Perform(RequestExit(exit_calls));
  // Stamped last, so a RequestExit above records the previous frame's time as the moment of the
  // request.
  StampFrame();
}

// One frame after the loop head. Early-pass draws are queued before
// RenderWorld and so pass through the pixel-shader layer; late-pass draws
// lie on top of it. Each step is timed when the frame-cost clock runs.
void RunFrame() {
  // Copied once so that the layers given now and speed work with the same values throughout the
  // frame.
  const uint32_t now = show.now_ms;
  const float speed = show.speed_factor;

  // Updates.
  FRAME_STEP(UpdateScrollerWave(1, speed));
  FRAME_STEP(UpdateScrollerWave(2, speed));
  FRAME_STEP(ScrollBackground());
  FRAME_STEP(ScrollBorderTexture());
  FRAME_STEP(TurnPictureSprites(speed));
  FRAME_STEP(ClearLetterBatch());
  FRAME_STEP(UpdateScroller(1, now, speed));
  FRAME_STEP(UpdateScroller(2, now, speed));
  FRAME_STEP(UpdatePageLetters(now, speed));
  FRAME_STEP(UpdatePager(now, speed));
  FRAME_STEP(UpdateBobField(now, speed));
  FRAME_STEP(UpdateTrainer(now, speed));

  // Early pass.
  FRAME_STEP(DrawPictureSprites(DrawPass::Early, now));
  FRAME_STEP(TurnObject3D());
  FRAME_STEP(DrawLogo(DrawPass::Early, now));
  FRAME_STEP(DrawAnimations(DrawPass::Early, now));
  FRAME_STEP(DrawBorder(DrawPass::Early, now));
  FRAME_STEP(DrawLetterBatch(DrawPass::Early));
  FRAME_STEP(UpdateMouse());
  FRAME_STEP(FeedObjectEffect());

  FRAME_STEP(RenderWorld());
  FRAME_STEP(ApplyShaderLayer());

  // Late pass.
  FRAME_STEP(DrawPictureSprites(DrawPass::Late, now));
  FRAME_STEP(DrawTrainerBar(now));
  FRAME_STEP(DrawSign(now, speed, show.exit_requested));
  FRAME_STEP(DrawLogo(DrawPass::Late, now));
  FRAME_STEP(DrawAnimations(DrawPass::Late, now));
  FRAME_STEP(DrawBorder(DrawPass::Late, now));
  FRAME_STEP(DrawLetterBatch(DrawPass::Late));
  // Before UpdateExitFade, so a fade to black that starts when animation 1 is back takes its first
  // step in the same frame. An ending performed in these three steps leaves before Flip, and the
  // frame is not presented.
  FRAME_STEP(Perform(ApplyOpeningEvents(TrackOpening(show.exit_state), exit_calls)));
  FRAME_STEP(Perform(UpdateExitFade(exit_calls)));
  FRAME_STEP(Perform(ExitDeadline()));

  FRAME_STEP(FinishShaderLayer());
  FRAME_STEP(ApplyRasters());
  FRAME_STEP(DrawDiagnostics());
  FRAME_STEP(Flip());
}

}  // namespace

void RunPreRoll() {
  SetClearColor(0x000000);
  main_loop.fade_sprite = CreateSprite(CreateTexture(1, 1, kFadeSpriteColour));
  // The texture is one pixel and the scale is in percent, so a width of 640 needs 64000.
  ScaleSprite(main_loop.fade_sprite, static_cast<float>(screen_width) * 100.0f,
              static_cast<float>(screen_height) * 100.0f);
  SetDrawOrder(main_loop.fade_sprite, 1);
  StartOverlayFollower();
  EndStartupStep("the pre-roll's fade sprite and overlay follower");

  BeginPreRollFade();
  main_loop.last_fps = 60;
  show.speed_factor = 1.0f;
  main_loop.loop_start_ms = HostTimeMs();
  for (;;) {
    // Leaves through EndProgram, so quitting during the pre-roll does not start the run-after-exit
    // file.
    if (KeyDown(kKeyEscape) || HostPollEvent() == WindowEvent::CloseRequest) EndProgram();
    STARTUP_STEP(RenderWorld());
    STARTUP_STEP(Flip());
    EndStartupSteps();  // at the first frame presented
    StampFrame();
    // Queued after Flip, so it belongs to the next frame. exit_fade stays at 255 here because
    // UpdateExitFade does not run during the pre-roll.
    DrawSprite(main_loop.fade_sprite, 0, 0, static_cast<int>(std::lround(show.exit_fade)));
    if (show.now_ms - main_loop.loop_start_ms > kPreRollMs) return;
  }
}

void StartShow() {
  StartMusic();
  CreateBackground();
  ShowObject3D();
  StartElementTimers(HostTimeMs());
  PrepareOpening();
  PrepareSign();
  main_loop.loop_start_ms = HostTimeMs();
  // Leaves exit_fade at the pre-roll's 255. In fade mode 0 it then falls by 1 a frame at speed 1,
  // which takes 255 frames or about 4.25 seconds at 60 a second; in mode 1 a single frame takes
  // off 300 and ends the fade.
  BeginExitSequence(main_settings.intro_mode, animation1.fade_layers_on_exit);
}

void RunMainLoopFrame() {
  BeginFrameSteps();
  FRAME_STEP(RunLoopHead());
  RunFrame();
  EndFrameSteps();
}

void RunMainLoop() {
  for (;;) RunMainLoopFrame();
}
