// Figures of the effect compiler, printed, not checked: compile time per
// corpus effect, and the interpreter's pixels per second on the corpus
// pixel shaders and on the noise texture shader.
#include <chrono>
#include <cstdio>

#include "support.h"

using namespace hlsl;
using Clock = std::chrono::steady_clock;

// A steady clock, so a change of the system time during a run does not disturb the figures.
static double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int main() {
  const char* files[] = {"phong.fx", "blur.fx", "raster.fx", "layer.fx", "object3d.fx", "shadow.fx", "sm3.fx",
                         "lowercase_null.fx", "fixed_function.fx", "shader_arrays.fx", "sampler_blocks.fx",
                         "dense_lighting.fx", "dense_blur.fx", "dense_trig.fx", "dense_preshader.fx"};
  std::printf("%-18s %10s %8s\n", "effect", "ms/compile", "shaders");
  for (const char* file : files) {
    // Read before the clock starts, so the figure leaves out file access.
    const std::string text = ReadTestFile(std::string("corpus/") + file);
    const int rounds = 20;
    std::size_t shaders = 0;
    const auto start = Clock::now();
    // Each round compiles from the text afresh, and the count kept is the last round's.
    for (int i = 0; i < rounds; ++i) shaders = CompileEffect(text, file).effect.shaders.size();
    // The average of the rounds: 0.5 s for 20 of them prints as 25 ms.
    std::printf("%-18s %10.3f %8zu\n", file, Seconds(start) * 1000 / rounds, shaders);
  }
  const struct {
    const char* file;
    const char* entry;
  } pixel_shaders[] = {{"raster.fx", "RecolorPS"}, {"layer.fx", "RipplePS"}, {"blur.fx", "BlurHorizontalPS"}, {"shadow.fx", "PixScene"}};
  std::printf("\n%-26s %14s\n", "pixel shader", "pixels/second");
  for (const auto& p : pixel_shaders) {
    const ShaderCompileResult r = CompileShader(ReadTestFile(std::string("corpus/") + p.file), p.entry, "ps_2_0");
    // A shader that does not compile gets no row, and the run goes on.
    if (!r.log.ok) continue;
    const CompiledShader& shader = r.effect.shaders[0];
    // Uniforms are worked out once, outside the timed loop, so only RunShader is measured.
    const UniformValues uniforms = InterpreterUniforms(shader, DefaultValues(r.effect));
    // Four values for each input, one per pixel of a quad, all the same, so the order in which
    // inputs and pixels are laid out does not matter here.
    std::vector<Float4> inputs(shader.program->inputs.size() * 4, Float4{0.3f, 0.6f, 0.5f, 1});
    const int quads = 20000;
    const auto start = Clock::now();
    for (int i = 0; i < quads; ++i) RunShader(*shader.program, uniforms, inputs, 4);
    // Each run shades four pixels: 20000 quads are 80000 pixels, and 0.5 s would print 160000.
    std::printf("%-26s %14.0f\n", (std::string(p.file) + " " + p.entry).c_str(), quads * 4 / Seconds(start));
  }
  const TextureShaderResult noise = CompileTextureShader(ReadTestFile("corpus/noise_texture.fx"));
  // Started after the compile, so the time is that of filling the level alone, 256 * 256 = 65536
  // texels.
  const auto start = Clock::now();
  const std::vector<Float4> texels = FillTextureLevel(noise.shader, 256, 256);
  std::printf("\nnoise_texture.fx FillTextureLevel 256 x 256: %.1f ms (%zu texels)\n", Seconds(start) * 1000, texels.size());
  return 0;
}
