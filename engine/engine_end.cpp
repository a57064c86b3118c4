// EndEngine: everything the engine made, released in the reverse order of
// its making.
#include "engine/engine_end.h"

#include "engine/core.h"
#include "engine/core_window.h"
#include "engine/device_resources.h"

namespace {

// The samplers a pixel shader may use.
constexpr DWORD kPixelSamplers = 16;

// The device lets go of everything set on it: the textures of every
// sampler, the stream, the indices, the shaders and the vertex declaration.
void UnbindDeviceState(IDirect3DDevice9* device) {
  for (DWORD sampler = 0; sampler < kPixelSamplers; ++sampler) device->SetTexture(sampler, nullptr);
  for (DWORD sampler = D3DVERTEXTEXTURESAMPLER0; sampler <= D3DVERTEXTEXTURESAMPLER3; ++sampler)
    device->SetTexture(sampler, nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetVertexDeclaration(nullptr);
}

}  // namespace

ReleasedKind& RecordRelease(const char* kind) {
  ReleasedKind& record = engine.released.emplace_back();
  record.kind = kind;
  return record;
}

void EndEngine() {
  if (engine.ended) return;
  engine.ended = 1;
  if (engine.device) UnbindDeviceState(engine.device);
  // What lives on the device: users before what they use (sprites draw
  // textures, effects hold them, background images are copied from them).
  ReleaseSprites();
  ReleaseEffectStrip();
  ReleaseEffects();
  ReleaseTextureShaders();
  ReleaseMeshes();
  ReleaseBackgroundImages();
  ReleaseShadowSurface();
  ReleaseTextures();
  ReleaseFonts();
  ForgetDeviceResources();
  // Then what the display open made, the last first.
  CloseInputDevices();
  ReleaseCounted(RecordRelease("device"), engine.device);
  CloseLayeredWindows();
  ReleaseOverlayPictures();
  ReleasedKind& window = RecordRelease("main_window");
  window.objects = engine.main_window ? 1 : 0;
  CloseMainWindow();
  // And what the engine's start made.
  ReleaseCounted(RecordRelease("sound"), engine.dsound);
  ReleaseCounted(RecordRelease("input"), engine.dinput);
  ReleaseCounted(RecordRelease("direct3d"), engine.d3d);
}
