/*
 * Passes single render states to the engine's device, with floats travelling as their bits through
 * the same integer call.
 */
#include "engine/render_states.h"

#include <d3d9.h>

#include <cstring>

#include "engine/engine_state.h"

// The header repeats Direct3D's numbers so that it need not include d3d9.h; a value that differs
// stops the build here.
static_assert(static_cast<uint32_t>(RenderState::kZWriteEnable) == D3DRS_ZWRITEENABLE);
static_assert(static_cast<uint32_t>(RenderState::kSrcBlend) == D3DRS_SRCBLEND);
static_assert(static_cast<uint32_t>(RenderState::kDestBlend) == D3DRS_DESTBLEND);
static_assert(static_cast<uint32_t>(RenderState::kAlphaBlendEnable) == D3DRS_ALPHABLENDENABLE);
static_assert(static_cast<uint32_t>(RenderState::kLighting) == D3DRS_LIGHTING);
static_assert(static_cast<uint32_t>(RenderState::kPointSizeMin) == D3DRS_POINTSIZE_MIN);
static_assert(static_cast<uint32_t>(RenderState::kPointSpriteEnable) == D3DRS_POINTSPRITEENABLE);
static_assert(static_cast<uint32_t>(RenderState::kPointScaleEnable) == D3DRS_POINTSCALEENABLE);
static_assert(static_cast<uint32_t>(RenderState::kPointScaleA) == D3DRS_POINTSCALE_A);
static_assert(static_cast<uint32_t>(RenderState::kPointScaleB) == D3DRS_POINTSCALE_B);
static_assert(static_cast<uint32_t>(RenderState::kPointScaleC) == D3DRS_POINTSCALE_C);
static_assert(kBlendOne == D3DBLEND_ONE);

int SetDeviceRenderState(RenderState state, uint32_t value) {
  // 0 means there is no device; 1 means the state was handed over, whatever Direct3D answered.
  if (!engine.device) return 0;
  engine.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
  return 1;
}

int SetDeviceRenderStateFloat(RenderState state, float value) {
  uint32_t bits;
  // The bits are copied, not converted: 1.0f must arrive as 0x3F800000, where a cast would give 1.
  std::memcpy(&bits, &value, sizeof bits);
  return SetDeviceRenderState(state, bits);
}
