/*
 * Hands out a texture's level 0 as a lockable surface and copies such a surface into a 32-bit one.
 * ReadableLevel0 gives the caller a reference to release; CopyTexels then takes that surface with
 * the same `desc`, whose pool, format and size steer both steps.
 */
#include "engine/texel_copy.h"

#include <d3dx9.h>

#include "engine/device_check.h"
#include "engine/engine_state.h"
#include "engine/texel_formats.h"

IDirect3DSurface9* ReadableLevel0(IDirect3DTexture9* texture, const D3DSURFACE_DESC& desc) {
  IDirect3DSurface9* level = nullptr;
  if (!DEVICE_CALL("GetSurfaceLevel", texture->GetSurfaceLevel(0, &level))) return nullptr;
  if (desc.Pool != D3DPOOL_DEFAULT) return level;
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the level's own size and format. If
  // creation fails, the transfer is skipped and `copy` is still null, hence the test before its
  // Release.
  if (!DEVICE_CALL("CreateOffscreenPlainSurface",
                   engine.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                              &copy, nullptr)) ||
      !DEVICE_CALL("GetRenderTargetData", engine.device->GetRenderTargetData(level, copy))) {
    if (copy) copy->Release();
    copy = nullptr;
  }
  level->Release();
  return copy;
}

bool CopyTexels(IDirect3DSurface9* from, const D3DSURFACE_DESC& desc, IDirect3DSurface9* to, bool key_black) {
  constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)
    return DEVICE_CALL("D3DXLoadSurfaceFromSurface",
                       D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE,
                                                  key_black ? kOpaqueBlack : 0));
  bool copied = false;
  D3DLOCKED_RECT source, target;
  // Each unlock sits inside its own successful lock, so a target that cannot be locked still gets
  // the source unlocked.
  if (DEVICE_CALL("LockRect", from->LockRect(&source, nullptr, D3DLOCK_READONLY))) {
    if (DEVICE_CALL("LockRect", to->LockRect(&target, nullptr, 0))) {
      copied = CopyTexelRows(desc.Format, key_black, static_cast<const uint8_t*>(source.pBits), source.Pitch,
                             static_cast<uint8_t*>(target.pBits), target.Pitch, static_cast<int>(desc.Width),
                             static_cast<int>(desc.Height));
      to->UnlockRect();
    }
    from->UnlockRect();
  }
  return copied;
}
