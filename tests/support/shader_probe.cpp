/*
 * Builds the inputs, constants and texels that both sides of a shader comparison draw with, and
 * computes the interpreter's side of it. For pixel shaders, InterpretProbe takes an index that
 * ProbeShaders chose, sets the constants from ProbeValues, and runs the program over the target in
 * blocks of 2 x 2 pixels, with ProbeTextures answering its texture reads. For vertex shaders,
 * InterpretVertexProbe takes a pair from VertexProbes, runs one grid point at a time and projects
 * it to a pixel. The values are pure functions of their arguments, so the drawing side gets the
 * same numbers by calling the same functions.
 */
#include "tests/support/shader_probe.h"

#include <algorithm>
#include <cmath>

#include "hlsl/interp.h"

// Carries all eight texture coordinates and both colours whether or not the pixel shader reads
// them, so one source serves every pixel shader.
const char kProbeVertexShader[] = R"(
struct Probe
{
    float4 position : POSITION;
    float4 t0 : TEXCOORD0; float4 t1 : TEXCOORD1; float4 t2 : TEXCOORD2; float4 t3 : TEXCOORD3;
    float4 t4 : TEXCOORD4; float4 t5 : TEXCOORD5; float4 t6 : TEXCOORD6; float4 t7 : TEXCOORD7;
    float4 c0 : COLOR0; float4 c1 : COLOR1;
};
Probe Pass(Probe v) { return v; }
)";

// A pass whose shaders read values of parameters alone: the turn as the
// product of two matrices, and the colour from a tint, a brightness and an
// angle (what the effect's preshaders compute when the pass is applied).
const char kPreshadedEffect[] = R"(
float4x4 turn;
float4x4 place;
float4 tint = float4(1, 1, 1, 1);
float brightness = 1;
float angle = 0;
texture texture0;
sampler2D picture = sampler_state { Texture = <texture0>; MinFilter = Point; MagFilter = Point; };
struct Placed { float4 p : POSITION; float2 uv : TEXCOORD0; };
Placed Place(float3 p : POSITION, float2 uv : TEXCOORD0)
{
    Placed v;
    v.p = mul(float4(p, 1), mul(turn, place));
    v.uv = uv;
    return v;
}
float4 Lit(float2 uv : TEXCOORD0) : COLOR
{
    float4 colour = tint * brightness * (0.5 + 0.5 * cos(angle));
    return tex2D(picture, uv) * colour + float4(0, 0, 0.5 + 0.5 * sin(angle), 0);
}
technique T { pass P0 { VertexShader = compile vs_2_0 Place(); PixelShader = compile ps_2_0 Lit(); } }
)";

namespace {

// Finds the binding by the shader's sampler number; null when the shader has none for it, which
// Sample must check.
const hlsl::SamplerBinding* BindingOf(const hlsl::CompiledShader& shader, int sampler) {
  for (const hlsl::SamplerBinding& b : shader.samplers)
    if (b.sampler == sampler) return &b;
  return nullptr;
}

// The shift binds tighter than the mask, so this picks one byte and scales 0..255 to 0..1.
float Channel(uint32_t colour, int shift) { return static_cast<float>(colour >> shift & 0xFF) / 255.0f; }

// Bilinear filtering with wrap addressing on one level, texel centres at
// (i + 0.5) / size: the device's sampling of the probe textures.
class ProbeTextures : public hlsl::TextureSource {
 public:
  // Keeps a reference, so the shader must outlive this object.
  explicit ProbeTextures(const hlsl::CompiledShader& shader) : shader_(shader) {}
  // Uses the first two coordinates only; the form, the level value and the gradients are ignored
  // because there is a single level.
  hlsl::Float4 Sample(int sampler, hlsl::TexForm, const hlsl::Float4& coord, float, const hlsl::Float4&,
                      const hlsl::Float4&) override {
    const hlsl::SamplerBinding* binding = BindingOf(shader_, sampler);
    if (!binding) return {0, 0, 0, 1};
    const float n = static_cast<float>(kProbeTextureSize);
    // Moves to texel units in which whole numbers are texel centres. At u = 0, tu is -0.5, so fx
    // is -1 and wx is 0.5: an even blend of texels 31 and 0 across the wrapped edge.
    const float tu = coord[0] * n - 0.5f, tv = coord[1] * n - 0.5f;
    const float fx = std::floor(tu), fy = std::floor(tv);
    const float wx = tu - fx, wy = tv - fy;
    auto wrap = [](float i) {
      // The remainder is taken before the cast to keep large coordinates within int. fmod keeps
      // the sign of its operand, so -1 stays -1 and needs the size added to become 31.
      int k = static_cast<int>(std::fmod(i, static_cast<float>(kProbeTextureSize)));
      return k < 0 ? k + kProbeTextureSize : k;
    };
    const int x0 = wrap(fx), x1 = wrap(fx + 1), y0 = wrap(fy), y1 = wrap(fy + 1);
    hlsl::Float4 out{};
    // Red, green, blue, alpha: the order of a Float4's components, taken from a 0xAARRGGBB texel.
    const int shifts[4] = {16, 8, 0, 24};
    for (int c = 0; c < 4; ++c) {
      // The texel depends on the register the texture is bound to, not on the shader's own sampler
      // number.
      auto at = [&](int x, int y) { return Channel(ProbeTexel(binding->sampler_register, x, y), shifts[c]); };
      const float top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
      const float bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
      out[c] = top * (1 - wy) + bottom * wy;
    }
    return out;
  }

 private:
  const hlsl::CompiledShader& shader_;
};

uint32_t Byte(float v) {
  // Written as a negated comparison so that NaN gives 0 along with zero and the negatives; lround
  // would have no valid result for it.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint32_t>(std::lround(v * 255.0f));
}

}  // namespace

std::vector<int> ProbeShaders(const hlsl::EffectDescription& effect) {
  std::vector<int> shaders;
  for (std::size_t i = 0; i < effect.shaders.size(); ++i) {
    const hlsl::CompiledShader& s = effect.shaders[i];
    if (s.vertex || s.tokens.empty()) continue;
    // Stays true for a shader without samplers, which can therefore be drawn too.
    bool flat = true;
    for (const hlsl::SamplerBinding& b : s.samplers) flat = flat && b.dim == hlsl::ObjectDim::k2D;
    if (flat) shaders.push_back(static_cast<int>(i));
  }
  return shaders;
}

hlsl::ParameterValues ProbeValues(const hlsl::EffectDescription& effect) {
  hlsl::ParameterValues values = hlsl::DefaultValues(effect);
  for (std::size_t p = 0; p < effect.parameters.size(); ++p) {
    const hlsl::EffectParameter& parameter = effect.parameters[p];
    std::vector<float>& v = values.values[p];
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Steps by fractions of the golden ratio, which spreads neighbouring parameters and elements
      // over 0..1. For p = 1, i = 0 the sum is 1.236, step is 0.236 and the value 0.302; floats
      // stay between 0.125 and 0.875.
      const float step = std::fmod(0.618034f * static_cast<float>(p + 1) + 0.381966f * static_cast<float>(i), 1.0f);
      switch (parameter.base) {
        case hlsl::BaseType::kBool: v[i] = (p + i) % 2 ? 1.0f : 0.0f; break;
        // Integers cycle through 1, 2 and 3, so none is 0.
        case hlsl::BaseType::kInt: case hlsl::BaseType::kUint: v[i] = static_cast<float>(1 + (p + i) % 3); break;
        default: v[i] = 0.125f + 0.75f * step; break;
      }
    }
  }
  return values;
}

uint32_t ProbeTexel(int sampler, int x, int y) {
  // A step of 8 per texel reaches 248 at texel 31, so neither gradient wraps inside the texture.
  const uint32_t r = static_cast<uint32_t>(x * 8) & 0xFF, g = static_cast<uint32_t>(y * 8) & 0xFF;
  // Register 0 gives 64 and register 3 gives 208; from register 4 on the mask wraps, and 256
  // becomes 0.
  const uint32_t b = static_cast<uint32_t>(64 + 48 * sampler) & 0xFF;
  const uint32_t a = static_cast<uint32_t>(255 - 4 * (x + y)) & 0xFF;
  return a << 24 | r << 16 | g << 8 | b;
}

hlsl::Float4 ProbeInput(const std::string& semantic, int index, float u, float v) {
  // The index moves only the third component, by 0.03 each: at u = 1, index 7 gives 0.96, still
  // below the clamp at 1.
  if (semantic == "TEXCOORD") return {u, v, 0.25f + 0.5f * u + 0.03f * static_cast<float>(index), 1.0f - 0.5f * v};
  if (semantic == "COLOR") return index == 0 ? hlsl::Float4{u, v, 1 - u, 1} : hlsl::Float4{1 - v, u, v, 0.5f};
  return {0, 0, 0, 0};
}

// The index must name a shader that has a program; it is dereferenced unchecked.
std::vector<uint32_t> InterpretProbe(const hlsl::EffectDescription& effect, int index, std::string& error) {
  const hlsl::CompiledShader& shader = effect.shaders[index];
  const hlsl::IrProgram& ir = *shader.program;
  const hlsl::UniformValues uniforms = hlsl::InterpreterUniforms(shader, ProbeValues(effect));
  int colour = -1;
  for (std::size_t o = 0; o < ir.outputs.size(); ++o)
    if (ir.outputs[o].name == "COLOR" && ir.outputs[o].index == 0) colour = static_cast<int>(o);
  if (colour < 0) {
    error = "no COLOR0";
    return {};
  }
  ProbeTextures textures(shader);
  // Starts as the clear colour, which a killed pixel then keeps.
  std::vector<uint32_t> picture(static_cast<std::size_t>(kProbeWidth) * kProbeHeight, kProbeClear);
  std::vector<hlsl::Float4> inputs(ir.inputs.size() * 4);
  // Pixels run in 2 x 2 blocks, the grouping in which a GPU takes screen derivatives. Both target
  // sizes are even, so no block crosses an edge.
  for (int qy = 0; qy < kProbeHeight; qy += 2)
    for (int qx = 0; qx < kProbeWidth; qx += 2) {
      for (int lane = 0; lane < 4; ++lane) {
        // Bit 0 of the lane is the column and bit 1 the row: lane 3 is the pixel at (qx + 1, qy +
        // 1).
        const int x = qx + (lane & 1), y = qy + (lane >> 1);
        // Inputs are taken at the pixel's centre: column 0 has u = 0.5 / 320.
        const float u = (static_cast<float>(x) + 0.5f) / kProbeWidth, v = (static_cast<float>(y) + 0.5f) / kProbeHeight;
        for (std::size_t i = 0; i < ir.inputs.size(); ++i) {
          const hlsl::IrSemantic& s = ir.inputs[i];
          hlsl::Float4 in = ProbeInput(s.name, s.index, u, v);
          // VPOS is the whole pixel position, without the half that u and v include.
          if (s.name == "VPOS") in = {static_cast<float>(x), static_cast<float>(y), 0, 0};
          // A positive VFACE means a front face.
          if (s.name == "VFACE") in = {1, 1, 1, 1};
          // Inputs are grouped by semantic, then lane; the outputs are read back in the same
          // layout below.
          inputs[i * 4 + lane] = in;
        }
      }
      const hlsl::ShaderRunResult run = hlsl::RunShader(ir, uniforms, inputs, 4, &textures);
      if (!run.error.empty()) {
        error = run.error;
        // One failed block discards the whole picture.
        return {};
      }
      for (int lane = 0; lane < 4; ++lane) {
        if (run.killed[lane]) continue;
        const hlsl::Float4& c = run.outputs[colour * 4 + lane];
        picture[static_cast<std::size_t>(qy + (lane >> 1)) * kProbeWidth + qx + (lane & 1)] =
            Byte(c[3]) << 24 | Byte(c[0]) << 16 | Byte(c[1]) << 8 | Byte(c[2]);
      }
    }
  return picture;
}

PreshadedParameters PreshadedFrame(int frame) {
  PreshadedParameters p{};
  const bool turned = frame >= 3;
  // turned: diag(2, 2, 1, 1) x diag(-0.5, -0.5, 1, 1) = diag(-1, -1, 1, 1)
  const float turn[4] = {turned ? 2.0f : 1.0f, turned ? 2.0f : 1.0f, 1, 1};
  // In a turned frame neither matrix alone is the half turn, so the picture is right only if both
  // new values reach the product.
  const float place[4] = {turned ? -0.5f : 1.0f, turned ? -0.5f : 1.0f, 1, 1};
  for (int i = 0; i < 4; ++i) {
    // In a 4 x 4 matrix the diagonal lies at 0, 5, 10 and 15; the other elements stay 0 from the
    // initialiser.
    p.turn[i * 5] = turn[i];
    p.place[i * 5] = place[i];
  }
  const float tint[4] = {1.0f, turned ? 0.5f : 1.0f, 0.75f, 1.0f};
  for (int i = 0; i < 4; ++i) p.tint[i] = tint[i];
  p.brightness = turned ? 1.0f : 0.5f;
  p.angle = turned ? 1.0f : 0.0f;
  return p;
}

std::vector<VertexProbe> VertexProbes(const hlsl::EffectDescription& effect) {
  std::vector<VertexProbe> probes;
  for (std::size_t i = 0; i < effect.shaders.size(); ++i) {
    const hlsl::CompiledShader& s = effect.shaders[i];
    if (!s.vertex || s.tokens.empty() || !s.program) continue;
    for (std::size_t o = 0; o < s.program->outputs.size(); ++o) {
      const hlsl::IrSemantic& out = s.program->outputs[o];
      // Limited to the semantics a pixel shader can take as input here; POSITION is left out.
      if ((out.name == "COLOR" && out.index < 2) || (out.name == "TEXCOORD" && out.index < 8))
        probes.push_back({static_cast<int>(i), static_cast<int>(o)});
    }
  }
  return probes;
}

hlsl::ParameterValues VertexProbeValues(const hlsl::EffectDescription& effect) {
  hlsl::ParameterValues values = ProbeValues(effect);
  for (std::size_t p = 0; p < effect.parameters.size(); ++p) {
    const hlsl::EffectParameter& parameter = effect.parameters[p];
    if (parameter.parameter_class != hlsl::ParameterClass::kMatrixRows &&
        parameter.parameter_class != hlsl::ParameterClass::kMatrixColumns)
      continue;
    std::vector<float>& v = values.values[p];
    for (std::size_t i = 0; i < v.size(); ++i) {
      // The remainder restarts the pattern for each element of a matrix array: in a 4 x 4 array, i
      // = 21 is at = 5, row 1 and column 1, so it gets 1.
      const std::size_t at = i % static_cast<std::size_t>(parameter.rows * parameter.cols);
      v[i] = at / parameter.cols == at % parameter.cols ? 1.0f : 0.0f;
    }
  }
  return values;
}

namespace {

void PointPixel(int point, int& x, int& y) {
  // Point 41 is column 1 of row 1, at pixel (12, 12).
  x = 4 + 8 * (point % kVertexProbeColumns);
  y = 4 + 8 * (point / kVertexProbeColumns);
}

}  // namespace

hlsl::Float4 VertexProbeInput(const std::string& semantic, int index, int point) {
  int x, y;
  PointPixel(point, x, y);
  const float k = static_cast<float>(point);
  if (semantic == "POSITION")
    return {2.0f * static_cast<float>(x) / kProbeWidth - 1, 1 - 2.0f * static_cast<float>(y) / kProbeHeight, 0.5f, 1};
  if (semantic == "NORMAL") {
    // The third component is at least 0.2, so the length is never 0.
    const float n[3] = {std::sin(k * 0.7f), std::cos(k * 1.3f), 0.6f + 0.4f * std::sin(k * 0.3f)};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {n[0] / length, n[1] / length, n[2] / length, 0};
  }
  return ProbeInput(semantic, index, static_cast<float>(x) / kProbeWidth, static_cast<float>(y) / kProbeHeight);
}

std::string VertexProbePixelShader(const hlsl::IrSemantic& output) {
  return "float4 Show(float4 v : " + output.name + std::to_string(output.index) + ") : COLOR { return saturate(v); }\n";
}

std::vector<ProbePoint> InterpretVertexProbe(const hlsl::EffectDescription& effect, const VertexProbe& probe, int& components,
                                             std::string& error, VertexProbeInputs input) {
  const hlsl::CompiledShader& shader = effect.shaders[probe.shader];
  const hlsl::IrProgram& ir = *shader.program;
  const hlsl::UniformValues uniforms = hlsl::InterpreterUniforms(shader, VertexProbeValues(effect));
  // The target's three colour channels are compared, so a fourth component is never shown.
  components = std::min(3, ir.outputs[probe.output].width);
  int position = -1;
  for (std::size_t o = 0; o < ir.outputs.size(); ++o)
    if (ir.outputs[o].name == "POSITION" && ir.outputs[o].index == 0) position = static_cast<int>(o);
  std::vector<ProbePoint> points;
  std::vector<int> hits(static_cast<std::size_t>(kProbeWidth) * kProbeHeight, 0);
  // Without a POSITION0 output no point runs, and the result is empty with no error set.
  for (int k = 0; k < kVertexProbeColumns * kVertexProbeRows && position >= 0; ++k) {
    std::vector<hlsl::Float4> inputs;
    for (const hlsl::IrSemantic& s : ir.inputs) inputs.push_back(input(s.name, s.index, k));
    const hlsl::ShaderRunResult run = hlsl::RunShader(ir, uniforms, inputs, 1);
    if (!run.error.empty()) {
      error = run.error;
      return {};
    }
    const hlsl::Float4& p = run.outputs[position];
    // Keeps Direct3D's clip range, 0 <= z <= w with w above 0; the negated form also drops NaN.
    if (!(p[3] > 0) || !(p[2] >= 0 && p[2] <= p[3])) continue;
    // Undoes VertexProbeInput's mapping: a clip x of -0.975 with w = 1 returns to pixel 4. Y is
    // flipped because clip space points up.
    const float sx = (p[0] / p[3] + 1) * kProbeWidth / 2, sy = (1 - p[1] / p[3]) * kProbeHeight / 2;
    // The margin of one pixel keeps the rounded position inside the target, and so the index into
    // hits valid.
    if (!(sx >= 1 && sx < kProbeWidth - 1 && sy >= 1 && sy < kProbeHeight - 1)) continue;
    const int x = static_cast<int>(std::lround(sx)), y = static_cast<int>(std::lround(sy));
    // Away from pixel edges only, where rounding decides nothing.
    if (std::fabs(sx - static_cast<float>(x)) > 0.25f || std::fabs(sy - static_cast<float>(y)) > 0.25f) continue;
    const hlsl::Float4& v = run.outputs[probe.output];
    points.push_back({x, y, Byte(v[0]) << 16 | Byte(v[1]) << 8 | Byte(v[2])});
    ++hits[static_cast<std::size_t>(y) * kProbeWidth + x];
  }
  // Where several points share a pixel, its colour would depend on drawing order, so all of them
  // are dropped.
  std::vector<ProbePoint> alone;
  for (const ProbePoint& p : points)
    if (hits[static_cast<std::size_t>(p.y) * kProbeWidth + p.x] == 1) alone.push_back(p);
  return alone;
}
