#include "engine/texture_shaders.h"

#include <d3dx9.h>

#include <string>

#include "engine/device_check.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "hlsl/compiler.h"
#include "engine/texel_formats.h"

struct TextureShaderRecord {
  ID3DXTextureShader* shader = nullptr;  // the platform's, where ours refused the text
  hlsl::TextureShader own;
};

namespace {

ObjectList<TextureShaderRecord> texture_shaders;

constexpr DWORD kBackwardsCompatibility = 4096;  // D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY

// The platform's texture shader, or null with last error 16 and the text
// a failure leaves.
ID3DXTextureShader* PlatformTextureShader(const std::string& source, const std::string& our_message) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  const bool compiled = DEVICE_CALL(
      "D3DXCompileShader", D3DXCompileShader(source.data(), static_cast<UINT>(source.size()), nullptr, nullptr,
                                             "Testout", "tx_1_0", kBackwardsCompatibility, &code, &errors, nullptr));
  if (errors) errors->Release();
  if (!compiled) {
    if (code) code->Release();
    RecordEngineError(kErrorTextureShader, our_message.empty() ? "Can't create the Texturshader"
                                                               : our_message.substr(0, our_message.size() - 1).c_str());
    return nullptr;
  }
  ID3DXTextureShader* shader = nullptr;
  const bool made = DEVICE_CALL("D3DXCreateTextureShader",
                                D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader));
  code->Release();
  if (!made) {
    RecordEngineError(kErrorTextureShader, "Error during D3DXCreateTextureShader");
    return nullptr;
  }
  return shader;
}

bool FillLevel(const hlsl::TextureShader& shader, IDirect3DTexture9* texture, UINT level) {
  D3DSURFACE_DESC desc{};
  if (!DEVICE_CALL("GetLevelDesc", texture->GetLevelDesc(level, &desc))) return false;
  const int bytes = TexelBytes(desc.Format);
  if (bytes == 0) return false;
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
  const std::string text(source ? source : "");
  hlsl::TextureShaderResult compiled = hlsl::CompileTextureShader(text, "Testout", "tx_1_0");
  TextureShaderRecord& record = texture_shaders.Append();
  if (compiled.log.ok) {
    record.own = std::move(compiled.shader);
  } else if (!(record.shader = PlatformTextureShader(text, compiled.log.error_lines))) {
    texture_shaders.Remove(&record);
    return 0;
  }
  return HandleOf(record);
}

void ReleaseTextureShaders() {
  ReleasedKind& kind = RecordRelease("texture_shaders");
  for (TextureShaderRecord& record : texture_shaders.records) ReleaseCounted(kind, record.shader);
  texture_shaders.Clear();
}

int FillTexture(Handle shader, Handle texture) {
  TextureShaderRecord* record = texture_shaders.Find(shader);
  TextureRecord* picture = engine.textures.Find(texture);
  if (!record || !picture || !picture->texture) return 0;
  if (record->shader)
    return DEVICE_CALL("D3DXFillTextureTX", D3DXFillTextureTX(picture->texture, record->shader)) ? 1 : 0;
  const DWORD levels = picture->texture->GetLevelCount();
  for (DWORD level = 0; level < levels; ++level)
    if (!FillLevel(record->own, picture->texture, level)) return 0;
  return 1;
}
