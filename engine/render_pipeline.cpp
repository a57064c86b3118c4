#include "engine/render_pipeline.h"

#include <d3d9.h>

#include "engine/core.h"
#include "engine/text.h"

namespace {

D3DCOLOR clear_colour = 0xFF000000;

}  // namespace

int SetClearColor(int colour_bgr) {
  const uint32_t c = static_cast<uint32_t>(colour_bgr);
  clear_colour = 0xFF000000u | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF);
  return 0;
}

int RenderWorld() {
  IDirect3DDevice9* device = engine.device;
  if (!device || engine.device_lost != 0) return 0;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear_colour, 1.0f, 0);
  device->BeginScene();
  FlushText();
  device->EndScene();
  return 0;
}
