/*
 * Turns the state assignments of a pass or a sampler_state block into records of the effect
 * description. Two free functions walk the assignments in source order, pick out shaders, textures
 * and samplers by name, and look up the rest in the state tables. A StateReader then evaluates
 * each value, either to a constant or to the index of an effect parameter. A value that can't be
 * used is reported through the context's diagnostics, and the walk goes on with the next
 * assignment. Assigning a sampler copies the states stored on its effect parameter, so those must
 * be filled in before the pass is described.
 */
#include "hlsl/pass_states.h"

#include <cstring>

#include "hlsl/lower.h"
#include "hlsl/states.h"

namespace hlsl {

namespace {

// More numbers than any state takes (256 registers of four).
constexpr std::size_t kMaxStateNumbers = 1024;

// Folds only A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string Lower(const std::string& s) {
  std::string out;
  for (char c : s) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Evaluates assigned values for one context, which it holds by reference and which must outlive
// it. In the StateValues it fills, a parameter of 0 or more means the value comes from that effect
// parameter; otherwise `value` or `numbers` holds the constant.
class StateReader {
 public:
  explicit StateReader(StateContext& context) : c_(context) {}

  void Error(SourceLocation at, const std::string& message) { ReportError(c_.diagnostics, at, message); }
  void Warning(SourceLocation at, const std::string& message) { ReportWarning(c_.diagnostics, at, message); }

  // The first global with the name wins; null when there is none.
  const VarDecl* Global(const std::string& name) const {
    for (const VarDecl* v : c_.program.globals)
      if (v->name == name) return v;
    return nullptr;
  }

  // The parameter a name means, -1 for none.
  int ParameterOf(const Expr* e) const {
    if (!e || e->kind != ExprKind::kName) return -1;
    // The position among the globals is the key into parameter_of_global, so the two lists must
    // keep the same order. A map shorter than the globals gives -1. The search ends at the first
    // match even when that global has no parameter.
    for (std::size_t g = 0; g < c_.program.globals.size(); ++g)
      if (c_.program.globals[g]->name == e->text)
        return g < c_.parameter_of_global.size() ? c_.parameter_of_global[g] : -1;
    return -1;
  }

  // Turns an index that is out of range, -1 included, into null, so the result of ParameterOf can
  // be passed straight in. The pointer leads into effect.parameters and lasts only until that
  // vector is resized.
  const EffectParameter* Parameter(int p) const {
    return p >= 0 && p < static_cast<int>(c_.effect.parameters.size()) ? &c_.effect.parameters[p] : nullptr;
  }

  // NULL can be the keyword, the name in any letter case, or a literal 0 that carries no type. A
  // missing expression is not NULL.
  static bool IsNull(const Expr* e) {
    return e && (e->kind == ExprKind::kNull || (e->kind == ExprKind::kIntLiteral && e->int_value == 0 && !e->type) ||
                 (e->kind == ExprKind::kName && Lower(e->text) == "null"));
  }

  // The numbers of a constant: literals, lists and constructors of them,
  // and static const values.
  bool Numbers(const Expr* e, std::vector<float>& out, int depth = 0) {
    // Bounds the recursion and the growth of `out`. The size is tested on entry only, so a list
    // may end slightly above the limit, which is why Vector tests it again. On failure `out` may
    // hold part of the numbers.
    if (!e || depth > 32 || out.size() > kMaxStateNumbers) return false;
    switch (e->kind) {
      case ExprKind::kIntLiteral: out.push_back(static_cast<float>(e->int_value)); return true;
      case ExprKind::kFloatLiteral: out.push_back(static_cast<float>(e->float_value)); return true;
      case ExprKind::kBoolLiteral: out.push_back(e->int_value ? 1.0f : 0.0f); return true;
      case ExprKind::kUnary: {
        if (e->op != Op::kNeg && e->op != Op::kPlus) return false;
        // `out` may already hold earlier items of an enclosing list, so the operand is gathered
        // apart and only its own numbers change sign: {1, -float2(2, 3)} gives 1, -2, -3.
        std::vector<float> inner;
        if (!Numbers(e->a, inner, depth + 1)) return false;
        for (float v : inner) out.push_back(e->op == Op::kNeg ? -v : v);
        return true;
      }
      case ExprKind::kConstruct: case ExprKind::kInitList: {
        // Remembers where this constructor's numbers start, since `out` is shared with the
        // enclosing list. In {1, float3(2)} `first` is 1 and the size becomes 2, so the 2 is
        // repeated up to size 1 + 3 and the list reads 1, 2, 2, 2.
        const std::size_t first = out.size();
        for (const Expr* arg : e->args)
          if (!Numbers(arg, out, depth + 1)) return false;
        // float4(0.5): one number for every component.
        const int components = e->target ? ComponentCount(e->target) : 0;
        if (e->kind == ExprKind::kConstruct && out.size() == first + 1 && components > 1) out.resize(first + components, out.back());
        return true;
      }
      case ExprKind::kName: {
        const std::string word = Lower(e->text);
        if (word == "true" || word == "false") {
          out.push_back(word == "true" ? 1.0f : 0.0f);
          return true;
        }
        // A global that is not static is refused, because its value may be set from outside as a
        // parameter. Word, Vector and Shader therefore look for a parameter before they ask for
        // numbers.
        const VarDecl* v = Global(e->text);
        std::vector<float> values;
        if (!v || !(v->flags & kStatic) || !v->init || !EvaluateConstant(c_.program, v->init, v->type, values)) return false;
        out.insert(out.end(), values.begin(), values.end());
        return true;
      }
      default: return false;
    }
  }

  // A state of one 32-bit word: a number, value names joined by '|', or a
  // parameter.
  bool Word(const StateInfo& info, const Expr* e, StateValue& out, std::string& problem, int depth = 0) {
    // Tries the value as a name of this state, then as a parameter, then as a '|' of two words,
    // and last as a single number. `problem` is set only where a more exact message than
    // Describe's general one is known.
    if (!e || depth > 32) return false;
    if (e->kind == ExprKind::kName) {
      std::uint32_t v;
      // The state's own value names come before globals, so a parameter that shares its name with
      // one of them can't be reached here.
      if (FindStateValue(info, e->text, v)) {
        out.value = v;
        return true;
      }
      const int p = ParameterOf(e);
      if (const EffectParameter* parameter = Parameter(p)) {
        if (parameter->value_count < 1) {
          problem = "state '" + std::string(info.name) + "' needs a number, not the " + parameter->type_name + " '" + e->text + "'";
          return false;
        }
        out.parameter = p;
        return true;
      }
    }
    if (e->kind == ExprKind::kBinary && e->op == Op::kBitOr) {
      // Each side works on its own copy, so a failure on either leaves `out` as it was. Names
      // worth 1, 2 and 4 joined as (1 | 2) | 4 give 3 and then 7.
      StateValue a = out, b = out;
      if (!Word(info, e->a, a, problem, depth + 1) || !Word(info, e->b, b, problem, depth + 1)) return false;
      // A parameter's value is not known while the effect is described, so there are no bits to
      // join.
      if (a.parameter >= 0 || b.parameter >= 0) {
        problem = "a parameter cannot be joined with '|' in state '" + std::string(info.name) + "'";
        return false;
      }
      out.value = a.value | b.value;
      return true;
    }
    std::vector<float> numbers;
    if (!Numbers(e, numbers) || numbers.size() != 1) {
      if (e->kind == ExprKind::kName) problem = "unknown value '" + e->text + "' for state '" + info.name + "'";
      return false;
    }
    // Whole numbers as they are written: a float cannot hold 0xFFFFFFFF.
    const Expr* literal = e->kind == ExprKind::kUnary && e->op == Op::kNeg ? e->a : e;
    // Going through float would turn 16777217 into 16777216. An integer literal is therefore read
    // again from the expression as a double, which is exact for 32-bit numbers. Other expressions
    // use the float from Numbers.
    const bool whole = literal && literal->kind == ExprKind::kIntLiteral;
    const double v = whole ? static_cast<double>(literal == e ? e->int_value : -e->a->int_value) : numbers[0];
    // A float state keeps its bit pattern in the word: 1.0 is stored as 0x3F800000, not as 1.
    if (info.kind == StateKind::kFloat) {
      const float f = numbers[0];
      std::memcpy(&out.value, &f, 4);
    } else if (v >= -2147483648.0 && v < 4294967296.0) {
      // The accepted range spans both signed and unsigned 32-bit numbers. The step through int64
      // gives negative numbers their two's complement form, so -1.0 becomes 0xFFFFFFFF, while a
      // direct cast to unsigned would be undefined. Fractions are cut off: 2.7 becomes 2.
      out.value = static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
    } else {
      problem = "the value of state '" + std::string(info.name) + "' does not fit 32 bits";
      return false;
    }
    return true;
  }

  // A state of several numbers: a constant list or a parameter.
  bool Vector(const StateInfo& info, const Expr* e, StateValue& out, std::string& problem) {
    const int p = ParameterOf(e);
    if (const EffectParameter* parameter = Parameter(p)) {
      if (parameter->value_count < 1) {
        problem = "state '" + std::string(info.name) + "' needs numbers, not the " + parameter->type_name + " '" + e->text + "'";
        return false;
      }
      out.parameter = p;
      return true;
    }
    if (!Numbers(e, out.numbers) || out.numbers.empty() || out.numbers.size() > kMaxStateNumbers) return false;
    // A count of 0 sets no limit of the state's own. Fewer numbers than the count are accepted.
    if (info.count > 0 && static_cast<int>(out.numbers.size()) > info.count) {
      problem = "state '" + std::string(info.name) + "' takes " + std::to_string(info.count) + " numbers, not " +
                std::to_string(out.numbers.size());
      return false;
    }
    // Float and integer shader constants are set in registers of four, so a short list is filled
    // with zeros: 5 numbers give (5 + 3) / 4 * 4 = 8. CheckIndex relies on this when it divides by
    // 4. Bool constants take one number per register.
    if (IsShaderConstantGroup(info.group) && !IsBoolConstantGroup(info.group))
      out.numbers.resize((out.numbers.size() + 3) / 4 * 4, 0.0f);
    return true;
  }

  // Where an index is allowed and how far it goes.
  bool CheckIndex(const StateInfo& info, const StateAssignment& s, const StateValue& v) {
    // `limit` is the number of slots and `registers` how many the value covers from its index on.
    // Runs after Word or Vector has filled the value, since the span depends on how many numbers
    // there are.
    int limit = 1;
    int registers = 1;
    switch (info.group) {
      case StateGroup::kSampler: limit = 16; break;
      case StateGroup::kTextureStage: limit = 8; break;
      case StateGroup::kLight: case StateGroup::kLightEnable: limit = 256; break;
      case StateGroup::kTransform: limit = info.number == 256 ? 256 : info.number == 16 ? 8 : 1; break;
      case StateGroup::kVertexConstantF: limit = 256; break;
      case StateGroup::kPixelConstantF: limit = 224; break;
      case StateGroup::kVertexConstantI: case StateGroup::kVertexConstantB:
      case StateGroup::kPixelConstantI: case StateGroup::kPixelConstantB: limit = 16; break;
      default: break;
    }
    if (IsShaderConstantGroup(info.group) && v.parameter < 0) {
      // The larger of the two sizes counts, so a state declared with 16 numbers covers 4 registers
      // even when 4 numbers are given. A value taken from a parameter is checked as one register.
      const int numbers = std::max(static_cast<int>(v.numbers.size()), v.count);
      registers = IsBoolConstantGroup(info.group) ? numbers : numbers / 4;
    }
    // The whole span must fit, not just its start: 8 numbers at index 255 need 255 + 2 = 257
    // registers, over a limit of 256.
    if (v.index + registers > limit) {
      Error(s.location, limit == 1 ? "state '" + s.name + "' takes no index"
                                   : "state '" + s.name + "' goes to " + std::to_string(limit) + " at most, not " +
                                         std::to_string(v.index + registers));
      return false;
    }
    return true;
  }

  // Fills `out` for one table entry. On false the error has been reported and `out` may be half
  // filled, so the caller must drop it.
  bool Describe(const StateInfo& info, const StateAssignment& s, StateValue& out) {
    out.name = s.name;
    out.group = info.group;
    out.state = info.number;
    // An assignment without an index carries a negative one, which counts as slot 0.
    out.index = std::max(0, s.index);
    out.is_float = info.kind == StateKind::kFloat;
    out.count = info.count;
    std::string problem;
    const bool ok = info.kind == StateKind::kVector ? Vector(info, s.value, out, problem) : Word(info, s.value, out, problem);
    if (!ok) {
      Error(s.location, problem.empty() ? "state '" + s.name + "' needs " +
                                              (info.kind == StateKind::kVector ? "constant numbers" : "a constant, a value name") +
                                              " or a parameter"
                                        : problem);
      return false;
    }
    if (!CheckIndex(info, s, out)) return false;
    // Transforms are numbered one after another, so the index becomes part of the state number:
    // 256 with index 3 gives 259. This has to follow CheckIndex, which tests the table's number
    // and the plain index.
    if (info.group == StateGroup::kTransform) out.state += out.index;
    return true;
  }

  // A texture parameter, or NULL (-1); false when the value is neither.
  bool TextureOf(const StateAssignment& s, int& texture) {
    // On false `texture` may still hold the index of a parameter that is not a texture, so callers
    // use it only on true.
    texture = -1;
    if (IsNull(s.value)) return true;
    texture = ParameterOf(s.value);
    const EffectParameter* p = Parameter(texture);
    if (p && p->base == BaseType::kTexture) return true;
    Error(s.location, "Texture needs a texture parameter");
    return false;
  }

  // An element that is not a resolved compile expression gives -1 without a message here.
  int CompileElement(const Expr* e, bool vertex) {
    return e && e->kind == ExprKind::kCompile && e->a && e->a->function ? c_.compile(e, vertex) : -1;
  }

  // Sets one of the pass's two shaders. The flag and the cleared fields come first, so a later
  // assignment in the same pass replaces an earlier one completely, and NULL stays distinct from a
  // shader that was never assigned: flag set, index -1.
  void Shader(const StateAssignment& s, bool vertex, EffectPass& pass) {
    int& shader = vertex ? pass.vertex_shader : pass.pixel_shader;
    ShaderArrayChoice& choice = vertex ? pass.vertex_choice : pass.pixel_choice;
    (vertex ? pass.sets_vertex_shader : pass.sets_pixel_shader) = true;
    shader = -1;
    choice = {};
    const std::string what = vertex ? "VertexShader" : "PixelShader";
    const Expr* e = s.value;
    if (IsNull(e)) return;
    if (e->kind == ExprKind::kName) {
      // A shader variable stands for the compile expression it was initialized with.
      const VarDecl* v = Global(e->text);
      if (v && v->init && v->init->kind == ExprKind::kCompile) e = v->init;
    }
    if (e->kind == ExprKind::kCompile) {
      if (e->a && e->a->function) shader = c_.compile(e, vertex);
      return;
    }
    const VarDecl* array = e->kind == ExprKind::kIndex && e->a && e->a->kind == ExprKind::kName ? Global(e->a->text) : nullptr;
    if (!array || !array->init || array->init->kind != ExprKind::kInitList || array->type->type_class != TypeClass::kArray ||
        !(IsObject(array->type->element, BaseType::kVertexShader) || IsObject(array->type->element, BaseType::kPixelShader))) {
      Error(s.location, what + " needs 'compile profile function(...)', a shader variable, an element of a shader array or NULL");
      return;
    }
    const std::vector<Expr*>& elements = array->init->args;
    const int p = ParameterOf(e->b);
    if (const EffectParameter* parameter = Parameter(p)) {
      if (parameter->value_count != 1) {
        Error(e->b->location, "a shader array is chosen by a number, not the " + parameter->type_name + " '" + e->b->text + "'");
        return;
      }
      // The parameter's value is known only when the effect runs, so every element is compiled.
      // One that gives -1 still takes its place, which keeps positions in `shaders` equal to
      // positions in the array.
      for (const Expr* element : elements) choice.shaders.push_back(CompileElement(element, vertex));
      choice.parameter = p;
      return;
    }
    std::vector<float> index;
    if (!Numbers(e->b, index) || index.size() != 1) {
      Error(e->b ? e->b->location : s.location, "a shader array's index must be a constant or a parameter");
      return;
    }
    // Written as a negated range test so that NaN is refused too. A fraction is cut off later: 1.5
    // picks element 1.
    if (!(index[0] >= 0 && index[0] < static_cast<float>(elements.size()))) {
      Error(e->b->location, "index " + std::to_string(static_cast<long long>(index[0])) + " is outside the array '" +
                                array->name + "' of " + std::to_string(elements.size()));
      return;
    }
    shader = CompileElement(elements[static_cast<std::size_t>(index[0])], vertex);
  }

  // Sampler[n] = s (or an element of a sampler array): the sampler's
  // texture and states on sampler n.
  void Sampler(const StateAssignment& s, EffectPass& pass) {
    const Expr* e = s.value;
    std::vector<float> element;
    // Only a constant index is peeled off. With any other index `e` stays an index expression,
    // ParameterOf gives -1, and the error below follows.
    if (e && e->kind == ExprKind::kIndex && Numbers(e->b, element) && element.size() == 1) e = e->a;
    const EffectParameter* sampler = Parameter(ParameterOf(e));
    // An array must be indexed and a single sampler must not be.
    if (!sampler || sampler->base != BaseType::kSampler || (sampler->elements > 0) != !element.empty()) {
      Error(s.location, "Sampler needs a sampler parameter");
      return;
    }
    int texture_parameter = sampler->texture_parameter;
    const std::vector<StateValue>* states = &sampler->sampler_states;
    if (!element.empty()) {
      if (!(element[0] >= 0 && element[0] < static_cast<float>(sampler->sampler_elements.size()))) {
        Error(s.location, "index " + std::to_string(static_cast<long long>(element[0])) + " is outside the sampler array '" +
                              sampler->name + "' of " + std::to_string(sampler->elements));
        return;
      }
      const EffectParameter::SamplerElement& chosen = sampler->sampler_elements[static_cast<std::size_t>(element[0])];
      texture_parameter = chosen.texture_parameter;
      states = &chosen.sampler_states;
    }
    const int at = std::max(0, s.index);
    if (at >= 16) {
      Error(s.location, "state '" + s.name + "' goes to 16 at most, not " + std::to_string(at + 1));
      return;
    }
    StateValue texture;
    texture.name = "Texture";
    texture.index = at;
    texture.parameter = texture_parameter;
    // Recorded even when the sampler has no texture parameter; the entry then carries the negative
    // index.
    pass.textures.push_back(texture);
    // Each state is copied because its index is overwritten with this slot, while the parameter's
    // own list must stay usable for other slots and passes.
    for (StateValue v : *states) {
      v.index = at;
      pass.device_states.push_back(v);
    }
  }

 private:
  StateContext& c_;
};

}  // namespace

// `texture_parameter` changes only when a Texture value is accepted, and the last accepted one
// wins. States are appended, so whatever `states` held before is kept. An unknown name only warns,
// so the effect can still be built.
void DescribeSamplerStates(StateContext& context, const std::vector<StateAssignment>& block, int& texture_parameter,
                           std::vector<StateValue>& states) {
  StateReader reader(context);
  for (const StateAssignment& s : block) {
    if (Lower(s.name) == "texture") {
      int texture = -1;
      if (reader.TextureOf(s, texture)) texture_parameter = texture;
      continue;
    }
    const StateInfo* info = FindSamplerState(s.name);
    if (!info) {
      reader.Warning(s.location, "sampler state '" + s.name + "' is not supported and is ignored");
      continue;
    }
    StateValue value;
    if (reader.Describe(*info, s, value)) states.push_back(value);
  }
}

// Shaders, textures and samplers are taken out by name before the table lookup because their
// values are not numbers. The rest is split between render_states and device_states by group.
// Repeated assignments are all kept in source order.
void DescribePassStates(StateContext& context, const std::vector<StateAssignment>& states, EffectPass& pass) {
  StateReader reader(context);
  for (const StateAssignment& s : states) {
    const std::string name = Lower(s.name);
    if (name == "vertexshader" || name == "pixelshader") {
      reader.Shader(s, name == "vertexshader", pass);
      continue;
    }
    if (name == "texture") {
      StateValue v;
      v.name = s.name;
      v.index = std::max(0, s.index);
      // Textures do not pass through CheckIndex, so the limit of 16 slots is applied here.
      if (v.index >= 16) reader.Error(s.location, "state '" + s.name + "' goes to 16 at most, not " + std::to_string(v.index + 1));
      else if (reader.TextureOf(s, v.parameter)) pass.textures.push_back(v);
      continue;
    }
    if (name == "sampler") {
      reader.Sampler(s, pass);
      continue;
    }
    const StateInfo* info = FindPassState(s.name);
    if (!info) {
      reader.Warning(s.location, "state '" + s.name + "' is not supported and is ignored");
      continue;
    }
    StateValue v;
    if (!reader.Describe(*info, s, v)) continue;
    (info->group == StateGroup::kRender ? pass.render_states : pass.device_states).push_back(v);
  }
}

}  // namespace hlsl
