// What a compiled effect is, as plain data for a thin device layer: the
// parameters with their types, defaults and annotations; the techniques
// and passes with their render states (D3DRENDERSTATETYPE numbers and
// values), their other device states (texture stages, samplers by number,
// lights, the material, transforms, shader constants) and each pass's
// shaders (one, NULL, or one of an array chosen by a parameter): the token
// streams, where each parameter's registers are (and which of its values
// fill them), the literal constants, and the sampler registers with their
// texture parameters and sampler states (D3DSAMPLERSTATETYPE numbers and
// values). The enum numbers are the public Direct3D 9 values (see
// states.h). No platform header is needed here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hlsl/interp.h"
#include "hlsl/ir.h"

namespace hlsl {

enum class ParameterClass { kScalar, kVector, kMatrixRows, kMatrixColumns, kObject, kStruct };

struct AnnotationValue {
  std::string name;
  std::string type_name;
  bool is_string = false;
  std::string text;            // strings
  std::vector<float> numbers;  // numbers, row-major
};

// Which device call a state goes to, and what `state` and `index` of its
// StateValue are there.
enum class StateGroup {
  kRender,          // SetRenderState(state, word)
  kSampler,         // SetSamplerState(index, state, word)
  kTextureStage,    // SetTextureStageState(index, state, word)
  kLight,           // light `index`: the D3DLIGHT9 member at 32-bit word `state` (a word, or `count` floats)
  kLightEnable,     // LightEnable(index, word != 0)
  kMaterial,        // the D3DMATERIAL9 member at 32-bit word `state`
  kTransform,       // SetTransform(state, 16 floats, row by row)
  kVertexConstantF, // Set...ShaderConstantF/I/B(index, numbers): from register `index`
  kVertexConstantI,
  kVertexConstantB,
  kPixelConstantF,
  kPixelConstantI,
  kPixelConstantB,
  kFvf,             // SetFVF(word)
  kNPatchMode,      // SetNPatchMode(float of the word)
};

inline bool IsShaderConstantGroup(StateGroup g) { return g >= StateGroup::kVertexConstantF && g <= StateGroup::kPixelConstantB; }
// One truth value a register; the other constant groups hold four numbers a register.
inline bool IsBoolConstantGroup(StateGroup g) { return g == StateGroup::kVertexConstantB || g == StateGroup::kPixelConstantB; }

// A state assignment: the Direct3D state number and its 32-bit value (a
// float state holds the float's bits), or for the states of several
// numbers (`count` > 0: colours, vectors, matrices, shader constants)
// those numbers. With `parameter` >= 0 the value is that parameter's
// current value, read when the pass is applied.
struct StateValue {
  std::string name;
  StateGroup group = StateGroup::kRender;
  int state = 0;
  int index = 0;       // the [n] of indexed states
  std::uint32_t value = 0;
  int parameter = -1;
  bool is_float = false;
  int count = 0;               // numbers the state takes; 0 for a 32-bit word
  std::vector<float> numbers;  // the constant numbers (shader constants: whole registers)
};

struct EffectParameter {
  std::string name;
  std::string semantic;
  std::string type_name;       // as in the source: "float4x4", "texture", "sampler2D"
  BaseType base = BaseType::kFloat;
  ObjectDim dim = ObjectDim::kAny;
  ParameterClass parameter_class = ParameterClass::kScalar;
  int rows = 1, cols = 1;
  int elements = 0;            // array length, 0 for none
  int value_count = 0;         // floats of the value (numbers, structs flattened)
  std::vector<float> default_values;  // row-major, elements one after another
  std::string default_text;    // strings
  std::vector<AnnotationValue> annotations;
  bool row_major = false;
  bool shared = false;
  // Samplers: the texture of their sampler_state, and its states.
  int texture_parameter = -1;
  std::vector<StateValue> sampler_states;
  // A sampler array's: each element's.
  struct SamplerElement {
    int texture_parameter = -1;
    std::vector<StateValue> sampler_states;
  };
  std::vector<SamplerElement> sampler_elements;
};

// A parameter's place in a shader's constant registers: register
// `first_register + i` component c holds the parameter's value number
// `sources[i][c]` (-1: 0).
struct ConstantBinding {
  int parameter = -1;
  std::string name;
  std::string register_set = "float4";  // every numeric parameter lives in float registers
  int first_register = 0;
  int register_count = 0;
  std::vector<std::array<int, 4>> sources;
  int uniform = -1;  // the interpreter's uniform slot
  int derived = -1;  // >= 0: no parameter's; the preshader's output of this number fills the register
};

// An integer constant register the effect fills from a parameter before
// drawing (a loop counted up to a uniform): (value + bias, 0, 1, 0), the
// count within 0..255.
struct IntegerBinding {
  int parameter = -1;
  std::string name;
  int register_index = 0;
  int source = 0;       // the parameter's value number
  int bias = 0;
  int uniform = -1;     // the interpreter's uniform slot, register and component
  int offset = 0;
  int component = 0;
};

struct SamplerBinding {
  int sampler_register = 0;
  int sampler = -1;            // the interpreter's sampler number (TextureSource::Sample)
  int parameter = -1;          // the sampler parameter
  std::string name;
  int texture_parameter = -1;  // from its sampler_state, -1 when none
  ObjectDim dim = ObjectDim::k2D;
  std::vector<StateValue> states;
};

struct CompiledShader {
  std::string entry;
  std::string profile;
  bool vertex = false;
  std::vector<std::uint32_t> tokens;
  std::string assembly;
  std::vector<ConstantBinding> constants;
  std::vector<std::pair<int, Float4>> literals;  // def registers: register, values
  std::vector<IntegerBinding> integers;          // integer registers set from parameters
  std::vector<SamplerBinding> samplers;
  int instruction_slots = 0;
  int temps = 0;
  std::shared_ptr<const IrProgram> program;  // for the interpreter
  // What the shader would compute from parameters alone, computed instead
  // on the CPU when its constants are made (effects only): the program,
  // whose output k fills the constants bound with `derived` k, and the
  // parameters it reads (by its uniform slots; no registers).
  std::shared_ptr<const IrProgram> preshader;
  std::vector<ConstantBinding> preshader_inputs;
};

// VertexShader = (array[parameter]): the array's shaders (indices in
// EffectDescription::shaders, -1 for a NULL element), one chosen by the
// parameter's value, cut to a whole number within the array, as the pass
// begins.
struct ShaderArrayChoice {
  std::vector<int> shaders;
  int parameter = -1;
};

struct EffectPass {
  std::string name;
  std::vector<AnnotationValue> annotations;
  int vertex_shader = -1;   // index in EffectDescription::shaders, -1 for none (fixed function)
  int pixel_shader = -1;
  // The pass assigns the shader (NULL included: the fixed-function
  // pipeline); a pass that does not leaves the device's shader as it is.
  bool sets_vertex_shader = false;
  bool sets_pixel_shader = false;
  ShaderArrayChoice vertex_choice;  // parameter >= 0: the shader comes from here
  ShaderArrayChoice pixel_choice;
  std::vector<StateValue> render_states;  // D3DRENDERSTATETYPE
  std::vector<StateValue> textures;       // Texture[n] = <parameter>: stage n, value = parameter (-1: NULL)
  std::vector<StateValue> device_states;  // every other group, in the order written
};

struct EffectTechnique {
  std::string name;
  std::vector<AnnotationValue> annotations;
  std::vector<EffectPass> passes;
};

struct EffectDescription {
  std::vector<EffectParameter> parameters;
  std::vector<EffectTechnique> techniques;
  std::vector<CompiledShader> shaders;
};

int FindParameter(const EffectDescription& effect, const std::string& name);
int FindTechnique(const EffectDescription& effect, const std::string& name);

// The values of an effect's parameters: one float list per parameter, laid
// out as EffectParameter::default_values.
struct ParameterValues {
  std::vector<std::vector<float>> values;
};

ParameterValues DefaultValues(const EffectDescription& effect);
// Copies `count` floats into the named parameter (as SetValue with floats,
// or SetMatrix with a row-major 4 x 4 matrix); false for an unknown name.
bool SetParameter(const EffectDescription& effect, ParameterValues& values, const std::string& name, const float* data, int count);
// SetMatrix's form: the upper-left rows x cols of a row-major 4 x 4 matrix
// into a matrix parameter; false for an unknown name or a parameter that is
// not a matrix.
bool SetMatrixParameter(const EffectDescription& effect, ParameterValues& values, const std::string& name, const float* matrix);
// SetValue's form: `bytes` of 32-bit values as the parameter's type holds
// them (floats, or ints and bools as int32, the way D3DX stores them).
bool SetParameterBytes(const EffectDescription& effect, ParameterValues& values, const std::string& name, const void* data,
                       std::size_t bytes);

// The 32-bit word a render or sampler state takes: its constant, or the
// current value of the parameter it names (a float state gets the float's
// bits, every other state the value as an integer).
std::uint32_t StateWord(const StateValue& state, const ParameterValues& values);

// The shader a pass sets on one stage for these values: its index in
// EffectDescription::shaders, or -1 for none or NULL.
int PassShader(const EffectPass& pass, bool vertex, const ParameterValues& values);

// The numbers of a state of several numbers for these values: its
// constants, or the parameter's values (a column-major matrix fills
// shader constant registers column by column), `count` of them (shader
// constants: whole registers), zeros where the value has fewer.
std::vector<float> StateNumbers(const EffectDescription& effect, const StateValue& state, const ParameterValues& values);

// The float constant registers of a shader for these values (parameters,
// the values its preshader computes from them, and literal constants), as
// SetVertexShaderConstantF / SetPixelShaderConstantF take them from
// register 0.
std::vector<Float4> ConstantRegisters(const CompiledShader& shader, const ParameterValues& values);
// The same values in the interpreter's form.
UniformValues InterpreterUniforms(const CompiledShader& shader, const ParameterValues& values);
// The integer constant registers of a shader for these values, as
// SetVertexShaderConstantI takes them: register, (x, y, z, w).
std::vector<std::pair<int, std::array<int, 4>>> IntegerRegisters(const CompiledShader& shader, const ParameterValues& values);

// A shader's constant registers as last made, and the parameter values
// they were made of: ConstantRegisters runs again (its preshader with it)
// only when those values changed.
struct ConstantCache {
  bool made = false;
  std::vector<float> inputs;
  std::vector<Float4> registers;
};
const std::vector<Float4>& CachedConstantRegisters(const CompiledShader& shader, const ParameterValues& values, ConstantCache& cache);

}  // namespace hlsl
