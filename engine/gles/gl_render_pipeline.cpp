// RenderWorld and the moves of pictures between textures and the back
// buffer on the second engine.
#include "engine/render_pipeline.h"

#include "engine/effects.h"
#include "engine/gles/gl_effect_runtime.h"
#include "engine/gles/gl_engine.h"
#include "engine/text.h"
#include "engine/textures_sprites.h"

namespace {

// Runs between the meshes and the queues. The sprite pass and FlushText save the render states and
// put them back, so these values also remain in force after RenderWorld returns.
void ResetSpriteRenderStates() {
  uint32_t* r = gl_device.render;
  r[d3d::kZEnable] = 1;
  r[d3d::kZFunc] = 4;
  r[d3d::kAlphaTestEnable] = 0;
  r[d3d::kColorVertex] = 1;
  r[d3d::kPointSpriteEnable] = 0;
  r[157] = 0;  // point scaling
  r[d3d::kAlphaBlendEnable] = 0;
  r[d3d::kLighting] = 1;
}

struct StripVertex {
  float x, y, z, u, v;
};
// With identity matrices these corners fill clip space from -1 to 1, and v = 0 lies on the top
// edge.
constexpr StripVertex kStrip[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};

void DrawStrip(void*) {
  VertexLayout layout;
  layout.stride = sizeof(StripVertex);
  // The texture coordinates follow three 4-byte floats.
  layout.texcoord = 12;
  DrawGlStrip(kStrip, 4, layout);
}

}  // namespace

// Text goes last so that it lands on top of the sprites.
void DrawGlQueues() {
  DrawQueuedSprites();
  FlushText();
}

int SetClearColor(int colour_bgr) {
  const uint32_t c = static_cast<uint32_t>(colour_bgr);
  // Swaps the outer bytes and forces full alpha: 0x00112233 becomes 0xFF332211.
  gl_engine.clear_colour = 0xFF000000u | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF);
  return 0;
}

int SetFrustumCulling(int) { return 0; }

int RenderWorld() {
  if (!gl_device.ready) return 0;
  // The target goes back to the back buffer before the clear, so the clear and the scene cannot
  // land in a texture.
  SetGlRenderTarget(nullptr);
  ClearGl(true, true, gl_engine.clear_colour, 1.0f);
  DrawGlBackgrounds();
  DrawGlMeshes();
  ResetSpriteRenderStates();
  DrawGlQueues();
  return 0;
}

int GrabBackBuffer(Handle texture) {
  GlTextureRecord* record = FindGlTexture(texture);
  if (!record || !record->texture || !gl_device.ready) return 0;
  GlTexture& from = gl_device.back_buffer;
  GlTexture& to = *record->texture;
  // Widths that differ while the heights agree are refused; every other
  // size difference is stretched.
  if (from.width != to.width && from.height == to.height) return 0;
  const bool same = from.width == to.width && from.height == to.height;
  // The last argument asks for stretching, needed when the two sizes differ.
  CopyGlPicture(from, GlRect{0, 0, from.width, from.height}, to, GlRect{0, 0, to.width, to.height}, !same);
  return 1;
}

int CopyTextureToBackBuffer(Handle texture) {
  GlTextureRecord* record = FindGlTexture(texture);
  if (!record || !record->texture || !gl_device.ready) return 0;
  GlTexture& from = *record->texture;
  GlTexture& to = gl_device.back_buffer;
  const bool same = from.width == to.width && from.height == to.height;
  CopyGlPicture(from, GlRect{0, 0, from.width, from.height}, to, GlRect{0, 0, to.width, to.height}, !same);
  return 1;
}

// Draws the queued sprites and text into the texture. Text flushed here leaves the queue and so
// does not appear again in the next RenderWorld.
int RenderToTexture(Handle texture) {
  GlTextureRecord* record = FindGlTexture(texture);
  if (!record || !record->texture || !gl_device.ready) return 0;
  SetGlRenderTarget(record->texture);
  DrawGlQueues();
  SetGlRenderTarget(nullptr);
  return 1;
}

int RenderEffectToTexture(Handle texture, Handle effect) {
  GlTextureRecord* record = FindGlTexture(texture);
  if (!record || !gl_device.ready) return 0;
  // A fresh target each call: an effect texture parameter bound to the old
  // one keeps it, so an effect reads the last picture while the new one is
  // written. The picture two calls back is written over.
  const int width = record->texture ? record->texture->width : record->spare ? record->spare->width : 0;
  const int height = record->texture ? record->texture->height : record->spare ? record->spare->height : 0;
  // The two textures trade places: with A shown and B spare, B becomes the target and A the spare.
  // The next call draws into A again, provided size and format still match.
  GlTexture* fresh = record->spare;
  record->spare = record->texture;
  record->texture = nullptr;
  if (fresh && (fresh->width != width || fresh->height != height || fresh->format != kFormatX8R8G8B8)) fresh = nullptr;
  if (!fresh) fresh = CreateGlTexture(width, height, kFormatX8R8G8B8, 1, nullptr);
  // The record now has no texture, but the last picture waits in spare, and the next call takes
  // its size from there.
  if (!fresh) return 2;
  record->texture = fresh;
  record->render_target = 1;

  GlDevice& d = gl_device;
  // The strip is given in clip space, so the matrices are replaced for the pass and put back
  // afterwards.
  const Matrix4 world = d.world, view = d.view, projection = d.projection;
  EffectRecord* effect_record = FindEffect(effect);
  if (effect_record) {
    d.world = d.view = d.projection = IdentityMatrix();
    SetGlRenderTarget(fresh);
    d.viewport = GlViewport{0, 0, gl_engine.screen_w, gl_engine.screen_h, 0.0f, 1.0f};
    d.textures[0] = nullptr;
    ClearGl(true, true, 0x00000000, 1.0f);
    // Fog is switched off for the passes, then set back to the caller's value.
    const uint32_t fog = d.render[d3d::kFogEnable];
    d.render[d3d::kFogEnable] = 0;
    RunEffectPasses(*effect_record, DrawStrip, nullptr);
    d.render[d3d::kFogEnable] = fog;
    SetGlRenderTarget(nullptr);
  }
  d.world = world, d.view = view, d.projection = projection;
  return 1;
}
