// The display, frames and render pipeline of the engine without a device:
// a display that always opens, frames whose clock the host moves, a
// RenderWorld that takes the queued draws as drawn, and render targets
// whose steps are recorded.
#include "engine/core.h"
#include "engine/render_pipeline.h"
#include "engine/blank/blank_effects.h"
#include "engine/blank/blank_engine.h"
#include "engine/host.h"

namespace {

int Open(int width, int height) {
  blank_engine.display_open = 1;
  blank_engine.screen_w = width;
  blank_engine.screen_h = height;
  return kOpenOk;
}

// A render-target operation on `texture`, recorded for the tests.
int TargetStep(const char* step, Handle texture) {
  if (!BlankTextureOf(texture)) return 0;
  blank_engine.target_steps.push_back({step, texture});
  return 1;
}

}  // namespace

int OpenScreen(int width, int height, int, int) { return Open(width, height); }
int OpenWindowedScreen(int, int, int width, int height, const char*, uint32_t) { return Open(width, height); }
int SetSyncMode(int) { return 0; }
void* GetDevice(int) { return nullptr; }

// The host moves its clock on at the end of a frame, as the capture tool's
// does.
int Flip() {
  ++blank_engine.frames;
  blank_engine.target_steps.clear();
  HostFrameDone();
  if (blank_engine.on_flip) blank_engine.on_flip();
  return 0;
}

int FrameRate() { return 60; }
uint32_t ElapsedTime() { return static_cast<uint32_t>(HostInterruptTime() / 100); }
int DisplayIsOpen() { return blank_engine.display_open; }
int LastOpenResult() { return blank_engine.display_open ? kOpenOk : 0; }
void SetMainWindowOnTop() {}

// Counts the end; the records stay for the test to read.
void EndEngine() {
  ++blank_engine.ends;
  blank_engine.display_open = 0;
  if (blank_engine.on_end) blank_engine.on_end();
}
int LastErrorCode() { return 0; }
const char* LastErrorText() { return ""; }

// Every animation drawn in this pass steps once, wrapping, as the device's
// sprite pass steps it (at most once a pass).
void StepAnimations() {
  for (const BlankDraw& draw : blank_engine.draws) {
    BlankSprite* sprite = BlankSpriteOf(draw.sprite);
    if (!sprite || sprite->speed == 0 || sprite->last_frame <= 0 || sprite->stepped == blank_engine.frames) continue;
    sprite->stepped = blank_engine.frames;
    sprite->frame += sprite->direction;
    if (sprite->frame > sprite->last_frame) sprite->frame = 0;
    if (sprite->frame < 0) sprite->frame = sprite->last_frame;
  }
}

int RenderWorld() {
  StepAnimations();
  blank_engine.last_frame_draws = blank_engine.draws.size();
  blank_engine.draws.clear();
  blank_engine.texts.clear();
  return 0;
}

int SetClearColor(int colour_bgr) {
  blank_engine.clear_colour = static_cast<uint32_t>(colour_bgr);
  return 0;
}

int SetFrustumCulling(int) { return 0; }
int GrabBackBuffer(Handle texture) { return TargetStep("grab", texture); }
int CopyTextureToBackBuffer(Handle texture) { return TargetStep("copy back", texture); }
int RenderToTexture(Handle texture) { return TargetStep("render", texture); }
int RenderEffectToTexture(Handle texture, Handle effect) {
  if (!TargetStep("effect", texture)) return 0;
  if (BlankEffect* e = BlankEffectOf(effect)) ++e->renders;
  return 1;
}

