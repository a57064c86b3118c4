// The device states of our effects' passes beyond render states, shaders
// and their samplers: texture stages, samplers by number, lights and their
// enables, the material, transforms, shader constants, the vertex format
// and the N-patch mode. A technique notes once which of them its passes
// set; Begin saves those, a pass sets its own, End puts the saved back.
// Private to the engine.
#pragma once

#include <d3d9.h>

#include <vector>

#include "hlsl/effect.h"

struct SavedDeviceStates {
  // Sampler and texture-stage states, light enables, the vertex format and
  // the N-patch mode (its float's bits).
  struct Word {
    hlsl::StateGroup group;
    DWORD index;
    DWORD state;
    DWORD value;
  };
  struct Light {
    DWORD index;
    D3DLIGHT9 light;
    bool had_light;  // GetLight found one (a light never set cannot be taken away again)
  };
  struct Transform {
    D3DTRANSFORMSTATETYPE state;
    D3DMATRIX matrix;
  };
  // Shader constant registers (BOOL registers for the B groups).
  struct Constants {
    hlsl::StateGroup group;
    UINT first;
    UINT registers;
    std::vector<DWORD> words;
  };
  std::vector<Word> words;
  std::vector<Light> lights;
  std::vector<Transform> transforms;
  std::vector<Constants> constants;
  bool material = false;
  D3DMATERIAL9 saved_material{};
};

// Notes the states of `states` in `touched` (each once); `effect` and
// `values` give the sizes of the shader constants taken from parameters.
void NoteDeviceStates(const hlsl::EffectDescription& effect, const hlsl::ParameterValues& values,
                      const std::vector<hlsl::StateValue>& states, SavedDeviceStates& touched);
void SaveDeviceStates(IDirect3DDevice9* device, SavedDeviceStates& saved);
void ApplyDeviceStates(IDirect3DDevice9* device, const hlsl::EffectDescription& effect, const hlsl::ParameterValues& values,
                       const std::vector<hlsl::StateValue>& states);
void RestoreDeviceStates(IDirect3DDevice9* device, const SavedDeviceStates& saved);
