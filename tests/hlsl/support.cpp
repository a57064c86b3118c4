#include "support.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "hlsl/lower.h"

using namespace hlsl;

std::string ReadTestFile(const std::string& relative_path) {
  std::ifstream in(std::string(HLSL_TEST_DIR) + "/" + relative_path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

PixelRun RunPixel(const std::string& source, const std::string& entry, const std::string& profile,
                  const std::map<std::string, Float4>& inputs, const std::map<std::string, std::vector<float>>& parameters,
                  TextureSource* textures, const std::map<int, Float4>& registers) {
  PixelRun run;
  const ShaderCompileResult r = CompileShader(source, entry, profile, "test.fx");
  if (!r.log.ok || r.effect.shaders.empty()) {
    run.errors = r.log.listing;
    return run;
  }
  run.compiled = true;
  const CompiledShader& shader = r.effect.shaders[0];
  ParameterValues values = DefaultValues(r.effect);
  for (const auto& [name, v] : parameters) SetParameter(r.effect, values, name, v.data(), static_cast<int>(v.size()));
  const IrProgram& ir = *shader.program;
  std::vector<Float4> in;
  for (const IrSemantic& s : ir.inputs) {
    auto found = inputs.find(s.name + std::to_string(s.index));
    in.push_back(found != inputs.end() ? found->second : Float4{0, 0, 0, 0});
  }
  UniformValues uniforms = InterpreterUniforms(shader, values);
  if (!registers.empty()) {
    for (const ConstantBinding& b : shader.constants)
      for (int r = 0; r < b.register_count; ++r) {
        auto found = registers.find(b.first_register + r);
        uniforms[b.uniform].resize(std::max<std::size_t>(uniforms[b.uniform].size(), r + 1));
        uniforms[b.uniform][r] = found != registers.end() ? found->second : Float4{0, 0, 0, 0};
      }
  }
  const ShaderRunResult result = RunShader(ir, uniforms, in, 1, textures);
  for (std::size_t i = 0; i < ir.outputs.size(); ++i) run.outputs[ir.outputs[i].name + std::to_string(ir.outputs[i].index)] = result.outputs[i];
  for (std::size_t i = 0; i < ir.outputs.size(); ++i)
    if ((ir.outputs[i].name == "COLOR" && ir.outputs[i].index == 0) || (ir.outputs[i].name == "POSITION" && ir.outputs.size() == 1))
      run.color = result.outputs[i];
  run.killed = result.killed[0];
  return run;
}
