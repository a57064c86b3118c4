// Background images on the second engine: a picture of its own, copied
// onto the back buffer at the start of every RenderWorld and scrolled by
// copying its parts through a working copy, as the Windows engine's
// surfaces are.
#include "engine/background_images.h"

#include <algorithm>

#include "engine/gles/gl_engine.h"

namespace {

GlBackground* FindBackground(Handle handle) { return gl_engine.backgrounds.Find(handle); }

void Copy(GlTexture& from, const GlRect& f, GlTexture& to, const GlRect& t) { CopyGlPicture(from, f, to, t, false); }

// Rotates the picture by n pixels: what leaves at one edge comes back at the other. A positive n
// moves it left or up, a negative one right or down. With w = 100 and n = 10, columns 10..99 go to
// 0..89 and columns 0..9 to 90..99. The scratch picture must exist, and n must not exceed the
// size.
void Shift(GlBackground& b, int n, bool vertical) {
  if (n == 0) return;
  const int w = b.width, h = b.height;
  GlTexture& s = *b.surface;
  GlTexture& c = *b.scratch;
  if (!vertical && n > 0) {
    Copy(s, {n, 0, w, h}, c, {0, 0, w - n, h});
    Copy(s, {0, 0, n, h}, c, {w - n, 0, w, h});
  } else if (!vertical) {
    Copy(s, {0, 0, w + n, h}, c, {-n, 0, w, h});
    Copy(s, {w + n, 0, w, h}, c, {0, 0, -n, h});
  } else if (n > 0) {
    Copy(s, {0, n, w, h}, c, {0, 0, w, h - n});
    Copy(s, {0, 0, w, n}, c, {0, h - n, w, h});
  } else {
    Copy(s, {0, 0, w, h + n}, c, {0, -n, w, h});
    Copy(s, {0, h + n, w, h}, c, {0, 0, w, -n});
  }
  // The turned picture is put together in the scratch copy and then brought back, because a blit
  // whose source and target overlap in one texture has no defined result.
  Copy(c, {0, 0, w, h}, s, {0, 0, w, h});
}

// Uses the viewport of the moment of the call, not that of the later draw. A rectangle wholly left
// of or above the view ends with right <= left or bottom <= top, which DrawGlBackgrounds skips.
void Clip(GlBackground& b) {
  const GlViewport& v = gl_device.viewport;
  b.dst_rect.left = std::max<int32_t>(b.dst_rect.left, v.x);
  b.dst_rect.top = std::max<int32_t>(b.dst_rect.top, v.y);
  b.dst_rect.bottom = std::min<int32_t>(b.dst_rect.bottom, v.height);
  b.dst_rect.right = std::min<int32_t>(b.dst_rect.right, v.width);
}

}  // namespace

Handle CreateBackgroundImage(Handle texture) {
  const GlTextureRecord* record = FindGlTexture(texture);
  if (!gl_device.ready || !record || !record->texture) {
    if (gl_device.ready) RecordGlError(kErrorTexture, "BACKGROUND: creating the background image failed");
    return 0;
  }
  GlTexture& from = *record->texture;
  GlTexture* surface = CreateGlTexture(from.width, from.height, kFormatA8R8G8B8, 1, nullptr);
  if (!surface) {
    RecordGlError(kErrorTexture, "BACKGROUND: creating the background image failed");
    return 0;
  }
  // The background has its own pixels from here on, so deleting or changing the source texture
  // later does not affect it.
  CopyGlPicture(from, {0, 0, from.width, from.height}, *surface, {0, 0, from.width, from.height}, false);
  GlBackground& b = gl_engine.backgrounds.Append();
  b.surface = surface;
  b.width = from.width;
  b.height = from.height;
  b.dst_rect = b.src_rect = PixelRect{0, 0, b.width, b.height};
  return HandleOf(b);
}

int ShowBackgroundImage(Handle background, int x, int y, int visible) {
  GlBackground* b = FindBackground(background);
  if (!b) return 0;
  b->dst_rect = PixelRect{x, y, x + b->width, y + b->height};
  // Only the low byte is kept, and DrawGlBackgrounds draws just when it equals 1.
  b->visible = static_cast<uint8_t>(visible);
  Clip(*b);
  return 1;
}

int SetBackgroundImageRect(Handle background, int left, int top, int right, int bottom) {
  GlBackground* b = FindBackground(background);
  if (!b) return 0;
  // The source rectangle stays the whole picture, so drawing scales the picture to this rectangle.
  b->dst_rect = PixelRect{left, top, right, bottom};
  Clip(*b);
  return 1;
}

int ScrollBackgroundImage(Handle background, float dy, float dx) {
  GlBackground* b = FindBackground(background);
  if (!b) return 0;
  // The remainders belong to the engine, not to the background, so backgrounds scrolled in turn go
  // through the same pair. The return value is 0 whether or not anything moved.
  const int n_y = ReduceShift(ScrollPixels(dy, gl_engine.background_rem_y), b->height);
  const int n_x = ReduceShift(ScrollPixels(dx, gl_engine.background_rem_x), b->width);
  if (n_x == 0 && n_y == 0) return 0;
  // Made at the first scroll that moves by a whole pixel, then kept until EndEngine deletes it.
  if (!b->scratch) b->scratch = CreateGlTexture(b->width, b->height, kFormatA8R8G8B8, 1, nullptr);
  if (!b->scratch) return 0;
  Shift(*b, n_x, false);
  Shift(*b, n_y, true);
  return 0;
}

// Copies in order of creation, so a later background covers an earlier one. The target is the back
// buffer, whatever render target is set, and the copy does not blend.
void DrawGlBackgrounds() {
  for (GlBackground& b : gl_engine.backgrounds.records) {
    if (b.visible != 1 || !b.surface) continue;
    const PixelRect& f = b.src_rect;
    const PixelRect& t = b.dst_rect;
    if (t.right > t.left && t.bottom > t.top)
      CopyGlPicture(*b.surface, {f.left, f.top, f.right, f.bottom}, gl_device.back_buffer,
                    {t.left, t.top, t.right, t.bottom}, false);
  }
}
