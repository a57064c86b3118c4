// The display, frames and render pipeline of the engine without a device:
// a display that always opens, frames whose clock the host moves, a
// RenderWorld that takes the queued draws through the engine's own sprite
// pass, and render targets whose steps are recorded.
#include <unordered_map>

#include "engine/core.h"
#include "engine/render_pipeline.h"
#include "engine/sprite_pass.h"
#include "engine/textures_sprites.h"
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

namespace {

// Every animation drawn in this pass steps once, wrapping, as the device's
// sprite pass steps it (at most once a pass).
void StepAnimations() {
  for (const BlankDraw& draw : blank_engine.draws) {
    BlankSprite* sprite = BlankSpriteOf(draw.sprite);
    if (!sprite || sprite->speed == 0 || sprite->last_frame <= 0 || sprite->stepped == blank_engine.frames) continue;
    sprite->stepped = blank_engine.frames;
    const int64_t frame = int64_t{sprite->frame} + sprite->direction;  // the last frame may be 2^31 - 1
    sprite->frame = frame > sprite->last_frame ? 0 : frame < 0 ? sprite->last_frame : static_cast<int>(frame);
  }
}

// The pass's draws, recorded with the sprite they came from (by the
// records' place in the pass).
struct PassRecording {
  std::vector<Handle> sprite_of;
};

void RecordPassDraw(void* context, SpriteRecord& record, const SpriteDrawRequest&, const PixelRect* source) {
  const Handle sprite = static_cast<PassRecording*>(context)->sprite_of[static_cast<size_t>(record.pass_index)];
  blank_engine.pass_draws.push_back(BlankPassDraw{sprite, source == nullptr, source ? *source : PixelRect{}});
}

void NoSpriteCall(void*, SpriteRecord&) {}
void NoBlend(void*, SpriteRecord&, int, int) {}

// The engine's own sprite pass over this frame's draws, as the device's
// engine runs it on the sprites' animations (their frames as this engine
// steps them): each drawn sprite a record in drawing order, each draw a
// request.
void RunBlankSpritePass() {
  blank_engine.pass_draws.clear();
  if (blank_engine.draws.empty()) return;
  // (a sprite's draws mostly come one after another: thousands of bobs or
  // letters of one glyph sprite)
  std::unordered_map<Handle, Handle> record_of;
  Handle last_sprite = 0;
  for (const BlankDraw& draw : blank_engine.draws)
    if (draw.sprite != last_sprite) record_of.emplace(last_sprite = draw.sprite, 0);
  ObjectList<SpriteRecord> records;
  PassRecording recording;
  for (Handle handle : blank_engine.sprite_order) {
    const auto drawn = record_of.find(handle);
    const BlankSprite* sprite = BlankSpriteOf(handle);
    if (drawn == record_of.end() || !sprite) continue;
    SpriteRecord& record = records.Append();
    record.animated = static_cast<uint8_t>(sprite->animated);
    record.last_frame = sprite->last_frame;
    record.frame = sprite->frame;
    record.anim_speed = static_cast<float>(sprite->speed);
    record.anim_dir = sprite->direction;
    record.frame_w = sprite->frame_w;
    record.frame_h = sprite->frame_h;
    record.frames_per_row = FramesPerRow(SpriteWidth(handle), sprite->frame_w);
    drawn->second = HandleOf(record);
    recording.sprite_of.push_back(handle);
  }
  static std::vector<SpriteDrawRequest> queue;  // emptied by the pass; its room is kept from frame to frame
  Handle last_record = last_sprite = 0;
  for (const BlankDraw& draw : blank_engine.draws) {
    if (draw.sprite != last_sprite) last_record = record_of[last_sprite = draw.sprite];
    SpriteDrawRequest& request = queue.emplace_back();
    request.sprite = last_record;
    request.x = static_cast<float>(draw.x);
    request.y = static_cast<float>(draw.y);
    request.alpha = draw.alpha & 0xFF;
    request.frame = draw.frame;
  }
  const SpritePassOutput output{&recording, NoSpriteCall, NoBlend, RecordPassDraw, NoSpriteCall};
  RunSpritePass(records, queue, 1.0f / 60.0f, output);
}

}  // namespace

int RenderWorld() {
  RunBlankSpritePass();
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

