/*
 * Turns a decoded picture into a managed texture. One working copy of the texels is keyed first,
 * so the smaller levels come from keyed texels, then written level by level. The working copy
 * keeps the picture's row pitch throughout, so without the box filter each level simply reads the
 * top-left corner of the same texels.
 */
#include "engine/picture_texture.h"

#include <vector>

#include "engine/device_check.h"
#include "engine/engine_state.h"
#include "engine/texel_resize.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

// Writes `texels` (rows of `pitch` texels) into the level's rectangle.
bool FillLevel(IDirect3DTexture9* texture, UINT level, const uint32_t* texels, size_t pitch) {
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (!DEVICE_CALL("GetLevelDesc", texture->GetLevelDesc(level, &desc)) ||
      !DEVICE_CALL("LockRect", texture->LockRect(level, &locked, nullptr, 0)))
    return false;
  for (UINT y = 0; y < desc.Height; ++y) {
    // The locked pitch counts bytes and may exceed the row's own texels, while the source pitch
    // counts texels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
    const uint32_t* from = texels + static_cast<size_t>(y) * pitch;
    for (UINT x = 0; x < desc.Width; ++x) row[x] = from[x];
  }
  return DEVICE_CALL("UnlockRect", texture->UnlockRect(level));
}

}  // namespace

IDirect3DTexture9* CreatePictureTexture(const DecodedPicture& picture, int mip_levels, const PictureTextureForm& form) {
  // For 256 x 64 the shifts reach 0 x 0 at 9, giving nine levels; a request of 12 becomes 9, and 0
  // stays 0, Direct3D's whole chain.
  int chain = 1;  // the levels down to 1 x 1
  while ((picture.width >> chain) > 0 || (picture.height >> chain) > 0) ++chain;
  if (mip_levels > chain) mip_levels = chain;
  IDirect3DTexture9* texture = nullptr;
  if (!engine.device || picture.width <= 0 || picture.height <= 0 ||
      !DEVICE_CALL("CreateTexture", engine.device->CreateTexture(static_cast<UINT>(picture.width),
                                                                 static_cast<UINT>(picture.height),
                                                                 static_cast<UINT>(mip_levels), 0, form.format,
                                                                 D3DPOOL_MANAGED, &texture, nullptr)))
    return nullptr;
  std::vector<uint32_t> level = picture.argb;
  if (form.key_black)
    for (uint32_t& texel : level)
      if (texel == kOpaqueBlack) texel = 0;
  const auto pitch = static_cast<size_t>(picture.width);
  int width = picture.width, height = picture.height;
  std::vector<uint32_t> next;
  for (DWORD k = 0; k < texture->GetLevelCount(); ++k) {
    if (k > 0 && form.box_filtered_mips) {
      // Each level halved from the one before, kept in rows of the
      // picture's pitch.
      next.resize(level.size());
      // The width and height still describe the level before here; they are halved only
      // afterwards, 5 becoming 2 and 1 staying 1, as Direct3D sizes its levels.
      HalveTexels(TexelRect{level.data(), pitch, width, height}, next.data(), pitch);
      level.swap(next);
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
    if (!FillLevel(texture, k, level.data(), pitch)) {
      texture->Release();
      return nullptr;
    }
  }
  return texture;
}
