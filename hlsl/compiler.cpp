// The driver: runs the phases in order and builds the effect's description
// from the analysed program: parameters, techniques, passes, their states
// and shaders.
#include "hlsl/compiler.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "hlsl/codegen.h"
#include "hlsl/interp_batch.h"
#include "hlsl/lex.h"
#include "hlsl/lower.h"
#include "hlsl/optimize.h"
#include "hlsl/parse.h"
#include "hlsl/pass_states.h"
#include "hlsl/preprocess.h"
#include "hlsl/preshader.h"
#include "hlsl/sema.h"
#include "hlsl/vectorize.h"

namespace hlsl {

namespace {

// This comes to 4194304 bytes. The test in RunFront is strictly greater, so a text of exactly that
// size still compiles.
constexpr std::size_t kMaxSourceBytes = 4 << 20;

// What the front end leaves for the builder. The diagnostics hold a pointer to `source` in the
// same object, so a Front must stay at one address: copying or moving it would leave that pointer
// aimed at the old one.
struct Front {
  SourceText source;
  Diagnostics diagnostics;
  Program program;
};

// Errors don't show in the return value, which is never null: they collect in the diagnostics.
// Callers must test HasErrors before they use the program, which may be empty or half parsed.
std::unique_ptr<Front> RunFront(const std::string& text, const std::string& name) {
  auto front = std::make_unique<Front>();
  front->source = MakeSourceText(name, text);
  // The heap allocation keeps this address valid when the unique_ptr is returned.
  front->diagnostics.source = &front->source;
  front->diagnostics.file_names.push_back(name);
  if (text.size() > kMaxSourceBytes) {
    ReportError(front->diagnostics, SourceLocation{0, 1, 1, 1}, "the text is too long (more than 4 MiB)");
    return front;
  }
  std::vector<Token> tokens = Tokenize(front->source, front->diagnostics);
  tokens = Preprocess(std::move(tokens), front->diagnostics);
  ParseProgram(tokens, front->program, front->diagnostics);
  // Analysis gets only a program that was tokenized, preprocessed and parsed without an error.
  if (!HasErrors(front->diagnostics)) AnalyzeProgram(front->program, front->diagnostics);
  return front;
}

// Takes a snapshot, so it must run after the last phase that can report. The builder reports into
// the same diagnostics as the front end.
CompileLog MakeLog(const Front& front) {
  CompileLog log;
  log.ok = !HasErrors(front.diagnostics);
  log.diagnostics = front.diagnostics.items;
  log.error_lines = FormatErrorLines(front.diagnostics);
  log.listing = FormatListing(front.diagnostics);
  return log;
}

// Array levels are stripped first, however deep, so a float4[3] is classed as a vector.
// `row_major` matters only when a matrix is left.
ParameterClass ClassOf(const Type* t, bool row_major) {
  while (t->type_class == TypeClass::kArray) t = t->element;
  switch (t->type_class) {
    case TypeClass::kScalar: return ParameterClass::kScalar;
    case TypeClass::kVector: return ParameterClass::kVector;
    case TypeClass::kMatrix: return row_major ? ParameterClass::kMatrixRows : ParameterClass::kMatrixColumns;
    case TypeClass::kStruct: return ParameterClass::kStruct;
    default: return ParameterClass::kObject;
  }
}

// Turns an analysed program into the effect's description. Parameters must run first, because
// techniques and shaders find their parameters through the table it fills; EntryParameters, if
// used, comes between it and Compile. The builder keeps references to the front and the effect, so
// both must outlive it.
class EffectBuilder {
 public:
  EffectBuilder(Front& front, EffectDescription& effect, const CompileOptions& options)
      : front_(front), program_(front.program), effect_(effect), options_(options) {}

  void Error(SourceLocation at, const std::string& message) { ReportError(front_.diagnostics, at, message); }

  // A bad value reports an error but its annotation is still added, so one run can report several.
  // The callers drop the whole effect once there is an error.
  std::vector<AnnotationValue> Annotations(const std::vector<Annotation>& list) {
    std::vector<AnnotationValue> out;
    for (const Annotation& a : list) {
      AnnotationValue v;
      v.name = a.name;
      v.type_name = TypeName(a.type);
      if (IsObject(a.type, BaseType::kString)) {
        v.is_string = true;
        if (a.value && a.value->kind == ExprKind::kStringLiteral) v.text = a.value->text;
        else Error(a.location, "annotation '" + a.name + "' needs a string");
      } else if (!EvaluateConstant(program_, a.value, a.type, v.numbers, &budget_)) {
        Error(a.location, "annotation '" + a.name + "' needs a constant " + TypeName(a.type));
      }
      out.push_back(v);
    }
    return out;
  }

  void Parameters() {
    // Each global gets an entry, static ones included, so that the table can be indexed by global
    // number. With globals a, static b and c it becomes 0, -1, 1.
    parameter_of_global_.assign(program_.globals.size(), -1);
    for (std::size_t g = 0; g < program_.globals.size(); ++g) {
      const VarDecl* v = program_.globals[g];
      if (v->flags & kStatic) continue;
      parameter_of_global_[g] = static_cast<int>(effect_.parameters.size());
      effect_.parameters.push_back(ParameterFor(v));
    }
    // A second pass, since a sampler may refer to a texture declared after it.
    SamplerStates();
  }

  // A shader compiled on its own: its uniform parameters are parameters
  // too, numbered after the globals (a name a global has gets a '$').
  void EntryParameters(const FunctionDecl* f) {
    // Compile passes this on in its request, so it has to be set before the entry is lowered.
    uniform_parameters_ = true;
    for (const VarDecl* v : f->params) {
      if (!(v->flags & kUniform)) continue;
      // Appending keeps the globals' entries in place. With three globals, one of them static, the
      // first uniform parameter is entry 3 of the table and parameter 2 of the effect.
      parameter_of_global_.push_back(static_cast<int>(effect_.parameters.size()));
      effect_.parameters.push_back(ParameterFor(v));
      // The parameter was just added as the last one, so a lookup that finds another index means
      // that the name was already taken.
      if (FindParameter(effect_, v->name) != static_cast<int>(effect_.parameters.size()) - 1) effect_.parameters.back().name = "$" + v->name;
    }
  }

  // Only the outermost array level becomes `elements`; type name, base and dimensions describe the
  // element. The class and the value count come from the full type, so a float4[3] has 3 elements
  // and counts all their components.
  EffectParameter ParameterFor(const VarDecl* v) {
    EffectParameter p;
    p.name = v->name;
    p.semantic = v->semantic;
    const Type* t = v->type;
    if (t->type_class == TypeClass::kArray) {
      p.elements = t->length;
      t = t->element;
    }
    p.type_name = TypeName(t);
    p.base = t->base;
    p.dim = t->dim;
    p.rows = t->rows;
    p.cols = t->cols;
    p.row_major = v->flags & kRowMajor;
    p.shared = v->flags & kShared;
    p.parameter_class = ClassOf(v->type, p.row_major);
    // A negative count becomes 0, which also skips the evaluation of a numeric default below.
    p.value_count = std::max(0, FlatComponentCount(v->type));
    p.annotations = Annotations(v->annotations);
    if (v->init && p.value_count > 0) {
      if (!EvaluateConstant(program_, v->init, v->type, p.default_values, &budget_))
        Error(v->init->location, "the default of '" + v->name + "' must be a constant");
    }
    // A string default is kept as text, apart from the numeric values.
    if (v->init && v->init->kind == ExprKind::kStringLiteral) p.default_text = v->init->text;
    return p;
  }

  // Sampler states, once every texture parameter is known.
  void SamplerStates() {
    StateContext context = States();
    for (std::size_t g = 0; g < program_.globals.size(); ++g) {
      const VarDecl* v = program_.globals[g];
      // Static globals have no parameter to hold states, and without an initialiser there is
      // nothing to describe.
      if (!v->init || parameter_of_global_[g] < 0) continue;
      // This reference points into a vector, so no parameter may be added while it is in use.
      EffectParameter& p = effect_.parameters[parameter_of_global_[g]];
      if (v->init->kind == ExprKind::kSamplerState) DescribeSamplerStates(context, v->init->states, p.texture_parameter, p.sampler_states);
      // An array of samplers has one state block per element, kept per element so that Compile can
      // pick the one a shader samples.
      if (v->init->kind == ExprKind::kInitList && p.base == BaseType::kSampler) {
        p.sampler_elements.resize(static_cast<std::size_t>(p.elements));
        // Both bounds count: initialisers beyond the declared length are ignored, and elements
        // without one keep empty defaults. An array of 2 with 3 initialisers describes 2.
        for (std::size_t e = 0; e < v->init->args.size() && e < p.sampler_elements.size(); ++e) {
          EffectParameter::SamplerElement& element = p.sampler_elements[e];
          DescribeSamplerStates(context, v->init->args[e]->states, element.texture_parameter, element.sampler_states);
        }
      }
    }
  }

  void Techniques() {
    StateContext context = States();
    for (const Technique& t : program_.techniques) {
      EffectTechnique et;
      et.name = t.name;
      et.annotations = Annotations(t.annotations);
      for (const Pass& pass : t.passes) {
        EffectPass ep;
        ep.name = pass.name;
        ep.annotations = Annotations(pass.annotations);
        // The context carries a callback into Compile, so shaders named by the pass can be added
        // to the effect while the pass is still being described. The pass refers to them by index,
        // which stays valid as that list grows.
        DescribePassStates(context, pass.states, ep);
        et.passes.push_back(std::move(ep));
      }
      effect_.techniques.push_back(std::move(et));
    }
  }

  // Compiles one entry; the index of its shader, or -1.
  // With `preshade` what depends on parameters alone moves into the
  // shader's preshader.
  int Compile(const FunctionDecl* f, const std::vector<const Expr*>& args, const std::string& profile_name, SourceLocation at,
              int wanted_stage, bool preshade) {
    const Profile* profile = FindProfile(profile_name);
    if (!profile) {
      Error(at, "unknown shader profile '" + profile_name + "'");
      return -1;
    }
    // A wanted stage of 0 asks for a vertex shader and 1 for a pixel shader; a negative one
    // accepts whatever stage the profile has.
    if (wanted_stage >= 0 && static_cast<int>(profile->stage) != wanted_stage) {
      Error(at, std::string("profile ") + profile_name + " does not make a " + (wanted_stage == 0 ? "vertex" : "pixel") + " shader");
      return -1;
    }
    // The same function, profile and arguments compile once.
    std::vector<float> key;
    for (std::size_t i = 0; i < args.size(); ++i) {
      std::vector<float> values;
      if (EvaluateConstant(program_, args[i], args[i]->type, values, &budget_)) key.insert(key.end(), values.begin(), values.end());
      key.push_back(static_cast<float>(1000000 + i));
    }
    for (const Compiled& c : compiled_)
      if (c.function == f && c.profile == profile && c.key == key) return c.shader;
    // Errors are counted from here, so that one bad shader doesn't stop the next from compiling.
    // With 2 errors already reported, this shader is good only if the count is still 2.
    const int errors = front_.diagnostics.error_count;
    // Shared ownership lets the finished shader keep its program after the builder is gone, and
    // lets Preshade swap in another.
    auto ir = std::make_shared<IrProgram>();
    ShaderRequest request;
    request.program = &program_;
    request.entry = f;
    request.uniform_args = args;
    request.profile = profile;
    request.location = at;
    request.budget = &budget_;
    request.uniform_parameters = uniform_parameters_;
    int index = -1;
    if (LowerShader(request, *ir, front_.diagnostics) && front_.diagnostics.error_count == errors) {
      OptimizeProgram(*ir);
      // Vectorizing rewrites the program, so the optimizer runs again, but only when something
      // changed.
      if (options_.dense && profile->stage != Stage::kTexture && VectorizeScalars(*ir, profile->arbitrary_swizzle))
        OptimizeProgram(*ir);
      CompiledShader shader;
      shader.entry = f->name;
      shader.profile = profile->name;
      shader.vertex = profile->stage == Stage::kVertex;
      ShaderCode code;
      bool generated = false;
      if (preshade && options_.dense && profile->stage != Stage::kTexture) generated = Preshade(*profile, at, ir, shader, code);
      // The order of the tests matters: a shader that Preshade has already generated is not
      // generated twice, and a texture program skips code generation because the interpreter runs
      // its IR directly.
      generated = generated || profile->stage == Stage::kTexture || GenerateCode(*ir, *profile, code, front_.diagnostics, at);
      if (generated && front_.diagnostics.error_count == errors) {
        shader.tokens = code.tokens;
        shader.assembly = code.assembly;
        shader.instruction_slots = code.instruction_slots;
        shader.temps = code.temps_used;
        // With no generated code there are no constant ranges to read, so every uniform is bound
        // whole, from register 0 for its full length.
        if (profile->stage == Stage::kTexture) {
          for (std::size_t u = 0; u < ir->uniforms.size(); ++u)
            shader.constants.push_back(Binding(*ir, static_cast<int>(u), 0, static_cast<int>(ir->uniforms[u].registers.size())));
        } else {
          for (const ConstantRange& r : code.constants)
            shader.constants.push_back(Binding(*ir, r.uniform, r.first_register, r.register_count));
        }
        for (const IntegerRegister& i : code.integers) {
          const IrUniform& u = ir->uniforms[i.uniform];
          IntegerBinding b;
          // The uniform carries a global's number, which the table turns into a parameter's index.
          // A uniform that belongs to no global stays -1.
          b.parameter = u.parameter >= 0 ? parameter_of_global_[u.parameter] : -1;
          b.name = u.name;
          b.register_index = i.register_index;
          // Where the value comes from within the parameter, or -1 when the offset lies past the
          // uniform's registers.
          b.source = i.offset < static_cast<int>(u.registers.size()) ? u.registers[i.offset][i.component] : -1;
          b.bias = i.bias;
          b.uniform = i.uniform;
          b.offset = i.offset;
          b.component = i.component;
          shader.integers.push_back(b);
        }
        for (const LiteralRegister& l : code.literals)
          shader.literals.push_back({l.register_index, Float4{l.values[0], l.values[1], l.values[2], l.values[3]}});
        for (const SamplerRegister& s : code.samplers) {
          SamplerBinding b;
          b.sampler_register = s.sampler_register;
          b.sampler = s.sampler;
          b.parameter = s.parameter >= 0 ? parameter_of_global_[s.parameter] : -1;
          b.name = s.name;
          b.dim = s.dim;
          // The position within a sampler array, or -1 when the sampler's number is outside the
          // program's list.
          const int element = s.sampler >= 0 && s.sampler < static_cast<int>(ir->samplers.size()) ? ir->samplers[s.sampler].element : -1;
          if (b.parameter >= 0) {
            const EffectParameter& p = effect_.parameters[b.parameter];
            // Element 1 of an array with per-element states takes those of its own entry. A plain
            // sampler has no entries and falls back to the parameter's own states, as does an
            // element outside the list.
            const bool in_array = element >= 0 && element < static_cast<int>(p.sampler_elements.size());
            b.texture_parameter = in_array ? p.sampler_elements[element].texture_parameter : p.texture_parameter;
            b.states = in_array ? p.sampler_elements[element].sampler_states : p.sampler_states;
          }
          shader.samplers.push_back(b);
        }
        // Preshade may have replaced `ir`. The bindings above index the uniforms of this program,
        // so the two must be stored together.
        shader.program = ir;
        // The index is read before the push, so it is the position the shader is about to take.
        index = static_cast<int>(effect_.shaders.size());
        effect_.shaders.push_back(std::move(shader));
      }
    }
    // Failures are remembered too, with -1, so a later pass that asks for the same shader doesn't
    // report its errors again.
    compiled_.push_back({f, profile, key, index});
    return index;
  }

  // From a global's number to its index in the effect's parameters, -1 for a static global. The
  // entry's uniform parameters follow the globals.
  std::vector<int> parameter_of_global_;

 private:
  // The shader with its preshader split off, when that leaves something to
  // move and the code fits the profile (its derived constants among the
  // rest); otherwise `ir` and `shader` stay as they were.
  bool Preshade(const Profile& profile, SourceLocation at, std::shared_ptr<IrProgram>& ir, CompiledShader& shader, ShaderCode& code) {
    // The split works on a copy, so every early return leaves the caller's program untouched.
    auto split = std::make_shared<IrProgram>(*ir);
    auto preshader = std::make_shared<IrProgram>();
    if (!SplitPreshader(*split, *preshader)) return false;
    OptimizeProgram(*split);
    if (VectorizeScalars(*split, profile.arbitrary_swizzle)) OptimizeProgram(*split);
    // Errors of this attempt go to a throwaway list. Code that doesn't fit here is no error for
    // the user, since Compile then generates the unsplit program with the real diagnostics.
    Diagnostics trial;
    if (!GenerateCode(*split, profile, code, trial, at)) {
      // Clears what the failed attempt may have written, so the second generation starts empty.
      code = ShaderCode{};
      return false;
    }
    // Nothing after this point fails, so the caller's program is replaced only by one whose code
    // was generated.
    ir = split;
    // Marks the uniforms the preshader reads, either as a plain operand or through a load
    // instruction. Both must be checked, or an input would be missing; unread uniforms get no
    // binding.
    std::vector<bool> read(preshader->uniforms.size(), false);
    for (const IrInst& inst : preshader->code) {
      for (const Operand& o : inst.src)
        if (o.kind == OperandKind::kUniform) read[o.index] = true;
      if (inst.op == IrOp::kLoadUniform && inst.uniform >= 0) read[inst.uniform] = true;
    }
    for (std::size_t u = 0; u < read.size(); ++u)
      if (read[u])
        shader.preshader_inputs.push_back(Binding(*preshader, static_cast<int>(u), 0, static_cast<int>(preshader->uniforms[u].registers.size())));
    shader.preshader = preshader;
    return true;
  }

  // A remembered result of Compile. Function and profile are compared by address; `shader` is -1
  // when the compile failed.
  struct Compiled {
    const FunctionDecl* function;
    const Profile* profile;
    std::vector<float> key;
    int shader;
  };

  // `slot` indexes the uniforms of the `ir` passed in, so a binding makes sense only next to that
  // same program.
  ConstantBinding Binding(const IrProgram& ir, int slot, int first_register, int register_count) {
    const IrUniform& u = ir.uniforms[slot];
    ConstantBinding b;
    b.parameter = u.parameter >= 0 ? parameter_of_global_[u.parameter] : -1;
    b.name = u.name;
    b.first_register = first_register;
    b.register_count = register_count;
    // The sources start at the uniform's first register and are cut to the shorter of the two
    // lengths: 4 registers with a count of 3 keep the first 3.
    b.sources.assign(u.registers.begin(), u.registers.begin() + std::min<std::size_t>(register_count, u.registers.size()));
    b.uniform = slot;
    b.derived = u.derived;
    return b;
  }

  StateContext States() {
    // The callback captures this builder, so the context must not outlive it. Shaders compiled
    // this way are always allowed a preshader.
    return StateContext{program_, parameter_of_global_, effect_, front_.diagnostics, [this](const Expr* compile, bool vertex) {
                          std::vector<const Expr*> args(compile->a->args.begin(), compile->a->args.end());
                          return Compile(compile->a->function, args, compile->text, compile->location, vertex ? 0 : 1, true);
                        }};
  }

  Front& front_;
  const Program& program_;
  EffectDescription& effect_;
  CompileOptions options_;
  std::vector<Compiled> compiled_;
  // One budget for the builder's whole life, shared by constant evaluation and the lowering of
  // every shader.
  LoweringBudget budget_;
  bool uniform_parameters_ = false;
};

// Works for any result with a `log`. Only running out of memory is turned into a log entry; other
// exceptions pass through to the caller.
template <typename Result>
void Guard(Result& result, const std::function<void()>& run) {
  try {
    run();
  } catch (const std::bad_alloc&) {
    result.log.ok = false;
    result.log.error_lines += "1:1: out of memory\n";
    result.log.listing += "error: out of memory\n";
  }
}

}  // namespace

EffectCompileResult CompileEffect(const std::string& source, const std::string& file_name, const CompileOptions& options) {
  EffectCompileResult result;
  Guard(result, [&] {
    std::unique_ptr<Front> front = RunFront(source, file_name);
    if (!HasErrors(front->diagnostics)) {
      EffectBuilder builder(*front, result.effect, options);
      builder.Parameters();
      builder.Techniques();
    }
    result.log = MakeLog(*front);
    // All or nothing: a failed compile returns no partly built effect.
    if (!result.log.ok) result.effect = EffectDescription{};
  });
  return result;
}

ShaderCompileResult CompileShader(const std::string& source, const std::string& entry, const std::string& profile,
                                  const std::string& file_name, const CompileOptions& options) {
  ShaderCompileResult result;
  Guard(result, [&] {
    std::unique_ptr<Front> front = RunFront(source, file_name);
    if (!HasErrors(front->diagnostics)) {
      std::vector<FunctionDecl*> functions = FindFunctions(front->program, entry);
      const FunctionDecl* f = nullptr;
      // Declarations without a body are skipped. The loop doesn't stop at a match, so among
      // several functions with a body the last one is compiled.
      for (const FunctionDecl* candidate : functions)
        if (candidate->body) f = candidate;
      if (!f) {
        ReportError(front->diagnostics, SourceLocation{0, 1, 1, 1}, "no function '" + entry + "' to compile");
      } else {
        EffectBuilder builder(*front, result.effect, options);
        builder.Parameters();
        builder.EntryParameters(f);
        // No arguments, any stage and no preshader. The returned index can be ignored, because a
        // failure shows in the diagnostics.
        builder.Compile(f, {}, profile, f->location, -1, false);
      }
    }
    result.log = MakeLog(*front);
    if (!result.log.ok) result.effect = EffectDescription{};
  });
  return result;
}

TextureShaderResult CompileTextureShader(const std::string& source, const std::string& entry, const std::string& profile,
                                         const std::string& file_name) {
  TextureShaderResult result;
  const Profile* p = FindProfile(profile);
  // Checked before compiling, so a vertex or pixel profile is refused at once. The log's `ok` is
  // false by default and needs no setting here.
  if (!p || p->stage != Stage::kTexture) {
    result.log.error_lines = "1:1: a texture shader needs the profile tx_1_0\n";
    result.log.listing = "error: a texture shader needs the profile tx_1_0\n";
    return result;
  }
  ShaderCompileResult compiled = CompileShader(source, entry, profile, file_name);
  result.log = compiled.log;
  if (!result.log.ok || compiled.effect.shaders.empty()) {
    result.log.ok = false;
    return result;
  }
  const CompiledShader& shader = compiled.effect.shaders[0];
  result.shader.program = shader.program;
  // The parameters' defaults are turned into uniform values once, here, and every texel evaluated
  // later uses them.
  result.shader.uniforms = InterpreterUniforms(shader, DefaultValues(compiled.effect));
  const IrProgram& ir = *shader.program;
  for (std::size_t i = 0; i < ir.inputs.size(); ++i) {
    // Both inputs are optional: an index left at -1 tells the evaluation to supply nothing.
    if (ir.inputs[i].name == "POSITION") result.shader.position_input = static_cast<int>(i);
    if (ir.inputs[i].name == "PSIZE") result.shader.size_input = static_cast<int>(i);
  }
  for (std::size_t i = 0; i < ir.outputs.size(); ++i)
    if (ir.outputs[i].name == "COLOR" && ir.outputs[i].index == 0) result.shader.color_output = static_cast<int>(i);
  // Without a colour output there is nothing to store in a texel, so a shader that compiled well
  // still fails here.
  if (result.shader.color_output < 0) {
    result.log.ok = false;
    result.log.error_lines += "1:1: a texture shader must return a COLOR\n";
    result.log.listing += "error: a texture shader must return a COLOR\n";
  }
  return result;
}

namespace {

// The colour at (u, v, w); `steps` grows by the instructions run.
Float4 RunTexel(const TextureShader& shader, float u, float v, float w, const Float4& texel_size, long& steps) {
  if (!shader.program || shader.color_output < 0) return {0, 0, 0, 0};
  // Inputs other than position and size read as zero.
  std::vector<Float4> inputs(shader.program->inputs.size(), Float4{0, 0, 0, 0});
  if (shader.position_input >= 0) inputs[shader.position_input] = {u, v, w, 1};
  if (shader.size_input >= 0) inputs[shader.size_input] = texel_size;
  const ShaderRunResult run = RunShader(*shader.program, shader.uniforms, inputs, 1);
  steps += run.steps;
  return run.outputs[shader.color_output];
}

}  // namespace

Float4 EvaluateTextureShader(const TextureShader& shader, float u, float v, float w, const Float4& texel_size) {
  // The evaluator needs a counter, but a single texel has no limit to check it against.
  long steps = 0;
  return RunTexel(shader, u, v, w, texel_size, steps);
}

namespace {

// The first `count` texels of the level, batched: each texel's value is the
// one RunTexel gives it.
void FillBatched(const TextureShader& shader, int width, int height, int depth, std::size_t count,
                 std::vector<Float4>& texels) {
  // Needs a program that the batch supports and a valid colour output; FillTextureLevel checks
  // both before it calls.
  TexelBatch batch(*shader.program, shader.uniforms);
  const Float4 size{1.0f / width, 1.0f / height, 1.0f / depth, 0};
  // The size is the same for all texels, so every lane is filled once, before the first batch.
  if (shader.size_input >= 0)
    for (int c = 0; c < 4; ++c) std::fill_n(batch.Input(shader.size_input, c), TexelBatch::kLanes, size[c]);
  const int plane = width * height;
  for (std::size_t first = 0; first < count; first += TexelBatch::kLanes) {
    // The last batch may be partly full. All its lanes run, but only these are filled and copied
    // out.
    const int lanes = static_cast<int>(std::min<std::size_t>(TexelBatch::kLanes, count - first));
    if (shader.position_input >= 0) {
      float* u = batch.Input(shader.position_input, 0);
      float* v = batch.Input(shader.position_input, 1);
      float* w = batch.Input(shader.position_input, 2);
      float* one = batch.Input(shader.position_input, 3);
      for (int i = 0; i < lanes; ++i) {
        // Undoes the row by row, slice by slice order. In a 4 x 2 level, texel 13 has x = 1, y = 3
        // % 2 = 1 and z = 13 / 8 = 1, and its u is 1.5 / 4 = 0.375.
        const int at = static_cast<int>(first) + i, x = at % width, y = at / width % height, z = at / plane;
        u[i] = (x + 0.5f) / width;
        v[i] = (y + 0.5f) / height;
        w[i] = (z + 0.5f) / depth;
        one[i] = 1;
      }
    }
    batch.Run();
    for (int c = 0; c < 4; ++c) {
      const float* out = batch.Output(shader.color_output, c);
      for (int i = 0; i < lanes; ++i) texels[first + i][c] = out[i];
    }
  }
}

}  // namespace

std::vector<Float4> FillTextureLevel(const TextureShader& shader, int width, int height, int depth) {
  std::vector<Float4> texels;
  // The limit is 67108864 texels, which a level of 8192 x 8192 x 1 just meets. A refused size
  // gives an empty vector, unlike a level cut short, which keeps its full length.
  if (width <= 0 || height <= 0 || depth <= 0 || static_cast<long long>(width) * height * depth > (1 << 26)) return texels;
  texels.assign(static_cast<std::size_t>(width) * height * depth, Float4{0, 0, 0, 0});
  // Straight-line code runs batched, each texel costing its instructions;
  // the texels past the cut stay (0, 0, 0, 0) as they do texel by texel.
  if (shader.program && shader.color_output >= 0 && TexelBatch::Supports(*shader.program)) {
    const std::size_t per_texel = shader.program->code.size();
    // Matches the loop below, which runs texel i while the i texels before it took no more than
    // the limit. At 1000 instructions each that is 67108864 / 1000 + 1 = 67109 texels. Empty code
    // costs nothing and is handled apart, which also avoids dividing by zero.
    const std::size_t count =
        per_texel == 0 ? texels.size()
                       : std::min<std::size_t>(texels.size(), static_cast<std::size_t>(kMaxFillSteps) / per_texel + 1);
    FillBatched(shader, width, height, depth, count, texels);
    return texels;
  }
  const Float4 size{1.0f / width, 1.0f / height, 1.0f / depth, 0};
  long steps = 0;
  std::size_t i = 0;
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x, ++i) {
        // Tested before a texel runs, so the one that crosses the limit is still finished and
        // stored.
        if (steps > kMaxFillSteps) return texels;
        texels[i] = RunTexel(shader, (x + 0.5f) / width, (y + 0.5f) / height, (z + 0.5f) / depth, size, steps);
      }
  return texels;
}

}  // namespace hlsl
