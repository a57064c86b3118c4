// The engine stand-in's display, frames and render pipeline: a display that
// always opens, frames of a 60th of a second on the fake host's clock, and
// a RenderWorld that takes the queued draws as drawn.
#include "engine/core.h"
#include "engine/render_pipeline.h"
#include "engine/effects.h"
#include "tests/support/fake_engine.h"
#include "tests/support/fake_host.h"

namespace {

int Open(int width, int height) {
  // Both ways of opening end here, and only the size is kept of their arguments.
  fake_engine.display_open = 1;
  fake_engine.screen_w = width;
  fake_engine.screen_h = height;
  return kOpenOk;
}

}  // namespace

int OpenScreen(int width, int height, int, int) { return Open(width, height); }
int OpenWindowedScreen(int, int, int width, int height, const char*, uint32_t) { return Open(width, height); }
int SetSyncMode(int) { return 0; }
void* GetDevice(int) { return nullptr; }

int Flip() {
  ++fake_engine.frames;
  // Whole milliseconds cannot hold a 60th of a second, so three frames take 17 + 17 + 16 = 50 ms
  // and sixty take exactly 1000.
  fake_host.time_ms += fake_engine.frames % 3 == 0 ? 16 : 17;
  fake_host.interrupt_time += 166667;
  // Called last, so the hook sees this frame already counted and both clocks moved on.
  if (fake_engine.on_flip) fake_engine.on_flip();
  return 0;
}

int FrameRate() { return 60; }
// Divides the running total, so rounding does not build up: from zero, three Flips give 500001 /
// 100 = 5000, not 3 x 1666.
uint32_t ElapsedTime() { return static_cast<uint32_t>(fake_host.interrupt_time / 100); }
int DisplayIsOpen() { return fake_engine.display_open; }
int LastOpenResult() { return fake_engine.display_open ? kOpenOk : 0; }
void SetMainWindowOnTop() {}
void CloseMainWindow() { fake_engine.display_open = 0; }
int LastErrorCode() { return 0; }
const char* LastErrorText() { return ""; }

int RenderWorld() {
  // Counted before the queue is cleared. A test that wants the draws or texts themselves must read
  // them before this call.
  fake_engine.last_frame_draws = fake_engine.draws.size();
  fake_engine.draws.clear();
  fake_engine.texts.clear();
  return 0;
}

int SetClearColor(int colour_bgr) {
  fake_engine.clear_colour = static_cast<uint32_t>(colour_bgr);
  return 0;
}

int SetFrustumCulling(int) { return 0; }
// No pixels are copied here or in the next three; they only tell a known texture, 1, from an
// unknown one, 0.
int GrabBackBuffer(Handle texture) { return FakeTextureOf(texture) ? 1 : 0; }
int CopyTextureToBackBuffer(Handle texture) { return FakeTextureOf(texture) ? 1 : 0; }
int RenderToTexture(Handle texture) { return FakeTextureOf(texture) ? 1 : 0; }
int RenderEffectToTexture(Handle texture, Handle) { return FakeTextureOf(texture) ? 1 : 0; }

// No effect exists here: CreateEffect gives 0, this gives null, and RunEffectPasses does not call
// the function it is handed.
EffectRecord* FindEffect(Handle) { return nullptr; }
void RunEffectPasses(EffectRecord&, void (*)(void*), void*) {}
Handle CreateEffect(const char*) { return 0; }
int SetEffectTechnique(Handle, const char*) { return 0; }
int SetEffectFloat(Handle, const char*, float) { return 0; }
int SetEffectVector3(Handle, const char*, const float*) { return 0; }
int SetEffectVector4(Handle, const char*, const float*) { return 0; }
int SetEffectMatrix(Handle, const char*, const float*) { return 0; }
int SetEffectTexture(Handle, const char*, Handle) { return 0; }
