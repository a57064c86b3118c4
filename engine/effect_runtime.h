// Our compiled effects on the device. An effect's shaders are made once
// from the compiler's token streams; its parameter values and bound
// textures live here. Drawing through a technique follows the classic
// effect calls: Begin saves every device state the technique touches,
// BeginPass sets the pass's shaders (an array's chosen by its parameter's
// value then), their constants, its render states, samplers, textures and
// other device states, and End puts the saved states back. Private to the
// engine.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "engine/effect_device_states.h"
#include "engine/engine_end.h"
#include "hlsl/effect.h"

// One state the technique sets somewhere, and what it was before Begin.
struct SavedRenderState {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
struct SavedSamplerState {
  DWORD sampler;
  D3DSAMPLERSTATETYPE state;
  DWORD value;
};
struct SavedTexture {
  DWORD stage;
  IDirect3DBaseTexture9* texture;  // with a reference while saved
};

struct TechniqueStates {
  std::vector<SavedRenderState> render;
  std::vector<SavedSamplerState> sampler;
  std::vector<SavedTexture> textures;
  SavedDeviceStates device;
  bool vertex_shader = false;
  bool pixel_shader = false;
};

struct DeviceEffect {
  hlsl::EffectDescription description;
  hlsl::ParameterValues values;
  // Per parameter: the texture set on it, with a reference (null for none
  // and for parameters that are not textures).
  std::vector<IDirect3DBaseTexture9*> textures;
  // Per compiled shader: the device's shader (IDirect3DVertexShader9 or
  // IDirect3DPixelShader9), null where the device refused it or for a
  // texture shader.
  std::vector<IUnknown*> shaders;
  // Per compiled shader: its constants as last set (made again, with what
  // its preshader computes, when the parameters they come from change).
  std::vector<hlsl::ConstantCache> constants;
  std::vector<TechniqueStates> technique_states;
  int technique = -1;
  // Between Begin and End: what to put back.
  bool begun = false;
  TechniqueStates saved;
  IDirect3DVertexShader9* saved_vertex_shader = nullptr;
  IDirect3DPixelShader9* saved_pixel_shader = nullptr;
};

// Makes the shaders and selects the first technique that validates; the
// effect stays usable without one (nothing is drawn until a technique is
// selected).
void MakeDeviceEffect(IDirect3DDevice9* device, DeviceEffect& effect);
// Every pass's shaders were made and fit the device's shader versions.
bool TechniqueValidates(IDirect3DDevice9* device, const DeviceEffect& effect, int technique);

// A texture parameter's texture (null clears it); false for a name the
// effect lacks or that is not a texture.
bool SetDeviceEffectTexture(DeviceEffect& effect, const char* name, IDirect3DBaseTexture9* texture);

// Begin: the number of passes of the current technique (0: nothing to draw).
int BeginDeviceEffect(IDirect3DDevice9* device, DeviceEffect& effect);
void BeginDeviceEffectPass(IDirect3DDevice9* device, DeviceEffect& effect, int pass);
void EndDeviceEffect(IDirect3DDevice9* device, DeviceEffect& effect);

// Before a reset: textures of the default pool do not outlive it, so the
// effect lets go of them (the program sets its textures again each frame).
void ReleaseDefaultPoolTextures(DeviceEffect& effect);

// The engine's end: the effect lets go of its textures and releases its
// shaders, counted in `shaders`.
void ReleaseDeviceEffect(DeviceEffect& effect, ReleasedKind& shaders);
