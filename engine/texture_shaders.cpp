/*
 * Compiles shader source into records kept in a list and runs them on the processor to fill
 * textures. CreateTextureShader returns the handle that FillTexture later looks up; FillLevel
 * evaluates the shader for a whole level, then packs the colours in the level's own format.
 */
#include "engine/texture_shaders.h"

#include <string>

#include "engine/device_check.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "hlsl/compiler.h"
#include "engine/texel_formats.h"

struct TextureShaderRecord {
  hlsl::TextureShader own;
};

namespace {

ObjectList<TextureShaderRecord> texture_shaders;

bool FillLevel(const hlsl::TextureShader& shader, IDirect3DTexture9* texture, UINT level) {
  D3DSURFACE_DESC desc{};
  if (!DEVICE_CALL("GetLevelDesc", texture->GetLevelDesc(level, &desc))) return false;
  const int bytes = TexelBytes(desc.Format);
  // An unknown format is turned away before the shader is run or the level locked.
  if (bytes == 0) return false;
  // Computed before the lock, so the level is held only while texels are packed. Colours lie row
  // by row without padding, unlike the locked rows, which are `Pitch` bytes apart.
  const std::vector<hlsl::Float4> texels =
      hlsl::FillTextureLevel(shader, static_cast<int>(desc.Width), static_cast<int>(desc.Height));
  D3DLOCKED_RECT locked{};
  if (!DEVICE_CALL("LockRect", texture->LockRect(level, &locked, nullptr, 0))) return false;
  for (UINT y = 0; y < desc.Height; ++y) {
    auto* row = static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
    for (UINT x = 0; x < desc.Width; ++x) PackTexel(desc.Format, texels[y * desc.Width + x], row + x * bytes);
  }
  texture->UnlockRect(level);
  return true;
}

}  // namespace

Handle CreateTextureShader(const char* source) {
  // A null source is compiled as empty text.
  const std::string text(source ? source : "");
  hlsl::TextureShaderResult compiled = hlsl::CompileTextureShader(text, "Testout", "tx_1_0");
  if (!compiled.log.ok) {
    const std::string& message = compiled.log.error_lines;
    RecordEngineError(kErrorTextureShader,
                      message.empty() ? "Can't create the Texturshader" : message.substr(0, message.size() - 1).c_str());
    return 0;
  }
  TextureShaderRecord& record = texture_shaders.Append();
  record.own = std::move(compiled.shader);
  return HandleOf(record);
}

void ReleaseTextureShaders() {
  RecordRelease("texture_shaders");
  texture_shaders.Clear();
}

int FillTexture(Handle shader, Handle texture) {
  TextureShaderRecord* record = texture_shaders.Find(shader);
  TextureRecord* picture = engine.textures.Find(texture);
  if (!record || !picture || !picture->texture) return 0;
  const DWORD levels = picture->texture->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level)
    if (!FillLevel(record->own, picture->texture, level)) return 0;
  return 1;
}
