/*
 * Runs the program's start-up and main loop inside a test and brings it back by exception. A run
 * resets the program-wide state, hooks the engine's flip, installs the template block and calls
 * StartUp; the flip hook gathers figures, presses ESC and throws once enough frames are done. The
 * fake host throws as well when the program ends itself. Options and result are globals because
 * the hook takes no arguments, so runs cannot overlap or nest.
 */
#include "tests/support/headless_show.h"

#include <algorithm>

#include "app/element_timers.h"
#include "app/main_loop_state.h"
#include "app/main_settings.h"
#include "app/music.h"
#include "app/overlay_window.h"
#include "app/stacking_list.h"
#include "app/startup.h"
#include "app/template_slots.h"
#include "effects/picture/animations.h"
#include "effects/picture/background_border.h"
#include "effects/picture/bob_field.h"
#include "effects/picture/object3d.h"
#include "effects/picture/picture_sprites.h"
#include "effects/picture/rasters.h"
#include "effects/picture/shader_layers.h"
#include "effects/picture/sign.h"
#include "effects/scene_objects.h"
#include "effects/show_frame.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "effects/text/pager.h"
#include "effects/text/scrollers.h"
#include "effects/text/trainer.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/fake_host.h"
#include "engine/blank/blank_windows.h"

namespace {

struct FramesDone {};

HeadlessOptions options;
HeadlessResult result;
// The engine's count of flips when the run started: it counts on from run
// to run.
int first_frame = 0;

int RunFrames() { return blank_engine.frames - first_frame; }

void OnFlip() {
  result.frames = RunFrames();
  result.most_draws = std::max(result.most_draws, blank_engine.last_frame_draws);
  result.most_letters = std::max(result.most_letters, letter_batch.entries.size());
  // Pressed one flip early so that the named frame already sees it: with escape_frame 10 the key
  // goes down when the count is 9. It stays down for the rest of the run.
  if (options.escape_frame >= 0 && RunFrames() + 1 >= options.escape_frame) fake_host.keys[1] = 0x80;
  if (RunFrames() >= options.frames) throw FramesDone{};
}

}  // namespace

void ResetShowState() {
  // Freed while the handle is still known, before the next line clears it and the engine is reset
  // below.
  if (music) FreeMusic(music);
  music = 0;
  music_slot = MusicSlot{};
  music_output.playing = false;
  music_output.feeder_running = false;
  music_output.position = 0;
  main_settings = MainSettings{};
  exit_settings = ExitSettings{};
  screen_width = 800;
  screen_height = 600;
  fullscreen = 0;
  main_loop = MainLoopState{};
  show = ShowFrame{};
  for (ElementTimer& timer : element_timers) timer = ElementTimer{};
  stacking_list = StackingList{};
  for (auto& sprites : element_sprites) sprites.clear();
  font1_settings = font2_settings = FontSettings{};
  font1 = font2 = GlyphSet{};
  letter_batch.entries.clear();
  for (Scroller& s : scrollers) s = Scroller{};
  pager = Pager{};
  trainer_menu = TrainerMenu{};
  logo = Logo{};
  for (PictureSprite& p : picture_sprites) p = PictureSprite{};
  sign = Sign{};
  animation1 = animation2 = Animation{};
  bob_field = BobField{};
  background = Background{};
  border = Border{};
  object3d = Object3D{};
  rasters = Rasters{};
  shader_layers = ShaderLayers{};
  scene_camera = scene_light = 0;
  overlay.overlay_length = overlay.overlay_enabled = overlay.overlay_x = overlay.overlay_y = 0;
  overlay.overlay_image = OverlayImage{};
  overlay.overlay_w = overlay.overlay_h = 0;
  overlay.overlay_window = 0;
  overlay.main_x = overlay.main_y = 0;
  overlay.follower_thread = 0;
  ResetBlankEngine();
  ResetBlankMeshes();
  ResetBlankWindows();
  ResetFakeHost();
}

HeadlessResult RunHeadlessShow(const uint8_t* block, const HeadlessOptions& run_options) {
  // Must come first: it also resets the fake host, which would undo the feeder and follower
  // settings made below.
  ResetShowState();
  options = run_options;
  result = HeadlessResult{};
  // Taken before StartUp, so flips during start-up count as frames of this run.
  first_frame = blank_engine.frames;
  blank_engine.on_flip = OnFlip;
  blank_engine.on_end = [] { fake_host.events.push_back("engine ended"); };
  fake_host.feeder_stops = options.feeder_stops;
  fake_host.follower_stops = options.follower_stops;
  TemplateBlock::Use(block);
  try {
    StartUp();
  } catch (const FramesDone&) {
  } catch (const FakeProcessEnd& end) {
    // Set on this path alone: a run stopped by its frame limit keeps ended false and exit_code -1.
    result.ended = true;
    result.exit_code = end.exit_code;
  }
  // Counted again here, as the program may end without another flip.
  result.frames = RunFrames();
  // A later flip outside the try block would otherwise throw FramesDone with nobody to catch it.
  blank_engine.on_flip = nullptr;
  return result;
}
