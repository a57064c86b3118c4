// Parameter values of an effect and the constant registers they give a
// shader.
#include "hlsl/effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hlsl {

// The first match wins if names repeat. The index returned also selects the parameter's list in
// ParameterValues::values.
int FindParameter(const EffectDescription& effect, const std::string& name) {
  for (std::size_t i = 0; i < effect.parameters.size(); ++i)
    if (effect.parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int FindTechnique(const EffectDescription& effect, const std::string& name) {
  for (std::size_t i = 0; i < effect.techniques.size(); ++i)
    if (effect.techniques[i].name == name) return static_cast<int>(i);
  return -1;
}

ParameterValues DefaultValues(const EffectDescription& effect) {
  ParameterValues v;
  for (const EffectParameter& p : effect.parameters) {
    std::vector<float> values = p.default_values;
    // Short defaults are padded with zeros and long ones cut. This fixes each list's length: the
    // setters below write within it and never resize it.
    values.resize(p.value_count, 0.0f);
    v.values.push_back(std::move(values));
  }
  return v;
}

bool SetParameter(const EffectDescription& effect, ParameterValues& values, const std::string& name, const float* data, int count) {
  const int p = FindParameter(effect, name);
  if (p < 0 || !data || count < 0 || p >= static_cast<int>(values.values.size())) return false;
  std::vector<float>& target = values.values[p];
  // Extra input is ignored, and missing input leaves the old values: three floats set on a float4
  // keep its w. Both cases return true.
  const int n = std::min<int>(count, static_cast<int>(target.size()));
  std::copy(data, data + n, target.begin());
  return true;
}

bool SetMatrixParameter(const EffectDescription& effect, ParameterValues& values, const std::string& name, const float* matrix) {
  const int p = FindParameter(effect, name);
  if (p < 0 || !matrix || p >= static_cast<int>(values.values.size())) return false;
  const EffectParameter& parameter = effect.parameters[p];
  if (parameter.parameter_class != ParameterClass::kMatrixRows && parameter.parameter_class != ParameterClass::kMatrixColumns)
    return false;
  std::vector<float>& target = values.values[p];
  for (int r = 0; r < parameter.rows && r < 4; ++r)
    for (int c = 0; c < parameter.cols && c < 4; ++c) {
      // The input always has four numbers a row, while the target is packed by its own width: in a
      // 3 x 3 matrix, row 1 column 0 goes from matrix[4] to target[3]. Storage is row by row for
      // column-major parameters too; they are turned only when registers are filled.
      const std::size_t at = static_cast<std::size_t>(r * parameter.cols + c);
      if (at < target.size()) target[at] = matrix[r * 4 + c];
    }
  return true;
}

bool SetParameterBytes(const EffectDescription& effect, ParameterValues& values, const std::string& name, const void* data,
                       std::size_t bytes) {
  const int p = FindParameter(effect, name);
  if (p < 0 || !data || p >= static_cast<int>(values.values.size())) return false;
  const BaseType base = effect.parameters[p].base;
  std::vector<float>& target = values.values[p];
  // Whole 32-bit values only: 10 bytes set two values and the last two bytes are ignored.
  const std::size_t n = std::min(bytes / 4, target.size());
  // Read as bytes and copied with memcpy, so the caller's data needs no particular alignment.
  const auto* raw = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    if (base == BaseType::kFloat) {
      std::memcpy(&target[i], raw + 4 * i, 4);
    } else {
      std::int32_t v;
      std::memcpy(&v, raw + 4 * i, 4);
      target[i] = base == BaseType::kBool ? (v != 0 ? 1.0f : 0.0f) : static_cast<float>(base == BaseType::kUint ? static_cast<std::uint32_t>(v) : v);
    }
  }
  return true;
}

namespace {

// Each bound register's value: from its parameter, or from the preshader's
// results.
template <typename Store>
void FillFrom(const std::vector<ConstantBinding>& bindings, const ParameterValues& values, const std::vector<Float4>& derived,
              Store store) {
  for (const ConstantBinding& b : bindings) {
    // A preshader result takes priority over a parameter and fills exactly one register, or zeros
    // if that output does not exist.
    if (b.derived >= 0) {
      store(b, 0, b.derived < static_cast<int>(derived.size()) ? derived[b.derived] : Float4{0, 0, 0, 0});
      continue;
    }
    // An unknown parameter leaves v null; its registers are still stored, as zeros.
    const std::vector<float>* v = b.parameter >= 0 && b.parameter < static_cast<int>(values.values.size()) ? &values.values[b.parameter] : nullptr;
    for (int r = 0; r < b.register_count && r < static_cast<int>(b.sources.size()); ++r) {
      Float4 reg{0, 0, 0, 0};
      for (int c = 0; c < 4; ++c) {
        // The source numbers allow any layout: for a row-major 3 x 3 value, {0, 3, 6, -1} gathers
        // the first column and leaves w at 0.
        const int s = b.sources[r][c];
        if (v && s >= 0 && s < static_cast<int>(v->size())) reg[c] = (*v)[s];
      }
      store(b, r, reg);
    }
  }
}

// The uniforms of `program` read through `bindings`, in the interpreter's form.
UniformValues UniformsOf(const IrProgram* program, const std::vector<ConstantBinding>& bindings, const ParameterValues& values,
                         const std::vector<Float4>& derived) {
  // One slot for each uniform of the program. Without a program there are none, and the range test
  // below drops every binding.
  UniformValues u(program ? program->uniforms.size() : 0);
  FillFrom(bindings, values, derived, [&](const ConstantBinding& b, int r, const Float4& reg) {
    if (b.uniform < 0 || b.uniform >= static_cast<int>(u.size())) return;
    // A slot grows as its registers arrive, with any gap filled by zeros.
    if (static_cast<int>(u[b.uniform].size()) <= r) u[b.uniform].resize(r + 1, Float4{0, 0, 0, 0});
    u[b.uniform][r] = reg;
  });
  return u;
}

// The preshader's outputs for these values (none without a preshader).
std::vector<Float4> PreshaderResults(const CompiledShader& shader, const ParameterValues& values) {
  if (!shader.preshader) return {};
  // The derived list is empty here because the preshader's own inputs come from parameters, not
  // from another preshader.
  return RunShader(*shader.preshader, UniformsOf(shader.preshader.get(), shader.preshader_inputs, values, {}), {}, 1).outputs;
}

}  // namespace

std::uint32_t StateWord(const StateValue& state, const ParameterValues& values) {
  if (state.parameter < 0) return state.value;
  // A missing or empty parameter value reads as 0.
  float v = 0.0f;
  if (state.parameter < static_cast<int>(values.values.size()) && !values.values[state.parameter].empty())
    v = values.values[state.parameter][0];
  if (state.is_float) {
    // The bits are copied, not converted: 1.0 gives 0x3F800000.
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
  }
  // A value beyond the 32-bit range (or not a number) gives 0.
  if (!(v > -2147483648.0f && v < 4294967296.0f)) return 0;
  // Negative values go through int32 because converting a negative float directly to unsigned is
  // undefined; -1 gives 0xFFFFFFFF.
  return v < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) : static_cast<std::uint32_t>(v);
}

int PassShader(const EffectPass& pass, bool vertex, const ParameterValues& values) {
  const ShaderArrayChoice& choice = vertex ? pass.vertex_choice : pass.pixel_choice;
  // Without a choosing parameter or any array elements, the pass's fixed shader index is used.
  if (choice.parameter < 0 || choice.shaders.empty()) return vertex ? pass.vertex_shader : pass.pixel_shader;
  float v = 0.0f;
  if (choice.parameter < static_cast<int>(values.values.size()) && !values.values[choice.parameter].empty())
    v = values.values[choice.parameter][0];
  const int last = static_cast<int>(choice.shaders.size()) - 1;
  // The limits are tested as floats before the cast, so a huge value cannot overflow it. With
  // three shaders, -1 gives 0, 1.9 gives 1 and 7 gives 2.
  const int at = !(v > 0.0f) ? 0 : v >= static_cast<float>(last) ? last : static_cast<int>(v);  // NaN gives 0
  return choice.shaders[at];
}

namespace {

// A parameter's value in constant registers of four numbers: each vector,
// scalar or row in one register (each column for a column-major matrix).
std::vector<float> InRegisters(const EffectParameter& p, const std::vector<float>& v) {
  std::vector<float> out;
  const int per = p.rows * p.cols;
  // Structs have no single row layout, so their numbers stay packed and only the end is padded to
  // a whole register: 5 numbers become 8.
  if (p.parameter_class == ParameterClass::kStruct || per <= 0) {
    out = v;
    out.resize((out.size() + 3) / 4 * 4, 0.0f);
    return out;
  }
  const bool columns = p.parameter_class == ParameterClass::kMatrixColumns;
  // For a column-major matrix each line is a column, read across the row-by-row storage. With 3
  // rows and 2 columns, the second register is v[1], v[3], v[5], 0.
  const int lines = columns ? p.cols : p.rows, width = columns ? p.rows : p.cols;
  // Every array element starts a new register, so two float2 elements take two registers. An array
  // length of 0 still means one value.
  for (int e = 0; e < std::max(1, p.elements); ++e)
    for (int l = 0; l < lines; ++l)
      for (int w = 0; w < 4; ++w) {
        const std::size_t at = static_cast<std::size_t>(e * per + (columns ? w * p.cols + l : l * p.cols + w));
        out.push_back(w < width && at < v.size() ? v[at] : 0.0f);
      }
  return out;
}

}  // namespace

std::vector<float> StateNumbers(const EffectDescription& effect, const StateValue& state, const ParameterValues& values) {
  std::vector<float> out = state.numbers;
  const int p = state.parameter;
  if (p >= 0 && p < static_cast<int>(values.values.size()) && p < static_cast<int>(effect.parameters.size())) {
    // Float and integer constants need padding to whole registers; bool constants and other states
    // take the numbers as they are stored. A parameter number out of range leaves the state's own
    // constants in place.
    out = IsShaderConstantGroup(state.group) && !IsBoolConstantGroup(state.group) ? InRegisters(effect.parameters[p], values.values[p])
                                                                                  : values.values[p];
  }
  // A count of 0 leaves the length alone; otherwise the list is cut or padded with zeros to fit.
  if (state.count > 0) out.resize(static_cast<std::size_t>(state.count), 0.0f);
  return out;
}

std::vector<Float4> ConstantRegisters(const CompiledShader& shader, const ParameterValues& values) {
  std::vector<Float4> regs;
  // Grows the list on demand, so unbound registers below the highest one are zeros. The reference
  // must be used at once, as the next growth may move the storage.
  auto at = [&](int index) -> Float4& {
    if (index >= static_cast<int>(regs.size())) regs.resize(index + 1, Float4{0, 0, 0, 0});
    return regs[index];
  };
  FillFrom(shader.constants, values, PreshaderResults(shader, values),
           [&](const ConstantBinding& b, int r, const Float4& reg) { at(b.first_register + r) = reg; });
  // Literals are written last, so they win if a binding covers the same register.
  for (const auto& l : shader.literals) at(l.first) = l.second;
  return regs;
}

namespace {

float IntegerSource(const IntegerBinding& b, const ParameterValues& values) {
  // A source that does not exist counts as 0.
  if (b.parameter < 0 || b.parameter >= static_cast<int>(values.values.size())) return 0;
  const std::vector<float>& v = values.values[b.parameter];
  return b.source >= 0 && b.source < static_cast<int>(v.size()) ? v[b.source] : 0;
}

}  // namespace

UniformValues InterpreterUniforms(const CompiledShader& shader, const ParameterValues& values) {
  // The bindings and preshader results are the same ones ConstantRegisters uses, so both forms
  // agree on the float constants.
  UniformValues u = UniformsOf(shader.program.get(), shader.constants, values, PreshaderResults(shader, values));
  // The interpreter reads a loop's count from the uniform itself.
  for (const IntegerBinding& b : shader.integers) {
    if (b.uniform < 0 || b.uniform >= static_cast<int>(u.size()) || b.offset < 0 || b.component < 0 || b.component > 3) continue;
    if (static_cast<int>(u[b.uniform].size()) <= b.offset) u[b.uniform].resize(b.offset + 1, Float4{0, 0, 0, 0});
    // This runs after the float bindings and overwrites one component of the uniform. The value
    // goes in as it is; bias, rounding and the 255 limit belong to IntegerRegisters.
    u[b.uniform][b.offset][b.component] = IntegerSource(b, values);
  }
  return u;
}

const std::vector<Float4>& CachedConstantRegisters(const CompiledShader& shader, const ParameterValues& values, ConstantCache& cache) {
  // Gathers the parameters read directly and those read by the preshader; without the second list,
  // a change that only the preshader sees would leave old registers in use. The shader itself is
  // not compared, so each shader needs its own cache.
  std::vector<float> inputs;
  for (const std::vector<ConstantBinding>* list : {&shader.constants, &shader.preshader_inputs})
    for (const ConstantBinding& b : *list)
      if (b.parameter >= 0 && b.parameter < static_cast<int>(values.values.size()))
        inputs.insert(inputs.end(), values.values[b.parameter].begin(), values.values[b.parameter].end());
  // Compared bit for bit: -0 is not 0 to 1/x, and NaN is itself.
  const bool same = cache.made && inputs.size() == cache.inputs.size() &&
                    (inputs.empty() || std::memcmp(inputs.data(), cache.inputs.data(), inputs.size() * sizeof(float)) == 0);
  if (!same) {
    cache.registers = ConstantRegisters(shader, values);
    cache.inputs = std::move(inputs);
    cache.made = true;
  }
  // The reference points into the cache and holds until the registers are next rebuilt or the
  // cache is destroyed.
  return cache.registers;
}

std::vector<std::pair<int, std::array<int, 4>>> IntegerRegisters(const CompiledShader& shader, const ParameterValues& values) {
  std::vector<std::pair<int, std::array<int, 4>>> out;
  for (const IntegerBinding& b : shader.integers) {
    // Rounding comes before the bias: 3.6 with bias -1 gives 3. In the default rounding mode
    // halves go to the even number, so 2.5 counts as 2.
    const float v = std::nearbyint(IntegerSource(b, values)) + static_cast<float>(b.bias);
    // The negated test sends NaN to 0 along with negative values, before the integer cast; 300 is
    // cut to 255.
    const int rounds = !(v > 0) ? 0 : v > 255 ? 255 : static_cast<int>(v);
    // For a Direct3D 9 loop these are the round count, the start value 0 and the step 1; the last
    // component is unused.
    out.push_back({b.register_index, {rounds, 0, 1, 0}});
  }
  return out;
}

}  // namespace hlsl
