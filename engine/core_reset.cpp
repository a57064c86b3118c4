// Device reset: used when the presentation interval changes and to recover
// a lost device.
#include <d3dx9.h>

#include "engine/core.h"
#include "engine/host.h"
#include "engine/text.h"
#include "engine/textures_sprites.h"

HRESULT ResetDevice() {
  if (!engine.device) return D3DERR_INVALIDCALL;
  LoseFonts();
  LoseSprites();
  ReleaseRenderTargets();

  HostSleep(100);
  const HRESULT result = engine.device->Reset(&engine.present_params);
  engine.device_lost = result;
  if (SUCCEEDED(result)) {
    RestoreFonts();
    RestoreSprites();
    RecreateRenderTargets();
    SetDefaultRenderStates();
  }
  return result;
}
