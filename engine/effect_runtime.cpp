/*
 * Turns a compiled effect into Direct3D objects and draws through its techniques. MakeDeviceEffect
 * creates the shaders and works out, for each technique, which states its passes touch.
 * BeginDeviceEffect copies the current technique's list into effect.saved and fills it from the
 * device, BeginDeviceEffectPass sets one pass, and EndDeviceEffect writes the saved values back.
 * The begun flag ties these together: without a successful begin, a pass or an end does nothing.
 * The effect owns a reference to each texture bound to it and to its shaders, which the two
 * release functions give up.
 */
#include "engine/effect_runtime.h"

#include <algorithm>

#include "engine/device_check.h"

namespace {

// `same` compares keys only, so the value fields of `item` play no part. The first entry stays and
// the order of the list is kept.
template <typename List, typename Same>
void AddOnce(List& list, const typename List::value_type& item, Same same) {
  if (std::none_of(list.begin(), list.end(), [&](const typename List::value_type& x) { return same(x, item); }))
    list.push_back(item);
}

// A vertex shader's sampler n is the device's vertex texture sampler n.
DWORD SamplerOf(const hlsl::CompiledShader& shader, const hlsl::SamplerBinding& binding) {
  // D3DVERTEXTEXTURESAMPLER0 is 257, so sampler 2 of a vertex shader becomes 259 while sampler 2
  // of a pixel shader stays 2.
  return static_cast<DWORD>(binding.sampler_register) + (shader.vertex ? D3DVERTEXTEXTURESAMPLER0 : 0);
}

// The shaders a pass may set: its own, or every one of its arrays.
std::vector<int> ShadersOf(const hlsl::EffectPass& pass) {
  // A negative index stands for no shader and stays in the list, so callers must skip it. Arrays
  // are included whole because the shader actually used is known only when a pass begins and the
  // parameter is read.
  std::vector<int> shaders{pass.vertex_shader, pass.pixel_shader};
  for (const hlsl::ShaderArrayChoice* choice : {&pass.vertex_choice, &pass.pixel_choice})
    shaders.insert(shaders.end(), choice->shaders.begin(), choice->shaders.end());
  return shaders;
}

// Every state, sampler and stage any pass of the technique sets.
TechniqueStates StatesOf(const hlsl::EffectDescription& description, const hlsl::ParameterValues& values,
                         const hlsl::EffectTechnique& technique) {
  // Worked out once per technique, so that Begin need not walk the passes. The zeros and nulls
  // stored here are placeholders that Begin replaces in its own copy.
  TechniqueStates touched;
  auto same_render = [](const SavedRenderState& a, const SavedRenderState& b) { return a.state == b.state; };
  auto same_sampler = [](const SavedSamplerState& a, const SavedSamplerState& b) {
    return a.sampler == b.sampler && a.state == b.state;
  };
  auto same_stage = [](const SavedTexture& a, const SavedTexture& b) { return a.stage == b.stage; };
  for (const hlsl::EffectPass& pass : technique.passes) {
    for (const hlsl::StateValue& s : pass.render_states)
      AddOnce(touched.render, {static_cast<D3DRENDERSTATETYPE>(s.state), 0}, same_render);
    for (const hlsl::StateValue& t : pass.textures)
      AddOnce(touched.textures, {static_cast<DWORD>(t.index), nullptr}, same_stage);
    NoteDeviceStates(description, values, pass.device_states, touched.device);
    touched.vertex_shader = touched.vertex_shader || pass.sets_vertex_shader;
    touched.pixel_shader = touched.pixel_shader || pass.sets_pixel_shader;
    for (const int index : ShadersOf(pass)) {
      if (index < 0 || index >= static_cast<int>(description.shaders.size())) continue;
      const hlsl::CompiledShader& shader = description.shaders[index];
      for (const hlsl::SamplerBinding& b : shader.samplers) {
        const DWORD sampler = SamplerOf(shader, b);
        // Shares one list with the pass's own textures, keyed by device sampler number, so a stage
        // set both ways is saved once and holds one reference.
        AddOnce(touched.textures, {sampler, nullptr}, same_stage);
        for (const hlsl::StateValue& s : b.states)
          AddOnce(touched.sampler, {sampler, static_cast<D3DSAMPLERSTATETYPE>(s.state), 0}, same_sampler);
      }
    }
  }
  return touched;
}

// The pointer is borrowed, without a new reference. An index outside the list gives null, which
// clears the stage when handed to SetTexture.
IDirect3DBaseTexture9* TextureOf(const DeviceEffect& effect, int parameter) {
  return parameter >= 0 && parameter < static_cast<int>(effect.textures.size()) ? effect.textures[parameter] : nullptr;
}

// The pass's shader of one stage: made with its constants and samplers, or
// none (NULL: the fixed-function pipeline).
void ApplyShader(IDirect3DDevice9* device, DeviceEffect& effect, int index, bool vertex) {
  if (index < 0 || index >= static_cast<int>(effect.description.shaders.size())) {
    if (vertex) device->SetVertexShader(nullptr);
    else device->SetPixelShader(nullptr);
    return;
  }
  const hlsl::CompiledShader& shader = effect.description.shaders[index];
  IUnknown* object = effect.shaders[index];
  // The cache slot belongs to this shader index, so shaders do not overwrite each other's
  // constants. The result is uploaded in one call starting at register 0.
  const std::vector<hlsl::Float4>& registers = hlsl::CachedConstantRegisters(shader, effect.values, effect.constants[index]);
  const UINT count = static_cast<UINT>(registers.size());
  if (shader.vertex) {
    device->SetVertexShader(static_cast<IDirect3DVertexShader9*>(object));
    if (count) device->SetVertexShaderConstantF(0, registers[0].data(), count);
  } else {
    device->SetPixelShader(static_cast<IDirect3DPixelShader9*>(object));
    if (count) device->SetPixelShaderConstantF(0, registers[0].data(), count);
  }
  // Loops counted up to a parameter read their rounds from integer registers.
  for (const auto& [reg, value] : hlsl::IntegerRegisters(shader, effect.values)) {
    if (shader.vertex) device->SetVertexShaderConstantI(static_cast<UINT>(reg), value.data(), 1);
    else device->SetPixelShaderConstantI(static_cast<UINT>(reg), value.data(), 1);
  }
  for (const hlsl::SamplerBinding& b : shader.samplers) {
    const DWORD sampler = SamplerOf(shader, b);
    // A sampler with no texture bound gets null here, rather than whatever an earlier pass left on
    // that stage.
    device->SetTexture(sampler, TextureOf(effect, b.texture_parameter));
    for (const hlsl::StateValue& s : b.states)
      device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(s.state), hlsl::StateWord(s, effect.values));
  }
}

}  // namespace

// Meant to run once on a fresh effect: technique_states is appended to, and the texture and shader
// slots are overwritten without releasing what they held.
void MakeDeviceEffect(IDirect3DDevice9* device, DeviceEffect& effect) {
  const hlsl::EffectDescription& d = effect.description;
  // Must precede StatesOf below, because NoteDeviceStates sizes constant ranges from these values.
  effect.values = hlsl::DefaultValues(d);
  effect.textures.assign(d.parameters.size(), nullptr);
  effect.shaders.assign(d.shaders.size(), nullptr);
  effect.constants.assign(d.shaders.size(), hlsl::ConstantCache{});
  for (std::size_t i = 0; i < d.shaders.size(); ++i) {
    const hlsl::CompiledShader& shader = d.shaders[i];
    // The slot stays null, which TechniqueValidates counts as a failure, so the selection below
    // passes over a technique whose pass uses such a shader.
    if (shader.tokens.empty()) continue;  // a texture shader: run by the interpreter
    const DWORD* tokens = reinterpret_cast<const DWORD*>(shader.tokens.data());
    if (shader.vertex) {
      IDirect3DVertexShader9* vs = nullptr;
      if (DEVICE_CALL("CreateVertexShader", device->CreateVertexShader(tokens, &vs))) effect.shaders[i] = vs;
    } else {
      IDirect3DPixelShader9* ps = nullptr;
      if (DEVICE_CALL("CreatePixelShader", device->CreatePixelShader(tokens, &ps))) effect.shaders[i] = ps;
    }
  }
  // Entries keep the index of their technique; BeginDeviceEffect looks them up by
  // effect.technique.
  for (const hlsl::EffectTechnique& t : d.techniques) effect.technique_states.push_back(StatesOf(d, effect.values, t));
  effect.technique = -1;
  // Needs the shaders made above. The first technique that validates ends the loop; if none does,
  // -1 remains and Begin returns 0.
  for (int t = 0; t < static_cast<int>(d.techniques.size()) && effect.technique < 0; ++t)
    if (TechniqueValidates(device, effect, t)) effect.technique = t;
}

bool TechniqueValidates(IDirect3DDevice9* device, const DeviceEffect& effect, int technique) {
  const hlsl::EffectDescription& d = effect.description;
  if (technique < 0 || technique >= static_cast<int>(d.techniques.size())) return false;
  D3DCAPS9 caps{};
  if (FAILED(device->GetDeviceCaps(&caps))) return false;
  for (const hlsl::EffectPass& pass : d.techniques[technique].passes) {
    // Every shader of an array has to fit, since a later parameter value may choose another of
    // them.
    for (const int index : ShadersOf(pass)) {
      if (index < 0) continue;
      // Also protects the read of tokens[0] below: a shader object exists only where the token
      // list was not empty.
      if (index >= static_cast<int>(d.shaders.size()) || !effect.shaders[index]) return false;
      const hlsl::CompiledShader& shader = d.shaders[index];
      // The version token's low word: major << 8 | minor.
      const DWORD wanted = shader.tokens[0] & 0xFFFF;
      // Both sides are cut to the low word because the high word marks the shader kind. A 3.0
      // shader wants 0x0300 = 768, which is more than the 0x0200 = 512 of a 2.0 device, so it
      // fails.
      const DWORD has = (shader.vertex ? caps.VertexShaderVersion : caps.PixelShaderVersion) & 0xFFFF;
      if (wanted > has) return false;
    }
  }
  return true;
}

bool SetDeviceEffectTexture(DeviceEffect& effect, const char* name, IDirect3DBaseTexture9* texture) {
  const int p = hlsl::FindParameter(effect.description, name ? name : "");
  if (p < 0 || effect.description.parameters[p].base != hlsl::BaseType::kTexture) return false;
  // The new reference is taken before the old one is dropped. Setting the texture that is already
  // bound would otherwise release it first, perhaps for the last time.
  if (texture) texture->AddRef();
  if (effect.textures[p]) effect.textures[p]->Release();
  effect.textures[p] = texture;
  return true;
}

int BeginDeviceEffect(IDirect3DDevice9* device, DeviceEffect& effect) {
  // A second begin before the end would save the pass's own states as the old ones, so it returns
  // 0 and leaves the first save alone.
  if (effect.begun || effect.technique < 0) return 0;
  effect.begun = true;
  // A copy, so the technique's own list keeps its placeholders for the next begin, and End
  // restores what was saved even if effect.technique has changed meanwhile.
  effect.saved = effect.technique_states[effect.technique];
  TechniqueStates& s = effect.saved;
  for (SavedRenderState& r : s.render) device->GetRenderState(r.state, &r.value);
  for (SavedSamplerState& r : s.sampler) device->GetSamplerState(r.sampler, r.state, &r.value);
  for (SavedTexture& t : s.textures) {
    // GetTexture adds a reference that EndDeviceEffect releases. Null first, so that a failed call
    // leaves nothing to release.
    t.texture = nullptr;
    device->GetTexture(t.stage, &t.texture);
  }
  SaveDeviceStates(device, s.device);
  effect.saved_vertex_shader = nullptr;
  effect.saved_pixel_shader = nullptr;
  if (s.vertex_shader) device->GetVertexShader(&effect.saved_vertex_shader);
  if (s.pixel_shader) device->GetPixelShader(&effect.saved_pixel_shader);
  return static_cast<int>(effect.description.techniques[effect.technique].passes.size());
}

// `pass` must lie from 0 to one less than the count Begin returned, with the same technique still
// selected.
void BeginDeviceEffectPass(IDirect3DDevice9* device, DeviceEffect& effect, int pass) {
  if (!effect.begun) return;
  const hlsl::EffectPass& p = effect.description.techniques[effect.technique].passes[pass];
  for (const hlsl::StateValue& s : p.render_states)
    device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), hlsl::StateWord(s, effect.values));
  for (const hlsl::StateValue& t : p.textures) device->SetTexture(static_cast<DWORD>(t.index), TextureOf(effect, t.parameter));
  // Comes before the shaders, so where both write the same constant register or sampler state, the
  // shader's value stands.
  ApplyDeviceStates(device, effect.description, effect.values, p.device_states);
  for (const bool vertex : {true, false})
    if (vertex ? p.sets_vertex_shader : p.sets_pixel_shader)
      ApplyShader(device, effect, hlsl::PassShader(p, vertex, effect.values), vertex);
}

void EndDeviceEffect(IDirect3DDevice9* device, DeviceEffect& effect) {
  if (!effect.begun) return;
  effect.begun = false;
  TechniqueStates& s = effect.saved;
  for (const SavedRenderState& r : s.render) device->SetRenderState(r.state, r.value);
  for (const SavedSamplerState& r : s.sampler) device->SetSamplerState(r.sampler, r.state, r.value);
  RestoreDeviceStates(device, s.device);
  for (SavedTexture& t : s.textures) {
    // The device takes its own reference in SetTexture, so the saved one is released only
    // afterwards; the other way round, a texture held by nothing else could be destroyed before it
    // is set.
    device->SetTexture(t.stage, t.texture);
    if (t.texture) t.texture->Release();
    t.texture = nullptr;
  }
  if (s.vertex_shader) device->SetVertexShader(effect.saved_vertex_shader);
  if (s.pixel_shader) device->SetPixelShader(effect.saved_pixel_shader);
  // The references came from GetVertexShader and GetPixelShader; where Begin did not ask for a
  // shader, the pointer is still null.
  if (effect.saved_vertex_shader) effect.saved_vertex_shader->Release();
  if (effect.saved_pixel_shader) effect.saved_pixel_shader->Release();
  effect.saved_vertex_shader = nullptr;
  effect.saved_pixel_shader = nullptr;
}

void ReleaseDeviceEffect(DeviceEffect& effect, ReleasedKind& shaders) {
  for (IDirect3DBaseTexture9*& texture : effect.textures) {
    if (texture) texture->Release();
    // Cleared so that a later release or a newly set texture does not drop the same reference
    // twice.
    texture = nullptr;
  }
  for (IUnknown*& shader : effect.shaders) ReleaseCounted(shaders, shader);
}

void ReleaseDefaultPoolTextures(DeviceEffect& effect) {
  for (IDirect3DBaseTexture9*& texture : effect.textures) {
    // The type is checked first because the cast below holds only for a plain two-dimensional
    // texture.
    if (!texture || texture->GetType() != D3DRTYPE_TEXTURE) continue;
    D3DSURFACE_DESC desc{};
    auto* plain = static_cast<IDirect3DTexture9*>(texture);
    // Direct3D refuses a reset while default-pool resources are still referenced. Level 0 tells
    // the pool of the whole texture, and textures of other pools stay bound.
    if (SUCCEEDED(plain->GetLevelDesc(0, &desc)) && desc.Pool == D3DPOOL_DEFAULT) {
      texture->Release();
      texture = nullptr;
    }
  }
}
