/*
 * Turns a compiled shader's intermediate program into GLSL text: a block of declarations and one
 * function body. Write first collects the register bindings and array sizes, because both the
 * declarations and the operands look them up, then declares zeroed temporaries and input copies
 * and walks the instructions in order. Instruction handles loops, kills and outputs itself and
 * sends the rest to Expression, which builds a four-wide value that is then saturated, masked and
 * stored. Operand4 supplies the source text throughout. The first instruction that can't be
 * written sets the shared error text and ends the walk.
 */
#include "hlsl/codegen_glsl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

namespace hlsl {

namespace {

// A float as a GLSL literal that reads back as the same float.
std::string FloatText(float x) {
  // GLSL has no literals for NaN or infinity, so they are built from their bits. Every NaN becomes
  // the same one.
  if (std::isnan(x)) return "uintBitsToFloat(0x7fc00000u)";
  if (std::isinf(x)) return x > 0 ? "uintBitsToFloat(0x7f800000u)" : "uintBitsToFloat(0xff800000u)";
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
  std::string s = text;
  // Without a point or exponent GLSL would read the text as an integer: "1" becomes "1.0", while
  // "1e+10" is already a float.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

const char kXyzw[] = "xyzw";

// Holds references to the shader and its program, so both must outlive it, and the program must
// not be null. Text and sizes accumulate in the members, so one writer serves one call of Write.
class GlslWriter {
 public:
  explicit GlslWriter(const CompiledShader& shader) : shader_(shader), ir_(*shader.program) {}

  GlslShader Write() {
    out_.vertex = shader_.vertex;
    out_.major3 = shader_.profile.find("_3_") != std::string::npos;
    constants_ = shader_.vertex ? "vc" : "pc";
    for (const ConstantBinding& b : shader_.constants) {
      first_register_[b.uniform] = b.first_register;
      // The array must reach past the highest register in use: a binding at register 4 with 3
      // registers needs a size of 7. Literals below count as one register each.
      out_.registers = std::max(out_.registers, b.first_register + b.register_count);
    }
    for (const auto& literal : shader_.literals) out_.registers = std::max(out_.registers, literal.first + 1);
    for (const IntegerBinding& b : shader_.integers)
      out_.integer_registers = std::max(out_.integer_registers, b.register_index + 1);
    for (const SamplerBinding& s : shader_.samplers) {
      sampler_register_[s.sampler] = s.sampler_register;
      out_.samplers.push_back({s.sampler_register, s.dim});
    }
    // Has to come after the loops above, as it reads the final sizes and the sampler list.
    Declarations();
    body_ += "void ShaderMain() {\n";
    // GLSL leaves unset locals undefined; starting from zero gives a defined value to components
    // read before they are written.
    for (std::size_t t = 0; t < ir_.temps.size(); ++t) body_ += "  vec4 t" + std::to_string(t) + " = vec4(0.0);\n";
    for (std::size_t i = 0; i < ir_.inputs.size(); ++i)
      body_ += "  vec4 in" + std::to_string(i) + " = " + InputExpression(ir_.inputs[i]) + ";\n";
    for (const IrInst& inst : ir_.code) {
      // On failure the partial text stays in the writer and the result's body remains empty.
      if (!Instruction(inst)) return Failed();
    }
    body_ += "}\n";
    out_.body = body_;
    out_.ok = error_.empty();
    return out_;
  }

 private:
  GlslShader Failed() {
    out_.ok = false;
    out_.error = error_;
    return out_;
  }

  void Declarations() {
    std::string& d = out_.declarations;
    // GLSL does not allow an array of size zero, so at least one register is declared even when
    // the reported size is 0.
    d += "uniform vec4 " + constants_ + "[" + std::to_string(std::max(out_.registers, 1)) + "];\n";
    if (out_.integer_registers > 0)
      d += std::string("uniform ivec4 ") + (out_.vertex ? "vi" : "pi") + "[" + std::to_string(out_.integer_registers) +
           "];\n";
    for (const GlslSampler& s : out_.samplers) {
      const char* type = s.dim == ObjectDim::k3D ? "sampler3D" : s.dim == ObjectDim::kCube ? "samplerCube" : "sampler2D";
      d += std::string("uniform ") + type + " " + SamplerName(s.sampler_register) + ";\n";
    }
    if (!out_.vertex) d += "vec4 result = vec4(0.0);\n";
  }

  std::string SamplerName(int sampler_register) const {
    return (out_.vertex ? "vs" : "s") + std::to_string(sampler_register);
  }

  std::string InputExpression(const IrSemantic& in) {
    if (out_.vertex) {
      if (in.name == "POSITION" && in.index == 0) return "a_position";
      if (in.name == "NORMAL" && in.index == 0) return "vec4(a_normal, 1.0)";
      // Swaps the first and third components, turning the stored blue, green, red, alpha order
      // into red, green, blue, alpha.
      if (in.name == "COLOR" && in.index == 0) return "a_colour.zyxw";
      if (in.name == "TEXCOORD" && in.index == 0) return "a_texcoord0";
      // A vertex input with no matching attribute reads as zero with w at 1; an unmatched pixel
      // input reads as all zeros.
      return "vec4(0.0, 0.0, 0.0, 1.0)";
    }
    if (in.name == "COLOR" && in.index < 2) return "clamp(v_c" + std::to_string(in.index) + ", 0.0, 1.0)";
    if (in.name == "TEXCOORD" && in.index < 8) return "v_t" + std::to_string(in.index);
    if (in.name == "VPOS") return "vec4(gl_FragCoord.xy - u_pixel_fixup.xy, 0.0, 0.0)";
    if (in.name == "VFACE") return "vec4(gl_FrontFacing ? 1.0 : -1.0)";
    return "vec4(0.0)";
  }

  // Gives an operand as a vec4 expression: base, then swizzle, absolute value and sign, in that
  // order. Temporary 2 with swizzle x, both modifiers set, becomes "(-abs(t2.xxxx))". A missing
  // operand reads as zeros.
  std::string Operand4(const Operand& o) {
    std::string base;
    switch (o.kind) {
      case OperandKind::kTemp: base = "t" + std::to_string(o.index); break;
      case OperandKind::kInput: base = "in" + std::to_string(o.index); break;
      case OperandKind::kLiteral:
        base = "vec4(" + FloatText(o.literal[0]) + ", " + FloatText(o.literal[1]) + ", " + FloatText(o.literal[2]) + ", " +
               FloatText(o.literal[3]) + ")";
        break;
      case OperandKind::kUniform: {
        const auto at = first_register_.find(o.index);
        // A uniform with no register binding reads as zero rather than failing the shader.
        if (at == first_register_.end()) base = "vec4(0.0)";
        else base = constants_ + "[" + std::to_string(at->second + o.offset) + "]";
        break;
      }
      case OperandKind::kNone: return "vec4(0.0)";
    }
    std::string s = base;
    if (!(o.swizzle[0] == 0 && o.swizzle[1] == 1 && o.swizzle[2] == 2 && o.swizzle[3] == 3)) {
      s += '.';
      for (int c = 0; c < 4; ++c) s += kXyzw[o.swizzle[c] & 3];
    }
    if (o.absolute) s = "abs(" + s + ")";
    if (o.negate) s = "(-" + s + ")";
    return s;
  }

  std::string Texture(const IrInst& inst) {
    const std::string a = Operand4(inst.src[0]);
    const auto at = sampler_register_.find(inst.sampler);
    // A sampler with no register gives opaque black and no texture call, so no undeclared name
    // gets into the text.
    if (at == sampler_register_.end()) return "vec4(0.0, 0.0, 0.0, 1.0)";
    ObjectDim dim = ObjectDim::k2D;
    for (const GlslSampler& s : out_.samplers)
      if (s.sampler_register == at->second) dim = s.dim;
    const std::string sampler = SamplerName(at->second);
    // Cube maps take a three-component direction, so they share the .xyz form with volumes.
    const bool volume = dim == ObjectDim::k3D || dim == ObjectDim::kCube;
    const std::string coord = volume ? "(" + a + ").xyz" : "(" + a + ").xy";
    switch (inst.form) {
      case TexForm::kProj:
        // Projection divides by w, with 1 in place of a zero w: (2, 4, 0, 2) samples a 2D texture
        // at (1, 2).
        return "texture(" + sampler + ", " + coord + " / ((" + a + ").w == 0.0 ? 1.0 : (" + a + ").w))";
      case TexForm::kBias:
        // The bias argument exists only in fragment shaders, so a vertex shader reads level 0 and
        // the bias is ignored.
        if (out_.vertex) return "textureLod(" + sampler + ", " + coord + ", 0.0)";
        return "texture(" + sampler + ", " + coord + ", (" + a + ").w)";
      case TexForm::kLod: return "textureLod(" + sampler + ", " + coord + ", (" + a + ").w)";
      case TexForm::kGrad: {
        const std::string swz = volume ? ").xyz" : ").xy";
        return "textureGrad(" + sampler + ", " + coord + ", (" + Operand4(inst.src[1]) + swz + ", (" +
               Operand4(inst.src[2]) + swz + ")";
      }
      default:
        if (out_.vertex) return "textureLod(" + sampler + ", " + coord + ", 0.0)";
        return "texture(" + sampler + ", " + coord + ")";
    }
  }

  // Each form yields a vec4, with scalar results repeated in all components, so that Instruction
  // can apply any write mask to it. The second and third operands are built only for operations
  // that use them.
  bool Expression(const IrInst& inst, std::string& e) {
    const std::string a = Operand4(inst.src[0]);
    auto b = [&] { return Operand4(inst.src[1]); };
    auto c = [&] { return Operand4(inst.src[2]); };
    switch (inst.op) {
      case IrOp::kMov: e = a; return true;
      case IrOp::kAdd: e = "(" + a + " + " + b() + ")"; return true;
      case IrOp::kMul: e = "(" + a + " * " + b() + ")"; return true;
      case IrOp::kMad: e = "(" + a + " * " + b() + " + " + c() + ")"; return true;
      case IrOp::kDp3: e = "vec4(dot((" + a + ").xyz, (" + b() + ").xyz))"; return true;
      case IrOp::kDp4: e = "vec4(dot(" + a + ", " + b() + "))"; return true;
      case IrOp::kMin: e = "min(" + a + ", " + b() + ")"; return true;
      case IrOp::kMax: e = "max(" + a + ", " + b() + ")"; return true;
      case IrOp::kRcp: e = "(vec4(1.0) / " + a + ")"; return true;
      // inversesqrt is undefined for negative input, hence the absolute value; log2 below gets the
      // same treatment.
      case IrOp::kRsq: e = "inversesqrt(abs(" + a + "))"; return true;
      case IrOp::kExp2: e = "exp2(" + a + ")"; return true;
      case IrOp::kLog2: e = "log2(abs(" + a + "))"; return true;
      case IrOp::kFrc: e = "fract(" + a + ")"; return true;
      // Converting the comparison's booleans to a vec4 gives 1.0 for true and 0.0 for false.
      case IrOp::kSlt: e = "vec4(lessThan(" + a + ", " + b() + "))"; return true;
      case IrOp::kSge: e = "vec4(greaterThanEqual(" + a + ", " + b() + "))"; return true;
      // With a boolean selector mix picks rather than blends, per component: a at or above zero
      // takes b, otherwise c. A NaN in the value not picked does not reach the result.
      case IrOp::kCmp: e = "mix(" + c() + ", " + b() + ", greaterThanEqual(" + a + ", vec4(0.0)))"; return true;
      case IrOp::kSin: e = "sin(" + a + ")"; return true;
      case IrOp::kCos: e = "cos(" + a + ")"; return true;
      // Derivatives exist only in the fragment stage, so a vertex shader gets zero.
      case IrOp::kDsx: e = out_.vertex ? "vec4(0.0)" : "dFdx(" + a + ")"; return true;
      case IrOp::kDsy: e = out_.vertex ? "vec4(0.0)" : "dFdy(" + a + ")"; return true;
      case IrOp::kTex: e = Texture(inst); return true;
      case IrOp::kLoadUniform: {
        const auto at = first_register_.find(inst.uniform);
        if (at == first_register_.end()) {
          e = "vec4(0.0)";
          return true;
        }
        // The index is rounded to the nearest integer, and one outside 0 to count - 1 reads as
        // zero. With first register 4, offset 1 and stride 3, index 2 reads register 5 + 2 * 3 =
        // 11. The clamp also holds the subscript within the declared array.
        const std::string i = "int(round((" + a + ").x))";
        e = "((" + i + " >= 0 && " + i + " < " + std::to_string(inst.count) + ") ? " + constants_ + "[clamp(" +
            std::to_string(at->second + inst.offset) + " + " + i + " * " + std::to_string(inst.stride) + ", 0, " +
            std::to_string(std::max(out_.registers - 1, 0)) + ")] : vec4(0.0))";
        return true;
      }
      default:
        error_ = std::string("the GLSL writer has no form for ") + IrOpName(inst.op);
        return false;
    }
  }

  bool Instruction(const IrInst& inst) {
    switch (inst.op) {
      case IrOp::kLoop: {
        // Counted by a uniform: the integer register that holds its value
        // plus the bias, within 0 to 255, as rep counts.
        std::string rounds = std::to_string(inst.index);
        if (inst.src[0].kind != OperandKind::kNone) {
          const IntegerBinding* binding = nullptr;
          // Uniform, offset, component and bias must all match, because the register holds the
          // count with the bias already added; the same parameter with another bias needs a
          // different register.
          for (const IntegerBinding& b : shader_.integers)
            if (b.uniform == inst.src[0].index && b.offset == inst.src[0].offset &&
                b.component == inst.src[0].swizzle[0] && b.bias == inst.count)
              binding = &b;
          if (!binding) {
            error_ = "the GLSL writer found no integer register for a loop's count";
            return false;
          }
          rounds = std::string(out_.vertex ? "vi" : "pi") + "[" + std::to_string(binding->register_index) + "].x";
        }
        // Nested loops need counters with different names, so the depth is part of the name. Loops
        // that follow each other reuse it, as each counter is local to its own loop.
        const std::string round = "round" + std::to_string(depth_);
        body_ += "  for (int " + round + " = 0; " + round + " < " + rounds + "; ++" + round + ") {\n";
        ++depth_;
        return true;
      }
      case IrOp::kEndLoop:
        if (depth_ > 0) --depth_;
        body_ += "  }\n";
        return true;
      case IrOp::kBreakIf:
        // Only x is tested, and the break leaves just the innermost loop.
        body_ += "  if ((" + Operand4(inst.src[0]) + ").x != 0.0) break;\n";
        return true;
      case IrOp::kKill: {
        // The index tells how many components are tested, held within 1 to 4. With 2, the pixel is
        // discarded if x or y is below zero; exactly zero keeps it.
        const int n = std::clamp(inst.index, 1, 4);
        const std::string a = Operand4(inst.src[0]);
        body_ += "  if (";
        for (int c = 0; c < n; ++c) body_ += (c ? " || (" : "(") + a + ")." + kXyzw[c] + " < 0.0";
        body_ += ") discard;\n";
        return true;
      }
      case IrOp::kOutput: return Output(inst);
      case IrOp::kNoise:
        error_ = "noise runs only in texture shaders";
        return false;
      default: break;
    }
    // An instruction with no destination produces no text, and this comes before Expression, so it
    // can't fail there either.
    if (inst.dst < 0) return true;
    std::string e;
    if (!Expression(inst, e)) return false;
    if (inst.saturate) e = "clamp(" + e + ", 0.0, 1.0)";
    std::string mask;
    for (int c = 0; c < 4; ++c)
      if (inst.mask & (1 << c)) mask += kXyzw[c];
    if (mask.empty()) return true;
    const std::string dst = "t" + std::to_string(inst.dst);
    // A partial write selects the same components on both sides, as in "t0.xz = (e).xz", and
    // leaves the others as they were. An empty mask has already returned, since GLSL has no empty
    // swizzle.
    if (mask == "xyzw") body_ += "  " + dst + " = " + e + ";\n";
    else body_ += "  " + dst + "." + mask + " = (" + e + ")." + mask + ";\n";
    return true;
  }

  // An output whose index or semantic has no target is dropped without an error. In a pixel shader
  // that includes every colour but the first.
  bool Output(const IrInst& inst) {
    if (inst.index < 0 || inst.index >= static_cast<int>(ir_.outputs.size())) return true;
    const IrSemantic& o = ir_.outputs[inst.index];
    const std::string a = Operand4(inst.src[0]);
    std::string target;
    if (out_.vertex) {
      if (o.name == "POSITION" && o.index == 0) target = "gl_Position";
      else if (o.name == "COLOR" && o.index < 2) target = "v_c" + std::to_string(o.index);
      else if (o.name == "TEXCOORD" && o.index < 8) target = "v_t" + std::to_string(o.index);
      else if (o.name == "FOG") {
        // The caller learns from this flag, and from writes_depth below, that the body assigns the
        // variable.
        out_.writes_fog = true;
        body_ += "  v_fog = (" + a + ").x;\n";
        return true;
      }
    } else {
      if (o.name == "COLOR" && o.index == 0) target = "result";
      else if (o.name == "DEPTH") {
        out_.writes_depth = true;
        body_ += "  gl_FragDepth = clamp((" + a + ").x, 0.0, 1.0);\n";
        return true;
      }
    }
    if (!target.empty()) body_ += "  " + target + " = " + a + ";\n";
    return true;
  }

  const CompiledShader& shader_;
  const IrProgram& ir_;
  // Also read while writing: the stage, register count and sampler list in it steer the text.
  GlslShader out_;
  std::string constants_;
  std::string body_;
  std::string error_;
  std::map<int, int> first_register_;    // uniform slot -> its first register
  std::map<int, int> sampler_register_;  // the program's sampler -> its register
  // Number of loops now open; it names the next loop's counter.
  int depth_ = 0;
};

}  // namespace

GlslShader WriteGlsl(const CompiledShader& shader) {
  // Must come before the writer is made, since its constructor dereferences the program. The
  // result returned here keeps ok at its default of false.
  if (!shader.program || shader.program->stage == Stage::kTexture) {
    GlslShader none;
    none.error = "texture shaders stay with the interpreter";
    return none;
  }
  return GlslWriter(shader).Write();
}

}  // namespace hlsl
