/*
 * Carries the device states that effect passes set outside effect_runtime's own lists through four
 * steps, all sharing one SavedDeviceStates. NoteDeviceStates collects the keys of what the passes
 * set, without touching the device; SaveDeviceStates fills in the values the device holds;
 * ApplyDeviceStates sets the states of one pass; RestoreDeviceStates writes the saved values back.
 * The order matters, because saving reads only what was noted and restoring has real values only
 * after a save. Simple states travel as one DWORD, while lights, the material, transforms and
 * shader constants have records of their own.
 */
#include "engine/effect_device_states.h"

#include <algorithm>
#include <cstring>

namespace {

using hlsl::StateGroup;

// 32-bit words a group's register holds.
UINT WordsPerRegister(StateGroup g) { return hlsl::IsBoolConstantGroup(g) ? 1 : 4; }

// The light Direct3D makes when a light never set is enabled: white,
// directional, pointing along z.
D3DLIGHT9 DefaultLight() {
  // The braces zero everything not set below, such as the position, range, attenuation, specular
  // and ambient colours.
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  return light;
}

// A member of a light or the material, at its 32-bit word: the word, or
// the state's numbers.
template <typename Record>
void WriteMember(Record& record, const hlsl::StateValue& s, const std::vector<float>& numbers, DWORD word) {
  // A state number counts 32-bit words from the start of the record, not bytes. In a D3DLIGHT9 the
  // type is word 0 and the diffuse colour words 1 to 4, so state 1 with count 3 and the numbers 1,
  // 0.5, 0 sets red, green and blue and leaves alpha alone.
  constexpr int kWords = static_cast<int>(sizeof(Record) / 4);
  // Works on a memcpy copy, since reaching into the struct through a DWORD pointer would break the
  // aliasing rules.
  DWORD words[kWords];
  std::memcpy(words, &record, sizeof words);
  // Count 0 means one raw word, which is how a member that is not a float, such as a light's type,
  // can be set. An index outside the record is dropped.
  if (s.count == 0) {
    if (s.state >= 0 && s.state < kWords) words[s.state] = word;
  } else {
    // Stops at the first of three limits: the state's count, the numbers supplied and the end of
    // the record. Members not reached keep their old value.
    for (int i = 0; i < s.count && i < static_cast<int>(numbers.size()) && s.state + i < kWords; ++i)
      std::memcpy(&words[s.state + i], &numbers[i], 4);
  }
  std::memcpy(&record, words, sizeof words);
}

void GetConstants(IDirect3DDevice9* device, StateGroup group, UINT first, UINT registers, DWORD* words) {
  switch (group) {
    case StateGroup::kVertexConstantF: device->GetVertexShaderConstantF(first, reinterpret_cast<float*>(words), registers); break;
    case StateGroup::kVertexConstantI: device->GetVertexShaderConstantI(first, reinterpret_cast<int*>(words), registers); break;
    case StateGroup::kVertexConstantB: device->GetVertexShaderConstantB(first, reinterpret_cast<BOOL*>(words), registers); break;
    case StateGroup::kPixelConstantF: device->GetPixelShaderConstantF(first, reinterpret_cast<float*>(words), registers); break;
    case StateGroup::kPixelConstantI: device->GetPixelShaderConstantI(first, reinterpret_cast<int*>(words), registers); break;
    case StateGroup::kPixelConstantB: device->GetPixelShaderConstantB(first, reinterpret_cast<BOOL*>(words), registers); break;
    default: break;
  }
}

// Counterpart of GetConstants with the same layout, used both to apply a pass and to restore.
// Callers skip empty ranges before coming here.
void SetConstants(IDirect3DDevice9* device, StateGroup group, UINT first, UINT registers, const DWORD* words) {
  switch (group) {
    case StateGroup::kVertexConstantF: device->SetVertexShaderConstantF(first, reinterpret_cast<const float*>(words), registers); break;
    case StateGroup::kVertexConstantI: device->SetVertexShaderConstantI(first, reinterpret_cast<const int*>(words), registers); break;
    case StateGroup::kVertexConstantB: device->SetVertexShaderConstantB(first, reinterpret_cast<const BOOL*>(words), registers); break;
    case StateGroup::kPixelConstantF: device->SetPixelShaderConstantF(first, reinterpret_cast<const float*>(words), registers); break;
    case StateGroup::kPixelConstantI: device->SetPixelShaderConstantI(first, reinterpret_cast<const int*>(words), registers); break;
    case StateGroup::kPixelConstantB: device->SetPixelShaderConstantB(first, reinterpret_cast<const BOOL*>(words), registers); break;
    default: break;
  }
}

// The numbers as the group's registers hold them: floats, or whole numbers
// (I), or truth values (B).
std::vector<DWORD> ConstantWords(StateGroup group, const std::vector<float>& numbers) {
  // Rounds up to whole registers, since the setters take nothing smaller. Five numbers in an F
  // group give (5 + 3) / 4 * 4 = 8 words, which is two registers with the last three words zero;
  // in a B group five numbers stay five words.
  const UINT per = WordsPerRegister(group);
  std::vector<DWORD> words((numbers.size() + per - 1) / per * per, 0);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const float v = numbers[i];
    if (group == StateGroup::kVertexConstantF || group == StateGroup::kPixelConstantF) std::memcpy(&words[i], &v, 4);
    else if (hlsl::IsBoolConstantGroup(group)) words[i] = v != 0.0f ? TRUE : FALSE;
    else words[i] = static_cast<DWORD>(static_cast<int>(std::max(-2147483648.0f, std::min(v, 2147483520.0f))));
  }
  return words;
}

}  // namespace

// StatesOf calls this for each pass of a technique with the same `touched`, so the result is the
// union of the passes, and a state set by several of them is saved and restored once.
void NoteDeviceStates(const hlsl::EffectDescription& effect, const hlsl::ParameterValues& values,
                      const std::vector<hlsl::StateValue>& states, SavedDeviceStates& touched) {
  for (const hlsl::StateValue& s : states) {
    const auto index = static_cast<DWORD>(s.index);
    const auto state = static_cast<DWORD>(s.state);
    switch (s.group) {
      case StateGroup::kLight:
        // Keyed by the light's number alone, because a light is saved whole whichever members the
        // passes set.
        if (std::none_of(touched.lights.begin(), touched.lights.end(), [&](const auto& l) { return l.index == index; }))
          touched.lights.push_back({index, {}, false});
        break;
      case StateGroup::kMaterial: touched.material = true; break;
      case StateGroup::kTransform:
        if (std::none_of(touched.transforms.begin(), touched.transforms.end(),
                         [&](const auto& t) { return t.state == static_cast<D3DTRANSFORMSTATETYPE>(state); }))
          touched.transforms.push_back({static_cast<D3DTRANSFORMSTATETYPE>(state), {}});
        break;
      // Not noted here: StatesOf lists a pass's render_states itself.
      case StateGroup::kRender: break;
      default:
        if (hlsl::IsShaderConstantGroup(s.group)) {
          const UINT per = WordsPerRegister(s.group);
          // Rounded up as in ConstantWords, so a partly filled last register is saved too: six
          // numbers starting at register 10 note (6 + 3) / 4 = 2 registers, 10 and 11.
          const auto registers = static_cast<UINT>((hlsl::StateNumbers(effect, s, values).size() + per - 1) / per);
          auto same = std::find_if(touched.constants.begin(), touched.constants.end(),
                                   [&](const auto& c) { return c.group == s.group && c.first == index; });
          // Ranges merge only when they start at the same register, and the longer one wins.
          // Ranges that overlap from different starts stay separate; both are read before a pass
          // writes, so they put back the same values where they meet.
          if (same == touched.constants.end()) touched.constants.push_back({s.group, index, registers, {}});
          else same->registers = std::max(same->registers, registers);
        } else if (std::none_of(touched.words.begin(), touched.words.end(), [&](const auto& w) {
                     return w.group == s.group && w.index == index && w.state == state;
                   })) {
          touched.words.push_back({s.group, index, state, 0});
        }
        break;
    }
  }
}

// Must run before the first pass sets anything, or the passes' own values would be taken for the
// old ones.
void SaveDeviceStates(IDirect3DDevice9* device, SavedDeviceStates& saved) {
  for (SavedDeviceStates::Word& w : saved.words) {
    // A getter that fails may leave its output unwritten, so the value starts from a known 0.
    w.value = 0;
    switch (w.group) {
      case StateGroup::kSampler: device->GetSamplerState(w.index, static_cast<D3DSAMPLERSTATETYPE>(w.state), &w.value); break;
      case StateGroup::kTextureStage:
        device->GetTextureStageState(w.index, static_cast<D3DTEXTURESTAGESTATETYPE>(w.state), &w.value);
        break;
      case StateGroup::kLightEnable: {
        BOOL enabled = FALSE;
        // The call fails for a light that was never set. It then counts as off, so restoring
        // switches off a light that a pass brought into being.
        if (SUCCEEDED(device->GetLightEnable(w.index, &enabled))) w.value = enabled ? TRUE : FALSE;
        break;
      }
      case StateGroup::kFvf: device->GetFVF(&w.value); break;
      case StateGroup::kNPatchMode: {
        // The float's bits are kept, not its converted value: 2.0 is stored as 0x40000000.
        const float segments = device->GetNPatchMode();
        std::memcpy(&w.value, &segments, 4);
        break;
      }
      default: break;
    }
  }
  for (SavedDeviceStates::Light& l : saved.lights) l.had_light = SUCCEEDED(device->GetLight(l.index, &l.light));
  for (SavedDeviceStates::Transform& t : saved.transforms) device->GetTransform(t.state, &t.matrix);
  for (SavedDeviceStates::Constants& c : saved.constants) {
    // Sized before the read, because GetConstants writes straight into the buffer: three F
    // registers need 12 words, three B registers need 3.
    c.words.assign(c.registers * WordsPerRegister(c.group), 0);
    if (c.registers) GetConstants(device, c.group, c.first, c.registers, c.words.data());
  }
  if (saved.material) device->GetMaterial(&saved.saved_material);
}

// States are set in list order. A light or material state changes one part of a record, so the
// record is read back, altered and set again; several states for the same light therefore build on
// each other.
void ApplyDeviceStates(IDirect3DDevice9* device, const hlsl::EffectDescription& effect, const hlsl::ParameterValues& values,
                       const std::vector<hlsl::StateValue>& states) {
  for (const hlsl::StateValue& s : states) {
    const DWORD word = hlsl::StateWord(s, values);
    const auto index = static_cast<DWORD>(s.index);
    switch (s.group) {
      case StateGroup::kRender: device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), word); break;
      case StateGroup::kSampler: device->SetSamplerState(index, static_cast<D3DSAMPLERSTATETYPE>(s.state), word); break;
      case StateGroup::kTextureStage:
        device->SetTextureStageState(index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), word);
        break;
      case StateGroup::kLightEnable: device->LightEnable(index, word != 0); break;
      case StateGroup::kLight: {
        D3DLIGHT9 light;
        // A light never set has no record to read, so its other members start from the values
        // Direct3D itself would give it.
        if (FAILED(device->GetLight(index, &light))) light = DefaultLight();
        WriteMember(light, s, hlsl::StateNumbers(effect, s, values), word);
        device->SetLight(index, &light);
        break;
      }
      case StateGroup::kMaterial: {
        D3DMATERIAL9 material{};
        device->GetMaterial(&material);
        WriteMember(material, s, hlsl::StateNumbers(effect, s, values), word);
        device->SetMaterial(&material);
        break;
      }
      case StateGroup::kTransform: {
        const std::vector<float> numbers = hlsl::StateNumbers(effect, s, values);
        D3DMATRIX matrix;
        std::memcpy(&matrix, numbers.data(), sizeof matrix);
        device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(s.state), &matrix);
        break;
      }
      case StateGroup::kFvf: device->SetFVF(word); break;
      case StateGroup::kNPatchMode: {
        float segments;
        // The word holds a float's bits. Converting it as a number would turn 0x40000000 into
        // 1073741824 instead of 2.
        std::memcpy(&segments, &word, 4);
        device->SetNPatchMode(segments);
        break;
      }
      default: {
        // Groups not named above are taken as shader constants; SetConstants ignores one it does
        // not know.
        const std::vector<DWORD> words = ConstantWords(s.group, hlsl::StateNumbers(effect, s, values));
        const auto registers = static_cast<UINT>(words.size() / WordsPerRegister(s.group));
        if (registers) SetConstants(device, s.group, index, registers, words.data());
        break;
      }
    }
  }
}

// Lights go back before the words, which include the light enables, so an old enable does not meet
// a light still carrying a pass's settings.
void RestoreDeviceStates(IDirect3DDevice9* device, const SavedDeviceStates& saved) {
  for (const SavedDeviceStates::Light& l : saved.lights)
    if (l.had_light) device->SetLight(l.index, &l.light);
  for (const SavedDeviceStates::Word& w : saved.words) {
    switch (w.group) {
      case StateGroup::kSampler: device->SetSamplerState(w.index, static_cast<D3DSAMPLERSTATETYPE>(w.state), w.value); break;
      case StateGroup::kTextureStage:
        device->SetTextureStageState(w.index, static_cast<D3DTEXTURESTAGESTATETYPE>(w.state), w.value);
        break;
      case StateGroup::kLightEnable: device->LightEnable(w.index, w.value != 0); break;
      case StateGroup::kFvf: device->SetFVF(w.value); break;
      case StateGroup::kNPatchMode: {
        float segments;
        std::memcpy(&segments, &w.value, 4);
        device->SetNPatchMode(segments);
        break;
      }
      default: break;
    }
  }
  for (const SavedDeviceStates::Transform& t : saved.transforms) device->SetTransform(t.state, &t.matrix);
  for (const SavedDeviceStates::Constants& c : saved.constants)
    if (c.registers) SetConstants(device, c.group, c.first, c.registers, c.words.data());
  if (saved.material) device->SetMaterial(&saved.saved_material);
}
