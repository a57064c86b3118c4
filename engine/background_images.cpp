/*
 * Keeps each picture in a surface filled from a texture and copies the visible ones to the back
 * buffer. Scrolling rewrites the surface itself: ScrollBackgroundImage turns float steps into
 * whole pixels, and ShiftBy moves the content through a scratch surface while the total shift is
 * recorded in the record. On a device reset LoseBackground releases both surfaces, then
 * RestoreBackground refills one from the texture and replays the recorded shift. The texture
 * handle is looked up again at that point, so the picture returns only while its texture still
 * exists.
 */
#include "engine/background_images.h"

#include <d3d9.h>

#include <algorithm>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "engine/surface_copy.h"

namespace {

BackgroundImageRecord* FindBackground(Handle handle) { return engine.backgrounds.Find(handle); }

// StretchRect needs its surfaces in the default pool, and Direct3D 9 requires default-pool
// resources to be released before a device reset, hence the lose and restore callbacks below.
IDirect3DSurface9* CreateSurface(int width, int height) {
  IDirect3DSurface9* surface = nullptr;
  if (!DEVICE_CALL("CreateOffscreenPlainSurface",
                   engine.device->CreateOffscreenPlainSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                                              D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &surface, nullptr)))
    return nullptr;
  return surface;
}

// Makes the record's surface and fills it with level 0 of its texture,
// texel for texel.
bool MakeSurface(BackgroundImageRecord& b) {
  const TextureRecord* record = engine.textures.Find(b.texture);
  D3DSURFACE_DESC desc;
  if (!record || !record->texture || !DEVICE_CALL("GetLevelDesc", record->texture->GetLevelDesc(0, &desc)))
    return false;
  IDirect3DSurface9* level = nullptr;
  if (!DEVICE_CALL("GetSurfaceLevel", record->texture->GetSurfaceLevel(0, &level))) return false;
  b.surface = CreateSurface(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
  const bool copied = b.surface && CopySurfaceTexels(level, nullptr, b.surface);
  // GetSurfaceLevel added a reference, so it is given back whether or not the copy worked.
  level->Release();
  if (!copied) {
    if (b.surface) b.surface->Release();
    // A null surface is how the other functions recognise a picture that has no pixels at present.
    b.surface = nullptr;
    return false;
  }
  b.width = static_cast<int32_t>(desc.Width);
  b.height = static_cast<int32_t>(desc.Height);
  return true;
}

bool Copy(IDirect3DSurface9* from, const RECT& from_rect, IDirect3DSurface9* to, const RECT& to_rect) {
  return DEVICE_CALL("StretchRect", engine.device->StretchRect(from, &from_rect, to, &to_rect, D3DTEXF_NONE));
}

// Moves the content left by n pixels (right when negative), wrapping, or up
// by n when `vertical`; the scratch surface holds the moved picture, which
// is then copied back whole.
void Shift(BackgroundImageRecord& b, int n, bool vertical) {
  // Callers keep n shorter than the picture's side, so both strips have a size. With w 800 and n
  // 3, columns 3..799 go to 0..796 and columns 0..2 go to 797..799.
  if (n == 0) return;
  const LONG w = b.width, h = b.height;
  const RECT whole{0, 0, w, h};
  bool copied;
  if (!vertical && n > 0)
    copied = Copy(b.surface, RECT{n, 0, w, h}, b.scratch, RECT{0, 0, w - n, h}) &&
             Copy(b.surface, RECT{0, 0, n, h}, b.scratch, RECT{w - n, 0, w, h});
  else if (!vertical)
    copied = Copy(b.surface, RECT{0, 0, w + n, h}, b.scratch, RECT{-n, 0, w, h}) &&
             Copy(b.surface, RECT{w + n, 0, w, h}, b.scratch, RECT{0, 0, -n, h});
  else if (n > 0)
    copied = Copy(b.surface, RECT{0, n, w, h}, b.scratch, RECT{0, 0, w, h - n}) &&
             Copy(b.surface, RECT{0, 0, w, n}, b.scratch, RECT{0, h - n, w, h});
  else
    copied = Copy(b.surface, RECT{0, 0, w, h + n}, b.scratch, RECT{0, -n, w, h}) &&
             Copy(b.surface, RECT{0, h + n, w, h}, b.scratch, RECT{0, 0, w, -n});
  // The total changes only when both stages succeeded, so it keeps matching what the surface
  // shows.
  if (copied && Copy(b.scratch, whole, b.surface, whole)) {
    int32_t& shifted = vertical ? b.shifted_y : b.shifted_x;
    shifted = ReduceShift(shifted + n, vertical ? b.height : b.width);
  }
}

void ShiftBy(BackgroundImageRecord& b, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // Made on the first real scroll, so a picture that never scrolls needs just one surface.
  if (!b.scratch) b.scratch = CreateSurface(b.width, b.height);
  if (!b.scratch) return;  // no working copy: no scroll
  Shift(b, dx, false);
  // The horizontal pass has already been copied back, so this one starts from its result and the
  // two add up.
  Shift(b, dy, true);
}

// The destination kept inside the viewport: a clipped picture is squeezed.
void Clip(BackgroundImageRecord& b) {
  D3DVIEWPORT9 viewport{};
  // If the viewport cannot be read, the rectangle stays as requested. An 800-pixel picture placed
  // at x -100 in an 800-pixel viewport starting at 0 ends up with all its columns in 0..700.
  if (!DEVICE_CALL("GetViewport", engine.device->GetViewport(&viewport))) return;
  b.dst_rect.left = std::max<int32_t>(b.dst_rect.left, static_cast<int32_t>(viewport.X));
  b.dst_rect.top = std::max<int32_t>(b.dst_rect.top, static_cast<int32_t>(viewport.Y));
  b.dst_rect.bottom = std::min<int32_t>(b.dst_rect.bottom, static_cast<int32_t>(viewport.Height));
  b.dst_rect.right = std::min<int32_t>(b.dst_rect.right, static_cast<int32_t>(viewport.Width));
}

// Around a reset the surfaces go; the picture comes back from its texture,
// moved by the shift its scrolls had given it.
void LoseBackground(void* object) {
  BackgroundImageRecord& b = *static_cast<BackgroundImageRecord*>(object);
  if (b.surface) b.surface->Release();
  if (b.scratch) b.scratch->Release();
  b.surface = b.scratch = nullptr;
}

void RestoreBackground(void* object) {
  BackgroundImageRecord& b = *static_cast<BackgroundImageRecord*>(object);
  // When the surface cannot be made, the recorded shift is left untouched for a later restore.
  if (b.surface || !MakeSurface(b)) return;
  const int dx = b.shifted_x, dy = b.shifted_y;
  // Zeroed first because Shift adds what it moves to these totals; otherwise a shift of 5 would be
  // recorded as 10 after the reset.
  b.shifted_x = b.shifted_y = 0;
  ShiftBy(b, dx, dy);
}

}  // namespace

Handle CreateBackgroundImage(Handle texture) {
  if (!engine.device) return 0;
  BackgroundImageRecord& b = engine.backgrounds.Append();
  b.texture = texture;
  if (!MakeSurface(b)) {
    engine.backgrounds.Remove(&b);
    RecordEngineError(kErrorTexture, "BACKGROUND: creating the background image failed");
    return 0;
  }
  b.dst_rect = b.src_rect = PixelRect{0, 0, b.width, b.height};
  b.visible = 0;
  // The registration holds the record's address, so the record must not move in memory while
  // registered. It comes after MakeSurface, so the failure path leaves no callback pointing at a
  // removed record.
  RegisterDeviceResource(LoseBackground, RestoreBackground, &b);
  return HandleOf(b);
}

int ShowBackgroundImage(Handle background, int x, int y, int visible) {
  BackgroundImageRecord* b = FindBackground(background);
  if (!b) return 0;
  // Replaces any rectangle set by SetBackgroundImageRect, so a stretched picture returns to its
  // own size.
  b->dst_rect = PixelRect{x, y, x + b->width, y + b->height};
  b->visible = static_cast<uint8_t>(visible);
  Clip(*b);
  return 1;
}

int SetBackgroundImageRect(Handle background, int left, int top, int right, int bottom) {
  BackgroundImageRecord* b = FindBackground(background);
  if (!b) return 0;
  b->dst_rect = PixelRect{left, top, right, bottom};
  Clip(*b);
  return 1;
}

int ScrollBackgroundImage(Handle background, float dy, float dx) {
  BackgroundImageRecord* b = FindBackground(background);
  if (!b) return 0;
  // The remainder is updated even while the surface is away. On a picture 600 pixels high, a step
  // of 650 becomes 50.
  const int n_y = ReduceShift(ScrollPixels(dy, engine.background_rem_y), b->height);
  const int n_x = ReduceShift(ScrollPixels(dx, engine.background_rem_x), b->width);
  if (b->surface) {
    ShiftBy(*b, n_x, n_y);
  } else {
    // The surface is away with a lost device: it comes back with this shift.
    b->shifted_x = ReduceShift(b->shifted_x + n_x, b->width);
    b->shifted_y = ReduceShift(b->shifted_y + n_y, b->height);
  }
  return 0;
}

void ReleaseBackgroundImages() {
  ReleasedKind& kind = RecordRelease("background_surfaces");
  for (BackgroundImageRecord& b : engine.backgrounds.records) {
    ReleaseCounted(kind, b.scratch);
    ReleaseCounted(kind, b.surface);
  }
  // The records hold the surface pointers, so they are dropped only after the release loop.
  engine.backgrounds.Clear();
}

void DrawBackgroundImages() {
  IDirect3DSurface9* back_buffer = nullptr;
  if (engine.backgrounds.records.empty() ||
      !DEVICE_CALL("GetBackBuffer", engine.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer)))
    return;
  // Pictures are copied in list order, so a later one covers an earlier one where they overlap.
  for (const BackgroundImageRecord& b : engine.backgrounds.records) {
    if (b.visible != 1 || !b.surface) continue;
    const RECT from{b.src_rect.left, b.src_rect.top, b.src_rect.right, b.src_rect.bottom};
    const RECT to{b.dst_rect.left, b.dst_rect.top, b.dst_rect.right, b.dst_rect.bottom};
    // A picture clipped entirely out of the viewport has an inverted or empty rectangle and is
    // skipped.
    if (to.right > to.left && to.bottom > to.top) Copy(b.surface, from, back_buffer, to);
  }
  // GetBackBuffer added a reference, and holding on to it would make a later device reset fail.
  back_buffer->Release();
}
