// The fixed-function pipeline as GLSL: one program whose uniforms follow
// the device's transforms, lights, material, fog and first texture stage.
#include <cmath>
#include <cstring>

#include "engine/gles/gl_device.h"

namespace {

// Supplies two GLSL fragments that light, texture and combine colours as the fixed pipeline does,
// and copies the state in gl_device into their uniforms. The vertex part works in eye space and
// passes its lit colour on in v_c0 and its highlight in v_c1; the pixel part feeds these, the
// texel and the texture factor to one combiner stage. The fragments define FixedVertex and
// FixedPixel but no main, so the program must supply one, along with the a_ and v_ variables.
// SetFixedFunctionUniforms writes to the program in use, so it has to be bound first.
const char kFixedVertex[] = R"(
uniform mat4 u_world_view;
uniform mat4 u_projection;
uniform int u_lighting;
uniform int u_has_normal;
uniform int u_has_colour;
uniform int u_sources[4];  // diffuse, specular, ambient, emissive: 0 material, 1 colour 1, 2 colour 2
uniform vec4 u_material[4];  // diffuse, ambient, specular, emissive
uniform float u_power;
uniform vec4 u_global_ambient;
uniform int u_specular;
uniform int u_light_count;
uniform int u_light_type[8];
uniform vec4 u_light_colour[24];  // diffuse, specular, ambient of each light
uniform vec3 u_light_position[8];
uniform vec3 u_light_direction[8];
uniform vec4 u_light_attenuation[8];  // range, a0, a1, a2
uniform vec3 u_light_spot[8];         // falloff, cos(theta / 2), cos(phi / 2)

vec4 Source(int which, vec4 material, vec4 c1, vec4 c2) {
  if (which == 1 && u_has_colour == 1) return c1;
  if (which == 2 && u_has_colour == 1) return c2;
  return material;
}

void FixedVertex() {
  vec4 eye = u_world_view * vec4(a_position.xyz, 1.0);
  gl_Position = u_projection * eye;
  vec4 colour = u_has_colour == 1 ? a_colour.zyxw : vec4(1.0);
  if (u_lighting == 0) {
    v_c0 = colour;
    v_c1 = vec4(0.0);
  } else {
    vec4 diffuse_m = Source(u_sources[0], u_material[0], colour, vec4(0.0));
    vec4 specular_m = Source(u_sources[1], u_material[2], colour, vec4(0.0));
    vec4 ambient_m = Source(u_sources[2], u_material[1], colour, vec4(0.0));
    vec4 emissive_m = Source(u_sources[3], u_material[3], colour, vec4(0.0));
    vec3 n = u_has_normal == 1 ? mat3(u_world_view) * a_normal : vec3(0.0);
    if (u_has_normal == 1 && dot(n, n) > 0.0) n = normalize(n);
    vec3 ambient = u_global_ambient.rgb;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
      if (i >= u_light_count) break;
      vec3 l;
      float attenuation = 1.0;
      if (u_light_type[i] == 3) {
        l = -normalize(u_light_direction[i]);
      } else {
        vec3 d = u_light_position[i] - eye.xyz;
        float distance = length(d);
        l = distance > 0.0 ? d / distance : vec3(0.0);
        vec4 a = u_light_attenuation[i];
        if (distance > a.x) attenuation = 0.0;
        else attenuation = 1.0 / max(a.y + a.z * distance + a.w * distance * distance, 1e-6);
        if (u_light_type[i] == 2) {
          float rho = dot(-l, normalize(u_light_direction[i]));
          vec3 s = u_light_spot[i];
          if (rho <= s.z) attenuation = 0.0;
          else if (rho <= s.y) attenuation *= pow(max((rho - s.z) / max(s.y - s.z, 1e-6), 0.0), s.x);
        }
      }
      ambient += u_light_colour[i * 3 + 2].rgb * attenuation;
      float facing = max(dot(n, l), 0.0);
      diffuse += u_light_colour[i * 3].rgb * facing * attenuation;
      if (u_specular == 1 && facing > 0.0) {
        vec3 h = normalize(l - normalize(eye.xyz));
        specular += u_light_colour[i * 3 + 1].rgb * pow(max(dot(n, h), 0.0), u_power) * attenuation;
      }
    }
    v_c0 = vec4(clamp(emissive_m.rgb + ambient_m.rgb * ambient + diffuse_m.rgb * diffuse, 0.0, 1.0),
                clamp(diffuse_m.a, 0.0, 1.0));
    v_c1 = vec4(clamp(specular_m.rgb * specular, 0.0, 1.0), 0.0);
  }
  v_t0 = vec4(a_texcoord0.xy, 0.0, 1.0);
  v_fog = eye.z;
}
)";

// Argument picks a register from the low four bits, then complements, then spreads alpha, in that
// order: 18 is 2 plus 16, one minus the texel. Colour and alpha are combined separately, and only
// the rgb of one and the a of the other are kept. Colour operation 1 skips both and passes v_c0
// through. Without a texture the texel is white, so modulate returns the other argument unchanged.
const char kFixedPixel[] = R"(
uniform sampler2D u_stage_texture;
uniform int u_stage_has_texture;
uniform int u_colour_op;
uniform int u_colour_args[2];
uniform int u_alpha_op;
uniform int u_alpha_args[2];
uniform vec4 u_texture_factor;
uniform int u_add_specular;

vec4 Argument(int arg, vec4 texel) {
  int which = arg & 15;
  vec4 v = which == 0 ? v_c0 : which == 1 ? v_c0 : which == 2 ? texel : which == 3 ? u_texture_factor
         : which == 4 ? v_c1 : v_c0;
  if ((arg & 16) != 0) v = vec4(1.0) - v;
  if ((arg & 32) != 0) v = v.aaaa;
  return v;
}

vec4 Combine(int op, vec4 a, vec4 b) {
  if (op == 2) return a;
  if (op == 3) return b;
  if (op == 4) return a * b;
  if (op == 5) return min(a * b * 2.0, 1.0);
  if (op == 6) return min(a * b * 4.0, 1.0);
  if (op == 7) return min(a + b, 1.0);
  if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);
  if (op == 9) return clamp((a + b - 0.5) * 2.0, 0.0, 1.0);
  if (op == 10) return clamp(a - b, 0.0, 1.0);
  if (op == 11) return min(a + b - a * b, 1.0);
  return a * b;
}

vec4 FixedPixel() {
  vec4 texel = u_stage_has_texture == 1 ? texture(u_stage_texture, v_t0.xy) : vec4(1.0);
  vec4 colour = v_c0;
  if (u_colour_op != 1) {
    colour.rgb = Combine(u_colour_op, Argument(u_colour_args[0], texel), Argument(u_colour_args[1], texel)).rgb;
    colour.a = Combine(u_alpha_op, Argument(u_alpha_args[0], texel), Argument(u_alpha_args[1], texel)).a;
  }
  if (u_add_specular == 1) colour.rgb = min(colour.rgb + v_c1.rgb, 1.0);
  return colour;
}
)";

// Gives -1 for a uniform the linker dropped as unused; glUniform calls ignore that location, so
// the result can be passed on untested.
GLint At(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void Colour(GLint at, const Colour4& c) {
  if (at >= 0) glUniform4f(at, c.r, c.g, c.b, c.a);
}

// Takes alpha from the top byte: 0x80FF0000 becomes r 1, g 0, b 0 and a 128/255, about 0.502.
Colour4 FromArgb(uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// Uses the upper three rows only, for row vectors, so the view's translation in row 3 does not
// bend a light's direction. The result is not normalised; the shader does that.
Vec3 TransformDirection(Vec3 d, const Matrix4& m) {
  return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
          d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// Direct3D's texture-stage argument as the shader's: the register in the
// low bits (0 diffuse, 1 current, 2 texture, 3 factor, 4 specular), 16
// complement, 32 alpha replicate.
int StageArgument(uint32_t arg) {
  int which = static_cast<int>(arg & 0xF);
  // Registers above 4 fall back to current: 0x25 gives 1 plus 32, or 33.
  if (which > 4) which = 1;
  return which | ((arg & 0x10) ? 16 : 0) | ((arg & 0x20) ? 32 : 0);
}

// Direct3D's texture operations as the shader's numbers (1 disable, 2 and
// 3 select, 4 modulate, ...); operations the shader lacks modulate.
int StageOperation(uint32_t op) { return op >= 1 && op <= 11 ? static_cast<int>(op) : 4; }

}  // namespace

const char* FixedVertexStageSource() { return kFixedVertex; }
const char* FixedPixelStageSource() { return kFixedPixel; }

void SetFixedFunctionUniforms(GLuint program) {
  GlDevice& d = gl_device;
  // Row vectors multiply from the left, so world comes first. Uploading the rows without
  // transposing makes GLSL read them as columns, which is why the shader can write matrix times
  // vector.
  const Matrix4 world_view = Multiply(d.world, d.view);
  if (GLint at = At(program, "u_world_view"); at >= 0) glUniformMatrix4fv(at, 1, GL_FALSE, &world_view.m[0][0]);
  if (GLint at = At(program, "u_projection"); at >= 0) glUniformMatrix4fv(at, 1, GL_FALSE, &d.projection.m[0][0]);
  glUniform1i(At(program, "u_lighting"), d.render[d3d::kLighting] ? 1 : 0);
  // The order is diffuse, specular, ambient, emissive, unlike the material array below, which puts
  // ambient second; the shader pairs source 1 with material 2 and source 2 with material 1. With
  // vertex colours off all four are 0, the material.
  const int sources[4] = {
      static_cast<int>(d.render[d3d::kColorVertex] ? d.render[d3d::kDiffuseMaterialSource] : 0),
      static_cast<int>(d.render[d3d::kColorVertex] ? d.render[d3d::kSpecularMaterialSource] : 0),
      static_cast<int>(d.render[d3d::kColorVertex] ? d.render[d3d::kAmbientMaterialSource] : 0),
      static_cast<int>(d.render[d3d::kColorVertex] ? d.render[d3d::kEmissiveMaterialSource] : 0)};
  glUniform1iv(At(program, "u_sources"), 4, sources);
  const float material[16] = {d.material.diffuse.r,  d.material.diffuse.g,  d.material.diffuse.b,
                              d.material.diffuse.a,  d.material.ambient.r,  d.material.ambient.g,
                              d.material.ambient.b,  d.material.ambient.a,  d.material.specular.r,
                              d.material.specular.g, d.material.specular.b, d.material.specular.a,
                              d.material.emissive.r, d.material.emissive.g, d.material.emissive.b,
                              d.material.emissive.a};
  glUniform4fv(At(program, "u_material"), 4, material);
  glUniform1f(At(program, "u_power"), d.material.power);
  Colour(At(program, "u_global_ambient"), FromArgb(d.render[d3d::kAmbient]));
  glUniform1i(At(program, "u_specular"), d.render[d3d::kSpecularEnable] ? 1 : 0);

  // Enabled lights are packed to the front: if only lights 0 and 3 are on, they fill slots 0 and 1
  // and count ends at 2. The shader stops at count, so the zeros behind it are not read.
  int count = 0;
  int types[8] = {};
  float colours[24 * 4] = {}, positions[8 * 3] = {}, directions[8 * 3] = {}, attenuations[8 * 4] = {},
        spots[8 * 3] = {};
  for (int i = 0; i < 8; ++i) {
    if (!d.light_enabled[i]) continue;
    const LightParams& l = d.lights[i];
    types[count] = l.type;
    const Colour4* cs[3] = {&l.diffuse, &l.specular, &l.ambient};
    // There are three vec4 per light, so light 1's ambient starts at float (1 * 3 + 2) * 4 = 20.
    // Copying 16 bytes relies on Colour4 being four floats in r, g, b, a order.
    for (int k = 0; k < 3; ++k)
      std::memcpy(&colours[(count * 3 + k) * 4], cs[k], 16);
    // The shader measures distance and angle from the eye-space vertex, so lights are moved to
    // view space here, with the view of this draw.
    const Vec3 p = TransformCoord(l.position, d.view);
    const Vec3 dir = TransformDirection(l.direction, d.view);
    positions[count * 3] = p.x, positions[count * 3 + 1] = p.y, positions[count * 3 + 2] = p.z;
    directions[count * 3] = dir.x, directions[count * 3 + 1] = dir.y, directions[count * 3 + 2] = dir.z;
    attenuations[count * 4] = l.range, attenuations[count * 4 + 1] = l.attenuation0;
    attenuations[count * 4 + 2] = l.attenuation1, attenuations[count * 4 + 3] = l.attenuation2;
    // theta and phi are full cone angles, hence the halves. The shader compares cosines: above
    // cos(theta / 2) a spot is at full strength, at or below cos(phi / 2) it is dark, and falloff
    // shapes the part between. A phi of pi / 2 gives cos(pi / 4), about 0.707.
    spots[count * 3] = l.falloff, spots[count * 3 + 1] = std::cos(l.theta / 2);
    spots[count * 3 + 2] = std::cos(l.phi / 2);
    ++count;
  }
  glUniform1i(At(program, "u_light_count"), count);
  glUniform1iv(At(program, "u_light_type"), 8, types);
  glUniform4fv(At(program, "u_light_colour"), 24, colours);
  glUniform3fv(At(program, "u_light_position"), 8, positions);
  glUniform3fv(At(program, "u_light_direction"), 8, directions);
  glUniform4fv(At(program, "u_light_attenuation"), 8, attenuations);
  glUniform3fv(At(program, "u_light_spot"), 8, spots);

  // The first texture stage.
  const uint32_t* s = d.stage[0];
  glUniform1i(At(program, "u_stage_has_texture"), d.textures[0] ? 1 : 0);
  glUniform1i(At(program, "u_colour_op"), StageOperation(s[d3d::kColorOp]));
  const int colour_args[2] = {StageArgument(s[d3d::kColorArg1]), StageArgument(s[d3d::kColorArg2])};
  glUniform1iv(At(program, "u_colour_args"), 2, colour_args);
  // A disabled colour operation switches off the whole stage, so alpha follows it to 1.
  glUniform1i(At(program, "u_alpha_op"), s[d3d::kColorOp] == 1 ? 1 : StageOperation(s[d3d::kAlphaOp]));
  const int alpha_args[2] = {StageArgument(s[d3d::kAlphaArg1]), StageArgument(s[d3d::kAlphaArg2])};
  glUniform1iv(At(program, "u_alpha_args"), 2, alpha_args);
  Colour(At(program, "u_texture_factor"), FromArgb(d.render[d3d::kTextureFactor]));
  // With lighting off the vertex shader leaves v_c1 at zero, so there is nothing to add.
  glUniform1i(At(program, "u_add_specular"), d.render[d3d::kSpecularEnable] && d.render[d3d::kLighting] ? 1 : 0);
}
