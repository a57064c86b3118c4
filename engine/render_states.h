// Setting a device render state from the program logic, for the few states
// a layer sets itself (the 3D object's shadow setting). The values are
// Direct3D's. Platform-free.
#pragma once

#include <cstdint>

enum class RenderState : uint32_t {
  kZWriteEnable = 14,
  kSrcBlend = 19,
  kDestBlend = 20,
  kAlphaBlendEnable = 27,
  kLighting = 137,
  kPointSizeMin = 155,
  kPointSpriteEnable = 156,
  kPointScaleEnable = 157,
  kPointScaleA = 158,
  kPointScaleB = 159,
  kPointScaleC = 160,
};

constexpr uint32_t kBlendOne = 2;  // D3DBLEND_ONE

int SetDeviceRenderState(RenderState state, uint32_t value);
// For the float-valued states: the float's bits.
int SetDeviceRenderStateFloat(RenderState state, float value);
