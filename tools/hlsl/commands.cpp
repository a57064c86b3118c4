/*
 * Prints what the HLSL compiler makes of a source file, and evaluates one pixel or texture shader
 * on the interpreter to give a colour or a PNG. Compiling without an entry function lists a whole
 * effect; with one it prints a single shader. Evaluation lays values on top of each other in a
 * fixed order: the effect's defaults, then parameters set by name, then single constant registers,
 * and last the pictures for the samplers. The shader then runs over quads of four pixels that
 * share those uniforms and pictures. Exit status 2 stands for bad options, 1 for work that failed.
 */
#include "tools/hlsl/commands.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>

#include "engine/picture_decoding.h"
#include "hlsl/compiler.h"
#include "hlsl/lower.h"
#include "hlsl/profiles.h"
#include "tools/pack/file_io.h"

using namespace hlsl;

namespace {

// The limits are 1 MiB of source and 64 MiB of picture file; ReadBoundedFile gets them as its
// bound. The side limit also bounds the output buffer: 8192 x 8192 pixels of 4 bytes are 256 MiB.
constexpr uint64_t kSourceRoom = 1u << 20;    // an effect's text
constexpr uint64_t kPictureRoom = 64u << 20;  // a --texture picture's file
constexpr int kLargestSide = 8192;            // of --size and of a --texture picture

bool ReadFile(const std::string& path, std::string& text, std::ostream& err) {
  const BoundedRead read = ReadBoundedFile(path, kSourceRoom);
  if (!read.ok()) {
    err << "marquee-hlsl: " << read.error << "\n";
    return false;
  }
  text.assign(read.bytes.begin(), read.bytes.end());
  return true;
}

// Six significant digits, with trailing zeros dropped: 0.1f prints as 0.1 and a third as 0.333333.
std::string Number(float f) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.6g", f);
  return buffer;
}

std::string Numbers(const std::vector<float>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Number(v[i]);
  return s;
}

// Where the parameter lives in each shader that reads it ("vs:c0-c3 ps:s1").
std::string Registers(const EffectDescription& effect, int parameter) {
  // Places stay in the order they are first met. The search before each push drops repeats, since
  // several shaders of an effect may read a parameter from the same register.
  std::vector<std::string> places;
  auto add = [&](const std::string& place) {
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  for (const CompiledShader& shader : effect.shaders) {
    const std::string stage = shader.vertex ? "vs:" : "ps:";
    // The range is written with its last register included: first register 4 and a count of 4 give
    // "c4-c7", a count of 1 gives just "c4".
    for (const ConstantBinding& b : shader.constants)
      if (b.parameter == parameter)
        add(stage + "c" + std::to_string(b.first_register) +
            (b.register_count > 1 ? "-c" + std::to_string(b.first_register + b.register_count - 1) : ""));
    for (const SamplerBinding& b : shader.samplers)
      if (b.parameter == parameter) add(stage + "s" + std::to_string(b.sampler_register));
    for (const IntegerBinding& b : shader.integers)
      if (b.parameter == parameter) add(stage + "i" + std::to_string(b.register_index));
    // A preshader input is listed by the word alone, without a number, so many such inputs of one
    // stage collapse into a single entry.
    for (const ConstantBinding& b : shader.preshader_inputs)
      if (b.parameter == parameter) add(stage + "preshader");
  }
  std::string s;
  for (const std::string& place : places) s += (s.empty() ? "" : " ") + place;
  // A dash marks a parameter that none of the shaders reads, which keeps the column filled.
  return s.empty() ? "-" : s;
}

// The float, integer and boolean constant groups share one name per stage. The return after the
// switch serves a value outside the listed groups.
const char* GroupName(StateGroup group) {
  switch (group) {
    case StateGroup::kRender: return "render state";
    case StateGroup::kSampler: return "sampler state";
    case StateGroup::kTextureStage: return "texture stage state";
    case StateGroup::kLight: return "light member";
    case StateGroup::kLightEnable: return "light enable";
    case StateGroup::kMaterial: return "material member";
    case StateGroup::kTransform: return "transform";
    case StateGroup::kVertexConstantF: case StateGroup::kVertexConstantI: case StateGroup::kVertexConstantB:
      return "vertex shader constant";
    case StateGroup::kPixelConstantF: case StateGroup::kPixelConstantI: case StateGroup::kPixelConstantB:
      return "pixel shader constant";
    case StateGroup::kFvf: return "vertex format";
    case StateGroup::kNPatchMode: return "N-patch mode";
  }
  return "state";
}

void PrintState(const EffectDescription& effect, const StateValue& s, std::ostream& out) {
  out << "    " << s.name;
  // The index is left out for the groups where it would tell the reader nothing; the others print
  // it, as in "[0]".
  if (s.group != StateGroup::kRender && s.group != StateGroup::kMaterial && s.group != StateGroup::kFvf &&
      s.group != StateGroup::kNPatchMode)
    out << "[" << s.index << "]";
  out << " = ";
  // The order of the tests matters: a state tied to a parameter prints that parameter's name even
  // if it also carries numbers, and the plain value is printed only when there is neither a
  // parameter nor a list.
  if (s.parameter >= 0) out << effect.parameters[s.parameter].name;
  else if (s.count > 0 || !s.numbers.empty()) out << "{" << Numbers(s.numbers) << "}";
  else out << s.value;
  out << "  (" << GroupName(s.group) << " " << s.state << ")\n";
}

// A negative shader number means the pass assigns NULL to the stage; the check must come before
// the number is used as an index. The prefix carries the left side of the assignment.
void PrintShader(const EffectDescription& effect, int shader, const std::string& prefix, std::ostream& out) {
  if (shader < 0) {
    out << "    " << prefix << "NULL\n";
    return;
  }
  const CompiledShader& c = effect.shaders[shader];
  out << "    " << prefix << "compile " << c.profile << " " << c.entry << "  (" << c.instruction_slots << " slots, " << c.temps
      << " temps";
  // One entry of the preshader's code per output is left out of the count: 7 entries with 2
  // outputs print as 5 instructions.
  if (c.preshader) out << "; preshader of " << c.preshader->code.size() - c.preshader->outputs.size() << " instructions";
  out << ")\n";
  if (c.preshader) {
    out << "      // preshader (its output k fills the register shown)\n";
    // The text is split into lines so that each gets the indent and the comment mark, which sets
    // it apart from the shader's own assembly below.
    std::istringstream ir(PrintIr(*c.preshader));
    std::string line;
    while (std::getline(ir, line)) out << "      //   " << line << "\n";
    // Constants with a derived number of 0 or more are filled from that preshader output; a
    // negative one marks a constant that is not.
    for (const ConstantBinding& b : c.constants)
      if (b.derived >= 0) out << "      //   output " << b.derived << ": c" << b.first_register << "\n";
  }
  std::istringstream lines(c.assembly);
  std::string line;
  while (std::getline(lines, line)) out << "      " << line << "\n";
}

// Parameters come first, then each technique with its passes. Cross references are held as indices
// into effect.parameters, with a negative index for none, so each is tested before its name is
// looked up.
void PrintEffect(const std::string& file, const EffectDescription& effect, std::ostream& out) {
  out << "effect " << file << "\n\nparameters:\n";
  for (std::size_t i = 0; i < effect.parameters.size(); ++i) {
    const EffectParameter& p = effect.parameters[i];
    out << "  " << p.type_name << (p.elements ? "[" + std::to_string(p.elements) + "]" : "") << " " << p.name;
    if (!p.semantic.empty()) out << " : " << p.semantic;
    out << "  register " << Registers(effect, static_cast<int>(i));
    if (!p.default_values.empty()) out << "  default " << Numbers(p.default_values);
    if (!p.default_text.empty()) out << "  default \"" << p.default_text << "\"";
    if (p.texture_parameter >= 0) out << "  texture " << effect.parameters[p.texture_parameter].name;
    // For an array of samplers each element may have its own texture; elements without one are
    // skipped, so the printed indices can have gaps.
    for (std::size_t e = 0; e < p.sampler_elements.size(); ++e)
      if (p.sampler_elements[e].texture_parameter >= 0)
        out << "  texture[" << e << "] " << effect.parameters[p.sampler_elements[e].texture_parameter].name;
    out << "\n";
  }
  for (const EffectTechnique& t : effect.techniques) {
    out << "\ntechnique " << t.name << "\n";
    for (const EffectPass& pass : t.passes) {
      out << "  pass " << pass.name << "\n";
      for (const StateValue& s : pass.render_states) PrintState(effect, s, out);
      for (const StateValue& s : pass.device_states) PrintState(effect, s, out);
      for (const StateValue& s : pass.textures)
        out << "    Texture[" << s.index << "] = " << (s.parameter >= 0 ? effect.parameters[s.parameter].name : "NULL") << "\n";
      for (const bool vertex : {true, false}) {
        const std::string stage = vertex ? "VertexShader" : "PixelShader";
        const ShaderArrayChoice& choice = vertex ? pass.vertex_choice : pass.pixel_choice;
        // Here a parameter picks the shader from an array, so all candidates are printed with
        // their element number in place of a single assignment.
        if (choice.parameter >= 0) {
          for (std::size_t i = 0; i < choice.shaders.size(); ++i)
            PrintShader(effect, choice.shaders[i],
                        stage + " (" + effect.parameters[choice.parameter].name + " " + std::to_string(i) + ") = ", out);
        } else if (vertex ? pass.sets_vertex_shader : pass.sets_pixel_shader) {
          PrintShader(effect, vertex ? pass.vertex_shader : pass.pixel_shader, stage + " = ", out);
        }
      }
    }
  }
}

// Parameters by name, constant registers by number.
bool ApplySets(const std::vector<std::string>& sets, const EffectDescription& effect, ParameterValues& values,
               std::vector<std::pair<int, Float4>>& registers, std::ostream& err) {
  // Stops at the first bad entry; entries before it have already been applied, so the caller must
  // drop the values on false. Register entries are only collected here, because the uniforms they
  // go into are built later from the parameter values.
  for (const std::string& set : sets) {
    const std::size_t eq = set.find('=');
    if (eq == std::string::npos || eq == 0) {
      err << "marquee-hlsl: --set takes NAME=VALUES, not '" << set << "'\n";
      return false;
    }
    const std::string name = set.substr(0, eq);
    std::vector<float> numbers;
    std::stringstream list(set.substr(eq + 1));
    std::string item;
    while (std::getline(list, item, ',')) {
      char* end = nullptr;
      const float v = std::strtof(item.c_str(), &end);
      // strtof leaves end at the start when it converts nothing, so an empty item fails too:
      // "1,,2" is refused at its second item.
      if (end == item.c_str()) {
        err << "marquee-hlsl: '" << item << "' is no number\n";
        return false;
      }
      numbers.push_back(v);
    }
    // A "c" followed by digits alone counts as a register: "c12" does, "c" and "color" don't. A
    // parameter that really has such a name takes precedence.
    const bool is_register = name.size() > 1 && name[0] == 'c' && name.find_first_not_of("0123456789", 1) == std::string::npos;
    if (is_register && FindParameter(effect, name) < 0) {
      Float4 r{0, 0, 0, 0};
      // Components not given stay 0 and those past the fourth are ignored: "c3=1,2" sets 1, 2, 0,
      // 0.
      for (std::size_t i = 0; i < numbers.size() && i < 4; ++i) r[i] = numbers[i];
      registers.push_back({std::atoi(name.c_str() + 1), r});
      continue;
    }
    if (!SetParameter(effect, values, name, numbers.data(), static_cast<int>(numbers.size()))) {
      err << "marquee-hlsl: the shader has no parameter '" << name << "'\n";
      return false;
    }
  }
  return true;
}

// Pictures for the samplers, read at level 0 with the sampler's address
// modes (D3DSAMP_ADDRESSU/V: wrap 1, mirror 2, clamp 3, border 4) and its
// magnification filter (point 1, linear 2).
class PictureTextures : public TextureSource {
 public:
  // Four floats for each texel, red first, row after row, so rgba must hold width * height * 4 of
  // them. The defaults, wrap and linear, hold for a sampler whose states say nothing else.
  struct Picture {
    int width = 0, height = 0;
    std::vector<float> rgba;
    int address_u = 1, address_v = 1;
    bool linear = true;
  };
  std::map<int, Picture> pictures;  // by the interpreter's sampler number

  // The form, the level and the derivatives play no part, as there is only one level. A sampler
  // without a picture reads as opaque black.
  Float4 Sample(int sampler, TexForm, const Float4& coord, float, const Float4&, const Float4&) override {
    auto found = pictures.find(sampler);
    if (found == pictures.end()) return {0, 0, 0, 1};
    const Picture& p = found->second;
    auto texel = [&](int x, int y) {
      x = Address(x, p.width, p.address_u);
      y = Address(y, p.height, p.address_v);
      const float* t = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
      return Float4{t[0], t[1], t[2], t[3]};
    };
    // Texel centres lie at half positions, hence the 0.5. With a width of 4, coordinate 0.5 gives
    // fx = 1.5, so the linear filter mixes texels 1 and 2 equally.
    const float fx = coord[0] * p.width - 0.5f, fy = coord[1] * p.height - 0.5f;
    // NaN and infinity have no texel, and converting them to int is undefined, so this test must
    // stay ahead of the casts below.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return {0, 0, 0, 1};
    // Adding the half back undoes the shift above: in the same example floor(2.0) picks texel 2.
    if (!p.linear) return texel(static_cast<int>(std::floor(fx + 0.5f)), static_cast<int>(std::floor(fy + 0.5f)));
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float ax = fx - x0, ay = fy - y0;
    // The four neighbours go through Address one by one, so at an edge a wrapping sampler mixes in
    // texels from the opposite side.
    const Float4 a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
    Float4 r;
    for (int k = 0; k < 4; ++k) r[k] = (a[k] * (1 - ax) + b[k] * ax) * (1 - ay) + (c[k] * (1 - ax) + d[k] * ax) * ay;
    return r;
  }

 private:
  static int Address(int i, int n, int mode) {
    // In C++ the remainder of a negative number is negative or zero; adding n and dividing again
    // brings it into 0 to n - 1. For n = 4, index -1 becomes 3.
    const long long m = ((static_cast<long long>(i) % n) + n) % n;
    if (mode == 2 || mode == 5) {
      // Mirroring repeats every 2n texels, the second half running backwards. For n = 4, index 4
      // gives 8 - 1 - 4 = 3 and index -1 has period 7, which gives 0. The arithmetic is 64-bit so
      // that the doubled size cannot overflow.
      const long long period = (((static_cast<long long>(i) % (2LL * n)) + 2LL * n) % (2LL * n));
      return static_cast<int>(period < n ? period : 2LL * n - 1 - period);
    }
    // Clamp and border both take the edge texel: for n = 4, index -1 gives 0 and index 9 gives 3.
    if (mode == 3 || mode == 4) return i < 0 ? 0 : i >= n ? n - 1 : i;
    return static_cast<int>(m);
  }
};

bool LoadPictures(const std::vector<std::string>& bindings, const EffectDescription& effect, const CompiledShader& shader,
                  PictureTextures& textures, std::ostream& err) {
  // Each binding is read, checked, decoded and then tied to the samplers that use it. A later
  // binding for the same sampler replaces the earlier picture.
  for (const std::string& binding : bindings) {
    const std::size_t eq = binding.find('=');
    if (eq == std::string::npos || eq == 0) {
      err << "marquee-hlsl: --texture takes NAME=FILE, not '" << binding << "'\n";
      return false;
    }
    const std::string name = binding.substr(0, eq), file = binding.substr(eq + 1);
    const BoundedRead read = ReadBoundedFile(file, kPictureRoom);
    if (!read.ok()) {
      err << "marquee-hlsl: --texture " << name << ": " << read.error << "\n";
      return false;
    }
    // Its size is read from its header first: a small file may hold a
    // picture too large to decode.
    int w = 0, h = 0;
    if (!PictureHeaderSize(read.bytes.data(), read.bytes.size(), &w, &h)) {
      err << "marquee-hlsl: cannot read the picture " << file << "\n";
      return false;
    }
    if (w > kLargestSide || h > kLargestSide) {
      err << "marquee-hlsl: --texture " << name << ": " << file << " is " << w << " x " << h
          << ", larger than the " << kLargestSide << " x " << kLargestSide << " a picture may be (as --size)\n";
      return false;
    }
    DecodedPicture decoded;
    if (!DecodePicture(read.bytes.data(), read.bytes.size(), &decoded)) {
      err << "marquee-hlsl: cannot read the picture " << file << "\n";
      return false;
    }
    PictureTextures::Picture picture;
    picture.width = w;
    picture.height = h;
    // The decoder gives one packed word per texel with alpha in the top byte. The shifts take red,
    // green, blue and then alpha: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
    picture.rgba.reserve(decoded.argb.size() * 4);
    for (uint32_t argb : decoded.argb)
      for (int shift : {16, 8, 0, 24}) picture.rgba.push_back(static_cast<float>(argb >> shift & 0xFF) / 255.0f);
    bool bound = false;
    for (const SamplerBinding& s : shader.samplers) {
      // The name may be that of the texture parameter or of the sampler itself. A texture read
      // through several samplers is bound to all of them, so the loop doesn't stop at the first
      // match.
      const bool by_texture = s.texture_parameter >= 0 && effect.parameters[s.texture_parameter].name == name;
      if (!by_texture && s.name != name) continue;
      // Each sampler gets its own copy, because address modes and filter are kept with the picture
      // and may differ between samplers of one texture.
      PictureTextures::Picture p = picture;
      // States 1 and 2 are D3DSAMP_ADDRESSU and D3DSAMP_ADDRESSV, 5 is D3DSAMP_MAGFILTER. Every
      // filter other than point counts as linear.
      for (const StateValue& state : s.states) {
        if (state.state == 1) p.address_u = static_cast<int>(state.value);
        if (state.state == 2) p.address_v = static_cast<int>(state.value);
        if (state.state == 5) p.linear = state.value != 1;
      }
      textures.pictures[s.sampler] = std::move(p);
      bound = true;
    }
    if (!bound) {
      err << "marquee-hlsl: the shader samples no texture '" << name << "'\n";
      return false;
    }
  }
  return true;
}

// A pixel shader's inputs at pixel (x, y) of a width x height target.
std::vector<Float4> PixelInputs(const IrProgram& ir, float x, float y, int width, int height) {
  std::vector<Float4> in;
  // One value per input, in the order of ir.inputs, since the caller matches them by position.
  // VPOS is the whole pixel number, while texture coordinates point at the pixel's centre: pixel 0
  // of 256 gets 0.5 / 256. Inputs with an unlisted meaning are 0.
  for (const IrSemantic& s : ir.inputs) {
    if (s.name == "VPOS") in.push_back({x, y, 0, 0});
    else if (s.name == "TEXCOORD") in.push_back({(x + 0.5f) / width, (y + 0.5f) / height, 0, 1});
    else if (s.name == "COLOR" || s.name == "VFACE") in.push_back({1, 1, 1, 1});
    else in.push_back({0, 0, 0, 0});
  }
  return in;
}

}  // namespace

int CompileCommand(const HlslCompileOptions& o, std::ostream& out, std::ostream& err) {
  std::string source;
  if (!ReadFile(o.file, source, err)) return 1;
  // Either both are given or neither; the two being empty at once selects the whole effect below.
  if (o.entry.empty() != o.profile.empty()) {
    err << "marquee-hlsl: --entry and --profile go together\n";
    return 2;
  }
  if (o.entry.empty()) {
    const EffectCompileResult r = CompileEffect(source, o.file);
    // The listing goes out before the result is tested, so whatever it holds is shown after a
    // successful compile as well.
    err << r.log.listing;
    if (!r.log.ok) return 1;
    PrintEffect(o.file, r.effect, out);
    return 0;
  }
  const ShaderCompileResult r = CompileShader(source, o.entry, o.profile, o.file);
  err << r.log.listing;
  if (!r.log.ok || r.effect.shaders.empty()) return 1;
  const CompiledShader& shader = r.effect.shaders[0];
  // A shader without tokens has no assembly to print, so its intermediate code is shown instead.
  if (shader.tokens.empty()) {
    out << "// " << o.profile << ": evaluated by the interpreter; its intermediate code:\n" << PrintIr(*shader.program);
    return 0;
  }
  out << "// " << shader.entry << " " << shader.profile << ": " << shader.instruction_slots << " slots, " << shader.temps
      << " temps\n";
  for (const ConstantBinding& b : shader.constants)
    out << "// " << b.name << " c" << b.first_register << (b.register_count > 1 ? "-c" + std::to_string(b.first_register + b.register_count - 1) : "")
        << "\n";
  for (const SamplerBinding& b : shader.samplers) out << "// " << b.name << " s" << b.sampler_register << "\n";
  out << shader.assembly;
  return 0;
}

int RunCommand(const HlslRunOptions& o, std::ostream& out, std::ostream& err) {
  std::string source;
  if (!ReadFile(o.file, source, err)) return 1;
  const Profile* profile = FindProfile(o.profile);
  // The inputs made up below are those of pixels and texels, so vertex profiles are turned away,
  // as are unknown ones, for which the pointer is null.
  if (!profile || profile->stage == Stage::kVertex) {
    err << "marquee-hlsl: run takes a pixel shader profile or tx_1_0\n";
    return 2;
  }
  // Checked before any division by the size and before the pixel buffer is allocated.
  if (o.width <= 0 || o.height <= 0 || o.width > kLargestSide || o.height > kLargestSide) {
    err << "marquee-hlsl: --size must be from 1x1 to " << kLargestSide << "x" << kLargestSide << "\n";
    return 2;
  }
  const ShaderCompileResult r = CompileShader(source, o.entry, o.profile, o.file);
  err << r.log.listing;
  if (!r.log.ok || r.effect.shaders.empty()) return 1;
  const CompiledShader& shader = r.effect.shaders[0];
  ParameterValues values = DefaultValues(r.effect);
  std::vector<std::pair<int, Float4>> registers;
  if (!ApplySets(o.sets, r.effect, values, registers, err)) return 2;
  // Registers set by number are applied after this step, so they win over a parameter that covers
  // the same register.
  UniformValues uniforms = InterpreterUniforms(shader, values);
  for (const auto& [index, value] : registers) {
    bool found = false;
    for (const ConstantBinding& b : shader.constants)
      if (index >= b.first_register && index < b.first_register + b.register_count && b.uniform >= 0) {
        // The resize makes room for the register when the uniform holds fewer values, filling with
        // zeros. For a binding of c4 to c7, setting c5 changes element 1.
        uniforms[b.uniform].resize(b.register_count, Float4{0, 0, 0, 0});
        uniforms[b.uniform][index - b.first_register] = value;
        found = true;
      }
    if (!found) {
      err << "marquee-hlsl: the shader reads no parameter from c" << index << "\n";
      return 2;
    }
  }
  PictureTextures pictures;
  if (!LoadPictures(o.textures, r.effect, shader, pictures, err)) return 2;
  const IrProgram& ir = *shader.program;
  const bool texture = profile->stage == Stage::kTexture;
  // Finds the position of COLOR0 among the outputs; quad uses it to pick the colour out of the
  // run's results.
  int color = -1;
  for (std::size_t i = 0; i < ir.outputs.size(); ++i)
    if (ir.outputs[i].name == "COLOR" && ir.outputs[i].index == 0) color = static_cast<int>(i);
  if (color < 0) {
    err << "marquee-hlsl: the shader writes no COLOR0\n";
    return 1;
  }
  // Pixels are run in 2 x 2 quads, so that derivatives have neighbours.
  auto quad = [&](int qx, int qy, Float4 result[4], bool killed[4]) -> bool {
    // The interpreter's inputs are grouped by input, then by lane: input i of lane n stands at i *
    // 4 + n. Outputs are read back in the same layout.
    std::vector<Float4> inputs(ir.inputs.size() * 4);
    for (int lane = 0; lane < 4; ++lane) {
      // Bit 0 of the lane is the column and bit 1 the row, so lanes 0 to 3 are top left, top
      // right, bottom left and bottom right.
      const float x = static_cast<float>(qx + (lane & 1)), y = static_cast<float>(qy + (lane >> 1));
      std::vector<Float4> in;
      if (texture) {
        in.assign(ir.inputs.size(), Float4{0, 0, 0, 0});
        for (std::size_t i = 0; i < ir.inputs.size(); ++i) {
          // A texture shader gets the texel's centre as its position and the size of one texel as
          // PSIZE; its other inputs stay 0.
          if (ir.inputs[i].name == "POSITION") in[i] = {(x + 0.5f) / o.width, (y + 0.5f) / o.height, 0.5f, 1};
          if (ir.inputs[i].name == "PSIZE") in[i] = {1.0f / o.width, 1.0f / o.height, 1, 0};
        }
      } else {
        in = PixelInputs(ir, x, y, o.width, o.height);
      }
      for (std::size_t i = 0; i < in.size(); ++i) inputs[i * 4 + lane] = in[i];
    }
    const ShaderRunResult run = RunShader(ir, uniforms, inputs, 4, &pictures);
    if (!run.error.empty()) {
      err << "marquee-hlsl: " << run.error << "\n";
      return false;
    }
    for (int lane = 0; lane < 4; ++lane) {
      result[lane] = run.outputs[color * 4 + lane];
      killed[lane] = run.killed[lane];
    }
    return true;
  };
  // Without an output file one pixel is always printed, and that is pixel 0,0 when --at wasn't
  // given. With both options the pixel is printed first and the picture written after it.
  if (o.at_given || o.output_png.empty()) {
    const int x = static_cast<int>(o.at_x), y = static_cast<int>(o.at_y);
    Float4 result[4];
    bool killed[4];
    // Clearing the lowest bit finds the quad that holds the pixel: pixel 5,3 lies in the quad at
    // 4,2, as lane 1 + 2 = 3.
    if (!quad(x & ~1, y & ~1, result, killed)) return 1;
    const int lane = (x & 1) + 2 * (y & 1);
    if (killed[lane]) out << "discarded\n";
    else out << Number(result[lane][0]) << " " << Number(result[lane][1]) << " " << Number(result[lane][2]) << " " << Number(result[lane][3]) << "\n";
    if (o.output_png.empty()) return 0;
  }
  std::vector<unsigned char> pixels(static_cast<std::size_t>(o.width) * o.height * 4);
  // The negated comparison sends NaN to 0 along with negative values, before the cast to int.
  // Rounding is to the nearest: 0.5 gives 128.
  auto byte = [](float v) { return static_cast<unsigned char>(!(v > 0) ? 0 : v >= 1 ? 255 : static_cast<int>(v * 255.0f + 0.5f)); };
  for (int qy = 0; qy < o.height; qy += 2)
    for (int qx = 0; qx < o.width; qx += 2) {
      Float4 result[4];
      bool killed[4];
      if (!quad(qx, qy, result, killed)) return 1;
      for (int lane = 0; lane < 4; ++lane) {
        const int x = qx + (lane & 1), y = qy + (lane >> 1);
        // With an odd width or height the last quad reaches past the edge. Its outer lanes are
        // still run, as neighbours, but not stored.
        if (x >= o.width || y >= o.height) continue;
        unsigned char* p = &pixels[(static_cast<std::size_t>(y) * o.width + x) * 4];
        // A discarded pixel becomes transparent black.
        for (int c = 0; c < 4; ++c) p[c] = killed[lane] ? 0 : byte(result[lane][c]);
      }
    }
  if (!stbi_write_png(o.output_png.c_str(), o.width, o.height, 4, pixels.data(), o.width * 4)) {
    err << "marquee-hlsl: cannot write " << o.output_png << "\n";
    return 1;
  }
  return 0;
}
