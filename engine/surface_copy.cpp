/*
 * Copies a rectangle of one Direct3D surface over the whole of another on the CPU, converting
 * texels to 32 bits and resizing where the sizes differ. CopySurfaceTexels checks its arguments,
 * gets a lockable source from Readable and lets Fill write the texels. A default-pool destination
 * is filled through a system-memory staging surface, which UpdateSurface then sends to it.
 */
#include "engine/surface_copy.h"

#include <vector>

#include "engine/device_check.h"
#include "engine/engine_state.h"
#include "engine/texel_formats.h"
#include "engine/texel_resize.h"

namespace {

bool ThirtyTwoBits(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// Takes size and format from `desc`, because GetRenderTargetData and UpdateSurface need matching
// surfaces. The caller releases the result.
IDirect3DSurface9* SystemMemorySurface(const D3DSURFACE_DESC& desc) {
  IDirect3DSurface9* surface = nullptr;
  if (!DEVICE_CALL("CreateOffscreenPlainSurface",
                   engine.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                              &surface, nullptr)))
    return nullptr;
  return surface;
}

// `surface` where it can be locked (with a reference of its own), or a copy
// of it in system memory; null when neither can be had.
IDirect3DSurface9* Readable(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc) {
  if (desc.Pool != D3DPOOL_DEFAULT) {
    // The extra reference lets the caller release the result the same way whether it is the
    // surface itself or a copy.
    surface->AddRef();
    return surface;
  }
  IDirect3DSurface9* copy = SystemMemorySurface(desc);
  if (copy && !DEVICE_CALL("GetRenderTargetData", engine.device->GetRenderTargetData(surface, copy))) {
    copy->Release();
    copy = nullptr;
  }
  return copy;
}

// The source rectangle of `readable` (texels of `format`) written into the
// whole of `writable`: row by row at the same size, else read as A8R8G8B8
// first and resized.
bool Fill(IDirect3DSurface9* readable, D3DFORMAT format, const RECT& source, bool key_black,
          IDirect3DSurface9* writable, const D3DSURFACE_DESC& to) {
  D3DLOCKED_RECT in, out;
  if (!DEVICE_CALL("LockRect", readable->LockRect(&in, nullptr, D3DLOCK_READONLY))) return false;
  bool copied = false;
  if (DEVICE_CALL("LockRect", writable->LockRect(&out, nullptr, 0))) {
    const int width = static_cast<int>(source.right - source.left), height = static_cast<int>(source.bottom - source.top);
    // With a pitch of 1024 bytes and 4-byte texels, a source corner at left 8, top 2 lies 2 x 1024
    // + 8 x 4 = 2080 bytes in.
    const uint8_t* corner = static_cast<const uint8_t*>(in.pBits) + static_cast<ptrdiff_t>(source.top) * in.Pitch +
                            static_cast<ptrdiff_t>(source.left) * TexelBytes(format);
    auto* target = static_cast<uint8_t*>(out.pBits);
    if (static_cast<int>(to.Width) == width && static_cast<int>(to.Height) == height) {
      CopyTexelRows(format, key_black, corner, in.Pitch, target, out.Pitch, width, height);
    } else {
      // Holds the source rectangle tightly packed, hence the row pitch of width * 4 bytes in the
      // call below.
      std::vector<uint32_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
      CopyTexelRows(format, key_black, corner, in.Pitch, reinterpret_cast<uint8_t*>(argb.data()), width * 4, width,
                    height);
      // Strides here count texels, not bytes, so the pitch is divided by 4; that relies on the
      // 32-bit destination format the caller has checked.
      ResizeTexels(TexelRect{argb.data(), static_cast<size_t>(width), width, height},
                   reinterpret_cast<uint32_t*>(target), static_cast<size_t>(out.Pitch) / 4, static_cast<int>(to.Width),
                   static_cast<int>(to.Height));
    }
    copied = DEVICE_CALL("UnlockRect", writable->UnlockRect());
  }
  // Reached whether or not the second lock succeeded, so the source is never left locked.
  readable->UnlockRect();
  return copied;
}

}  // namespace

bool CopySurfaceTexels(IDirect3DSurface9* from, const RECT* source, IDirect3DSurface9* to, bool key_black) {
  D3DSURFACE_DESC from_desc, to_desc;
  // The null tests come first because the later operands use the pointers. TexelBytes gives 0 for
  // a source format that cannot be copied.
  if (!engine.device || !from || !to || !DEVICE_CALL("GetDesc", from->GetDesc(&from_desc)) ||
      !DEVICE_CALL("GetDesc", to->GetDesc(&to_desc)) || TexelBytes(from_desc.Format) == 0 ||
      !ThirtyTwoBits(to_desc.Format))
    return false;
  const RECT whole{0, 0, static_cast<LONG>(from_desc.Width), static_cast<LONG>(from_desc.Height)};
  const RECT rect = source ? *source : whole;
  // A rectangle that is empty or reaches outside the source is refused, not clipped; right and
  // bottom are exclusive, so they may equal the width and height.
  if (rect.left < 0 || rect.top < 0 || rect.right > whole.right || rect.bottom > whole.bottom ||
      rect.left >= rect.right || rect.top >= rect.bottom)
    return false;
  IDirect3DSurface9* readable = Readable(from, from_desc);
  if (!readable) return false;
  bool copied = false;
  if (to_desc.Pool != D3DPOOL_DEFAULT) {
    copied = Fill(readable, from_desc.Format, rect, key_black, to, to_desc);
  } else if (IDirect3DSurface9* staging = SystemMemorySurface(to_desc)) {
    // The upload runs only after a successful fill; the staging surface is released either way.
    copied = Fill(readable, from_desc.Format, rect, key_black, staging, to_desc) &&
             DEVICE_CALL("UpdateSurface", engine.device->UpdateSurface(staging, nullptr, to, nullptr));
    staging->Release();
  }
  readable->Release();
  return copied;
}
