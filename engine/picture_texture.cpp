#include "engine/picture_texture.h"

#include "engine/device_check.h"
#include "engine/engine_state.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

bool FillLevel(IDirect3DTexture9* texture, UINT level, const DecodedPicture& picture) {
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (!DEVICE_CALL("GetLevelDesc", texture->GetLevelDesc(level, &desc)) ||
      !DEVICE_CALL("LockRect", texture->LockRect(level, &locked, nullptr, 0)))
    return false;
  for (UINT y = 0; y < desc.Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
    const uint32_t* from = picture.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    for (UINT x = 0; x < desc.Width; ++x) row[x] = from[x] == kOpaqueBlack ? 0 : from[x];
  }
  return DEVICE_CALL("UnlockRect", texture->UnlockRect(level));
}

}  // namespace

IDirect3DTexture9* CreatePictureTexture(const DecodedPicture& picture, int mip_levels) {
  int chain = 1;  // the levels down to 1 x 1
  while ((picture.width >> chain) > 0 || (picture.height >> chain) > 0) ++chain;
  if (mip_levels > chain) mip_levels = chain;
  IDirect3DTexture9* texture = nullptr;
  if (!engine.device || picture.width <= 0 || picture.height <= 0 ||
      !DEVICE_CALL("CreateTexture", engine.device->CreateTexture(static_cast<UINT>(picture.width),
                                                                 static_cast<UINT>(picture.height),
                                                                 static_cast<UINT>(mip_levels), 0, D3DFMT_A8R8G8B8,
                                                                 D3DPOOL_MANAGED, &texture, nullptr)))
    return nullptr;
  for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
    if (!FillLevel(texture, level, picture)) {
      texture->Release();
      return nullptr;
    }
  }
  return texture;
}
