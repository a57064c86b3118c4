// The effect compiler's entry points: an effect file to its description
// (techniques, passes, parameters and compiled shaders), one shader
// function to its code, and a texture shader to something the interpreter
// evaluates at texel centres.
//
//   EffectCompileResult r = CompileEffect(source);
//   if (!r.log.ok) ShowBox("Error CreateEffect!", r.log.error_lines);
//
// The pipeline: Tokenize, Preprocess, ParseProgram, AnalyzeProgram, then
// per shader LowerShader, OptimizeProgram and GenerateCode.
#pragma once

#include <string>
#include <vector>

#include "hlsl/diagnostics.h"
#include "hlsl/effect.h"

namespace hlsl {

struct CompileLog {
  bool ok = false;
  std::vector<Diagnostic> diagnostics;
  std::string error_lines;  // "line:column: message" per error
  std::string listing;      // "file:line:column: error: message", the line and a caret
};

struct EffectCompileResult {
  CompileLog log;
  EffectDescription effect;
};

// What the compiler does beyond the plain translation; all of it unless
// asked otherwise (tests compare the two).
struct CompileOptions {
  bool dense = true;  // parallel scalar work made four-wide, and in effects preshaders (hlsl/preshader.h)
};

EffectCompileResult CompileEffect(const std::string& source, const std::string& file_name = "effect.fx",
                                  const CompileOptions& options = {});

// One function compiled alone; `effect` holds the file's parameters and
// the one shader.
struct ShaderCompileResult {
  CompileLog log;
  EffectDescription effect;
};

// (A shader compiled alone keeps what it computes from its parameters: it
// has no effect to run a preshader.)
ShaderCompileResult CompileShader(const std::string& source, const std::string& entry, const std::string& profile,
                                  const std::string& file_name = "shader.fx", const CompileOptions& options = {});

struct TextureShader {
  std::shared_ptr<const IrProgram> program;
  UniformValues uniforms;    // from the parameters' defaults
  int position_input = -1;   // POSITION: the texel centre (u, v, w)
  int size_input = -1;       // PSIZE: the texel size
  int color_output = -1;
};

struct TextureShaderResult {
  CompileLog log;
  TextureShader shader;
};

TextureShaderResult CompileTextureShader(const std::string& source, const std::string& entry = "Testout",
                                         const std::string& profile = "tx_1_0",
                                         const std::string& file_name = "texture.fx");

// The colour at texture coordinate (u, v, w) of a texture whose texels
// have the size `texel_size`.
Float4 EvaluateTextureShader(const TextureShader& shader, float u, float v, float w, const Float4& texel_size);
// Every texel of a width x height x depth level, at the texel centres, row
// by row (and slice by slice). A level whose texels together run more than
// kMaxFillSteps instructions is cut there (seconds of work at most): the
// texels after the cut are (0, 0, 0, 0).
constexpr long kMaxFillSteps = 1L << 26;
std::vector<Float4> FillTextureLevel(const TextureShader& shader, int width, int height, int depth = 1);

}  // namespace hlsl
