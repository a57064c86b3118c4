/*
 * Carries out Direct3D-style drawing with OpenGL ES 3.0. Render, sampler and stage states are kept
 * in gl_device as Direct3D numbers and become GL calls only at a draw. The draw functions first
 * run PrepareDraw, which binds target, states, program, uniforms and textures, and then supply
 * their vertices. The back buffer is itself a texture, and pictures are stored top row first,
 * which is why the vertex programs flip y. StartGlDevice needs a current context and must succeed
 * first, since draws and copies do nothing until ready is set.
 */
#include "engine/gles/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/gles/gl_effect_runtime.h"

GlDevice gl_device;

namespace {

// ---- program text shared by every program

const char kVertexHeader[] = R"(#version 300 es
precision highp float;
precision highp int;
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec4 a_texcoord0;
uniform vec4 u_fixup;
out vec4 v_c0, v_c1, v_t0, v_t1, v_t2, v_t3, v_t4, v_t5, v_t6, v_t7;
out float v_fog;
)";

// AlphaPasses compares in whole steps of 255, as the reference value is a byte: alpha 0.5 becomes
// 128. Its codes are those of CompareFunction, and 8 lets everything through. Finish applies fog
// only to pixels that pass; with a range of 10 to 50 and v_fog at 30, f is 0.5 and the colour is
// half fog.
const char kPixelHeader[] = R"(#version 300 es
precision highp float;
precision highp int;
in vec4 v_c0, v_c1, v_t0, v_t1, v_t2, v_t3, v_t4, v_t5, v_t6, v_t7;
in float v_fog;
uniform vec4 u_pixel_fixup;
uniform int u_alpha_func;
uniform float u_alpha_ref;
uniform int u_fog_on;
uniform vec4 u_fog_colour;
uniform vec2 u_fog_range;
layout(location = 0) out vec4 o_colour;

bool AlphaPasses(float alpha) {
  float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
  if (u_alpha_func == 1) return false;
  if (u_alpha_func == 2) return a < u_alpha_ref;
  if (u_alpha_func == 3) return a == u_alpha_ref;
  if (u_alpha_func == 4) return a <= u_alpha_ref;
  if (u_alpha_func == 5) return a > u_alpha_ref;
  if (u_alpha_func == 6) return a != u_alpha_ref;
  if (u_alpha_func == 7) return a >= u_alpha_ref;
  return true;
}

vec4 Finish(vec4 c) {
  if (!AlphaPasses(c.a)) discard;
  if (u_fog_on == 1) {
    float f = clamp((u_fog_range.y - v_fog) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
    c.rgb = mix(u_fog_colour.rgb, c.rgb, f);
  }
  return c;
}
)";

// A program may write only some of the outputs, and the pixel stage would read undefined values
// from the others, so all of them start at zero.
const char kVertexClear[] =
    "  v_c0 = vec4(0.0); v_c1 = vec4(0.0); v_t0 = vec4(0.0); v_t1 = vec4(0.0); v_t2 = vec4(0.0);\n"
    "  v_t3 = vec4(0.0); v_t4 = vec4(0.0); v_t5 = vec4(0.0); v_t6 = vec4(0.0); v_t7 = vec4(0.0); v_fog = 0.0;\n";

// Goes last in main, because it rewrites the finished position. Depth from 0..w is spread to
// -w..w, y is turned over so that row 0 is the top one, and u_fixup moves the picture by half a
// pixel to match Direct3D's pixel centres.
const char kVertexFixupEnd[] =
    "  gl_Position = vec4(gl_Position.x + gl_Position.w * u_fixup.x, -gl_Position.y + gl_Position.w * u_fixup.y,\n"
    "                     2.0 * gl_Position.z - gl_Position.w, gl_Position.w);\n";

// 0 until FixedProgram has built it; a failed build leaves it 0, so the next call tries again.
GLuint fixed_program = 0;

// Returns 0 on failure, with the shader already deleted and up to 4095 characters of the
// compiler's message added to the log, if there is one.
GLuint CompileStage(GLenum kind, const std::string& text, std::string* log) {
  const GLuint shader = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char message[4096] = {};
    glGetShaderInfoLog(shader, sizeof message, nullptr, message);
    if (log) *log += message;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint FixedProgram() {
  if (fixed_program) return fixed_program;
  const std::string vertex = std::string(kVertexHeader) + FixedVertexStageSource() + "void main() {\n" +
                             kVertexClear + "  FixedVertex();\n" + kVertexFixupEnd + "}\n";
  const std::string pixel =
      std::string(kPixelHeader) + FixedPixelStageSource() + "void main() { o_colour = Finish(FixedPixel()); }\n";
  fixed_program = LinkGlProgram(vertex, pixel, nullptr);
  return fixed_program;
}

// ---- states

GLenum BlendFactor(uint32_t d3d_blend, bool source) {
  // The numbers are Direct3D's blend factors. An unknown one gives ONE for the source and ZERO for
  // the target, so the new colour simply replaces the old.
  switch (d3d_blend) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 12: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;  // both: the source's, inverted for the target
    case 13: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    case 14: return GL_CONSTANT_COLOR;
    case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return source ? GL_ONE : GL_ZERO;
  }
}

GLenum BlendEquation(uint32_t op) {
  switch (op) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum CompareFunction(uint32_t cmp) {
  // 8 and unknown values, 0 among them, let everything pass.
  switch (cmp) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// Sets the states afresh for each draw, since ClearGl and CopyGlPicture leave masks of their own
// behind.
void ApplyRenderStates() {
  const uint32_t* r = gl_device.render;
  if (r[d3d::kZEnable]) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunction(r[d3d::kZFunc]));
  } else {
    // Without the depth test OpenGL writes no depth either, whatever the depth mask below says.
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(r[d3d::kZWriteEnable] ? GL_TRUE : GL_FALSE);
  if (r[d3d::kAlphaBlendEnable]) {
    glEnable(GL_BLEND);
    const uint32_t src = r[d3d::kSrcBlend], dst = r[d3d::kDestBlend];
    // Direct3D's "both" factors set the pair from the source factor alone.
    const bool both = src == 12 || src == 13;
    // A source factor of 12 gives SRC_ALPHA and ONE_MINUS_SRC_ALPHA, and the stored target factor
    // is ignored.
    const GLenum s = BlendFactor(src, true), t = both ? BlendFactor(src, false) : BlendFactor(dst, false);
    if (r[d3d::kSeparateAlphaBlendEnable])
      glBlendFuncSeparate(s, t, BlendFactor(r[d3d::kSrcBlendAlpha], true), BlendFactor(r[d3d::kDestBlendAlpha], false));
    else
      glBlendFunc(s, t);
    glBlendEquationSeparate(BlendEquation(r[d3d::kBlendOp]),
                            BlendEquation(r[d3d::kSeparateAlphaBlendEnable] ? r[d3d::kBlendOpAlpha] : r[d3d::kBlendOp]));
  } else {
    glDisable(GL_BLEND);
  }
  // Rows run top first in every target, so Direct3D's clockwise turn is
  // OpenGL's counter-clockwise one.
  const uint32_t cull = r[d3d::kCullMode];
  // 2 removes clockwise triangles, which are GL's front faces here, and 3 the counter-clockwise
  // ones; 1 and other values remove none.
  if (cull == 2 || cull == 3) {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(cull == 2 ? GL_FRONT : GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }
  // A target without alpha keeps its alpha at 1.
  const uint32_t write = r[d3d::kColorWriteEnable];
  const bool keeps_alpha = CurrentGlTarget().format == kFormatX8R8G8B8;
  // Bits 0 to 3 stand for red, green, blue and alpha, so 0xF writes them all and 7 leaves alpha
  // alone.
  glColorMask(write & 1, (write >> 1) & 1, (write >> 2) & 1, !keeps_alpha && ((write >> 3) & 1));
}

GLint Wrap(uint32_t address) {
  switch (address) {
    case 2: return GL_MIRRORED_REPEAT;
    case 3:
    // OpenGL ES 3.0 has no border colour, so border addressing (4) repeats the edge texel like
    // clamping. Mirror-once (5) has no counterpart either and goes on mirroring.
    case 4: return GL_CLAMP_TO_EDGE;
    case 5: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// One sampler object for each combination of states in use.
GLuint SamplerFor(const uint32_t* states, int texture_levels) {
  using Key = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, bool>;
  static std::map<Key, GLuint> samplers;
  const bool mipmapped = texture_levels > 1;
  // For a texture with one level the mip filter is entered as 0, so states that differ only there
  // share one sampler object.
  const Key key{states[d3d::kAddressU], states[d3d::kAddressV], states[d3d::kAddressW], states[d3d::kMagFilter],
                states[d3d::kMinFilter], mipmapped ? states[d3d::kMipFilter] : 0, mipmapped};
  auto found = samplers.find(key);
  if (found != samplers.end()) return found->second;
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, Wrap(states[d3d::kAddressU]));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, Wrap(states[d3d::kAddressV]));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, Wrap(states[d3d::kAddressW]));
  // Filters of 2 and above count as linear, so an anisotropic one (3) is sampled linearly.
  const bool mag_linear = states[d3d::kMagFilter] >= 2, min_linear = states[d3d::kMinFilter] >= 2;
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
  // Mip filter 0 stays on the base level, 1 takes the nearest level and 2 blends two levels. All
  // three filters at 2 on a texture with several levels give LINEAR_MIPMAP_LINEAR.
  GLint min = min_linear ? GL_LINEAR : GL_NEAREST;
  const uint32_t mip = mipmapped ? states[d3d::kMipFilter] : 0;
  if (mip == 1) min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip >= 2) min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
  samplers.emplace(key, sampler);
  return sampler;
}

GLuint white_texture = 0;

// Texture unit `unit` shows `texture` with Direct3D sampler `sampler`'s
// states (nothing bound: a texture of one white texel... the shaders that
// need it say so themselves).
void BindUnit(int unit, const GlTexture* texture, int sampler) {
  glActiveTexture(GL_TEXTURE0 + unit);
  const bool float_texture = texture && texture->format == kFormatR32F;
  if (!texture) {
    glBindTexture(GL_TEXTURE_2D, white_texture);
    // Without a sampler object the texture's own parameters hold, the point filtering set in
    // StartGlDevice.
    glBindSampler(unit, 0);
    return;
  }
  glBindTexture(GL_TEXTURE_2D, texture->id);
  // Works on a copy, so the point filter forced on float textures below does not get into the
  // device's stored states.
  uint32_t states[14];
  std::memcpy(states, gl_device.sampler[sampler], sizeof states);
  // OpenGL ES 3.0 does not filter R32F, and a linear filter would make the texture incomplete and
  // read as black.
  if (float_texture) states[d3d::kMagFilter] = states[d3d::kMinFilter] = 1;  // float textures filter by point here
  glBindSampler(unit, SamplerFor(states, texture->levels));
}

// The attribute numbers match the locations in kVertexHeader. The vertex buffer must be bound
// before the call, because glVertexAttribPointer records the buffer bound at that moment; with a
// null base the pointers are then byte offsets into it. A negative offset means the vertices lack
// that part, and a constant takes its place: a zero normal, white, or texture coordinates at the
// origin.
void SetAttributes(const VertexLayout& layout, const uint8_t* base) {
  const GLsizei stride = layout.stride;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base + layout.position);
  if (layout.normal >= 0) {
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, base + layout.normal);
  } else {
    glDisableVertexAttribArray(1);
    glVertexAttrib4f(1, 0, 0, 0, 0);
  }
  if (layout.colour >= 0) {
    glEnableVertexAttribArray(2);
    // The bytes arrive in memory order, so on a little-endian machine a 0xAARRGGBB word reaches
    // the program with blue first.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + layout.colour);
  } else {
    glDisableVertexAttribArray(2);
    glVertexAttrib4f(2, 1, 1, 1, 1);
  }
  if (layout.texcoord >= 0) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, base + layout.texcoord);
  } else {
    glDisableVertexAttribArray(3);
    glVertexAttrib4f(3, 0, 0, 0, 1);
  }
}

void BindTarget() {
  GlTexture& target = CurrentGlTarget();
  // The framebuffer is made when the texture is first drawn to and then stays with it until
  // DeleteGlTexture.
  if (!target.framebuffer) {
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.id, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  const GlDepth& depth = gl_device.depth ? *gl_device.depth : gl_device.back_depth;
  // Attached anew each time, because the depth buffer is chosen independently of the target and
  // may have changed since this framebuffer was last used.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.id);
  const GlViewport& v = gl_device.viewport;
  glViewport(v.x, v.y, v.width, v.height);
  glDepthRangef(v.min_z, v.max_z);
}

// Everything a draw needs before its vertices: the target, the states, the
// program and its uniforms, the textures.
void PrepareDraw(const VertexLayout& layout) {
  BindTarget();
  ApplyRenderStates();
  const GlPassProgram* pass = gl_device.pass_program;
  const GLuint program = pass ? pass->program : FixedProgram();
  glUseProgram(program);
  const GlTexture& target = CurrentGlTarget();
  const GlViewport& v = gl_device.viewport;
  // Clip space is 2 wide, so one pixel of a 640-pixel viewport is 2/640 and 1/640 is the half
  // pixel wanted. The max keeps an empty viewport from dividing by zero. A uniform that the
  // program lacks has location -1, which GL ignores, so these can be set for any program.
  glUniform4f(glGetUniformLocation(program, "u_fixup"), 1.0f / std::max(v.width, 1), 1.0f / std::max(v.height, 1), 0, 0);
  glUniform4f(glGetUniformLocation(program, "u_pixel_fixup"), 0.5f, 0.5f, static_cast<float>(target.height), 0);
  const uint32_t* r = gl_device.render;
  // With the test off, function 8 makes AlphaPasses accept every pixel.
  glUniform1i(glGetUniformLocation(program, "u_alpha_func"), r[d3d::kAlphaTestEnable] ? static_cast<int>(r[d3d::kAlphaFunc]) : 8);
  glUniform1f(glGetUniformLocation(program, "u_alpha_ref"), static_cast<float>(r[d3d::kAlphaRef] & 0xFF));
  const bool pixel_fixed = !pass || pass->pixel_fixed;
  // Fog needs its switch, a table or vertex mode other than 0, and a pixel stage that is the fixed
  // one or marked as fogging.
  const bool fog = r[d3d::kFogEnable] && (r[d3d::kFogTableMode] != 0 || r[d3d::kFogVertexMode] != 0) &&
                   (pixel_fixed || pass->pixel_fogs);
  glUniform1i(glGetUniformLocation(program, "u_fog_on"), fog ? 1 : 0);
  const uint32_t fc = r[d3d::kFogColor];
  glUniform4f(glGetUniformLocation(program, "u_fog_colour"), ((fc >> 16) & 0xFF) / 255.0f, ((fc >> 8) & 0xFF) / 255.0f,
              (fc & 0xFF) / 255.0f, 1.0f);
  float start, end;
  // The fog limits are floats stored as bits in integer states, so they are copied and not
  // converted.
  std::memcpy(&start, &r[d3d::kFogStart], 4);
  std::memcpy(&end, &r[d3d::kFogEnd], 4);
  glUniform2f(glGetUniformLocation(program, "u_fog_range"), start, end);
  // A pass that brings both of its own stages needs none of the fixed-function values.
  if (!pass || pass->vertex_fixed || pass->pixel_fixed) {
    SetFixedFunctionUniforms(program);
    glUniform1i(glGetUniformLocation(program, "u_has_normal"), layout.normal >= 0 ? 1 : 0);
    glUniform1i(glGetUniformLocation(program, "u_has_colour"), layout.colour >= 0 ? 1 : 0);
  }
  if (pass) {
    ApplyPassProgram(*pass);
    for (const GlSamplerUse& use : pass->samplers) {
      // Vertex samplers keep their states from slot 16 on: vertex register 2 uses the states of
      // slot 18 but takes its texture from vertex_textures[2].
      const int index = use.vertex ? 16 + use.sampler_register : use.sampler_register;
      BindUnit(use.unit, use.vertex ? gl_device.vertex_textures[use.sampler_register] : gl_device.textures[use.sampler_register],
               index);
    }
  }
  if (!pass || pass->pixel_fixed) {
    // Bound after the pass's own samplers, so unit 15 holds the first stage's texture whatever the
    // pass put there.
    BindUnit(15, gl_device.textures[0], 0);
    glUniform1i(glGetUniformLocation(program, "u_stage_texture"), 15);
  }
  // Bound before the caller sets index buffer and attributes, because the vertex array object
  // records both.
  glBindVertexArray(gl_device.vertex_array);
  (void)layout;
}

}  // namespace

// Compiles and links the two stages and returns a program that the caller owns, or 0 with nothing
// left behind. The log may be null; then a failure shows only in the result.
GLuint LinkGlProgram(const std::string& vertex, const std::string& pixel, std::string* log) {
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, log);
  const GLuint ps = vs ? CompileStage(GL_FRAGMENT_SHADER, pixel, log) : 0;
  if (!vs || !ps) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, ps);
  glLinkProgram(program);
  // The program holds on to attached shaders, so deleting them here only ensures that they go when
  // the program does.
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char message[4096] = {};
    glGetProgramInfoLog(program, sizeof message, nullptr, message);
    if (log) *log += message;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// The body has to define what main_call uses. The call sits between the clearing of the outputs
// and the position fix-up, so it must not return from main early, or the fix-up would be left out.
std::string GlVertexProgramText(const std::string& body, const std::string& main_call) {
  return std::string(kVertexHeader) + body + "void main() {\n" + kVertexClear + main_call + kVertexFixupEnd + "}\n";
}

// Finish is not added here: main_body has to call it itself to get the alpha test and fog, and has
// to write o_colour.
std::string GlPixelProgramText(const std::string& body, const std::string& main_body) {
  return std::string(kPixelHeader) + body + "void main() {\n" + main_body + "}\n";
}

// ---- textures

namespace {

// 0xAARRGGBB words to R, G, B, A bytes and back.
std::vector<uint8_t> ToRgba(const uint32_t* pixels, size_t count, bool opaque) {
  // 0x80FF4020 becomes the bytes FF, 40, 20, 80, or FF, 40, 20, FF when opaque.
  std::vector<uint8_t> bytes(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    bytes[i * 4] = static_cast<uint8_t>(p >> 16);
    bytes[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    bytes[i * 4 + 2] = static_cast<uint8_t>(p);
    bytes[i * 4 + 3] = opaque ? 255 : static_cast<uint8_t>(p >> 24);
  }
  return bytes;
}

// Counts the halvings down to 1 x 1, a side stopping at 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1 makes 4
// levels.
int LevelsOf(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++levels;
  }
  return levels;
}

}  // namespace

// Returns a texture the caller gives back with DeleteGlTexture, or null for a side outside
// 1..16384 or when GL refuses the storage. A levels value of 0 asks for the full chain, and a
// larger one than the size allows is cut down.
GlTexture* CreateGlTexture(int width, int height, int format, int levels, const uint32_t* pixels) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  auto* texture = new GlTexture;
  texture->width = width;
  texture->height = height;
  texture->format = format;
  texture->levels = levels == 0 ? LevelsOf(width, height) : std::min(levels, LevelsOf(width, height));
  glGenTextures(1, &texture->id);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  if (format == kFormatR32F)
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R32F, width, height);
  else
    glTexStorage2D(GL_TEXTURE_2D, texture->levels, GL_RGBA8, width, height);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture->levels - 1);
  // A refused allocation shows only as a GL error, and DeleteGlTexture clears away the half-made
  // texture.
  if (glGetError() != GL_NO_ERROR) {
    DeleteGlTexture(texture);
    return nullptr;
  }
  if (format != kFormatR32F) {
    std::vector<uint32_t> black;
    // New storage has undefined contents, so a texture without pixels starts black: opaque for the
    // format without alpha, otherwise transparent. R32F textures are not filled at all.
    if (!pixels) {
      black.assign(static_cast<size_t>(width) * height, format == kFormatX8R8G8B8 ? 0xFF000000u : 0u);
      pixels = black.data();
    }
    UploadGlTexture(*texture, pixels);
  }
  return texture;
}

// Expects width x height words without gaps between rows. It rebuilds the smaller levels from
// level 0, so anything put there by UploadGlLevel is replaced; fill single levels after this call.
void UploadGlTexture(GlTexture& texture, const uint32_t* pixels) {
  const std::vector<uint8_t> bytes =
      ToRgba(pixels, static_cast<size_t>(texture.width) * texture.height, texture.format == kFormatX8R8G8B8);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  if (texture.levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
}

// Fills one level and leaves the others as they are. The pitch counts pixels, not bytes, since it
// is added to a uint32_t pointer. Level 5 of a 64 x 16 texture is 2 x 1, because a side never
// falls below 1.
void UploadGlLevel(GlTexture& texture, int level, const uint32_t* pixels, size_t pitch) {
  if (level < 0 || level >= texture.levels || texture.format == kFormatR32F) return;
  const int width = std::max(1, texture.width >> level), height = std::max(1, texture.height >> level);
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const std::vector<uint8_t> row =
        ToRgba(pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width), texture.format == kFormatX8R8G8B8);
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
}

// Returns level 0 as 0xAARRGGBB words, first stored row first, which is the top one; no turning
// over is needed. An R32F texture gives zeros.
std::vector<uint32_t> ReadGlTexture(GlTexture& texture) {
  std::vector<uint32_t> pixels(static_cast<size_t>(texture.width) * texture.height, 0);
  if (texture.format == kFormatR32F) return pixels;
  if (!texture.framebuffer) {
    glGenFramebuffers(1, &texture.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id, 0);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, texture.framebuffer);
  std::vector<uint8_t> bytes(pixels.size() * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint32_t>(bytes[i * 4 + 3]) << 24 | static_cast<uint32_t>(bytes[i * 4]) << 16 |
                static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 | bytes[i * 4 + 2];
  // Reports the missing alpha as 255, whatever the storage holds.
  if (texture.format == kFormatX8R8G8B8)
    for (uint32_t& p : pixels) p |= 0xFF000000u;
  return pixels;
}

void DeleteGlTexture(GlTexture* texture) {
  if (!texture) return;
  // The device's own pointers to the texture are cleared first, so no later draw binds a deleted
  // one; a deleted target makes the back buffer current again. Records elsewhere that hold the
  // pointer are not touched, so their owners must drop it.
  for (GlTexture*& bound : gl_device.textures)
    if (bound == texture) bound = nullptr;
  for (GlTexture*& bound : gl_device.vertex_textures)
    if (bound == texture) bound = nullptr;
  if (gl_device.target == texture) gl_device.target = nullptr;
  if (texture->framebuffer) glDeleteFramebuffers(1, &texture->framebuffer);
  if (texture->id) glDeleteTextures(1, &texture->id);
  delete texture;
}

// The caller owns the record and the renderbuffer in it. It returns null, with both released, when
// GL refuses the size or format.
GlDepth* CreateGlDepth(int width, int height, bool stencil) {
  auto* depth = new GlDepth;
  depth->width = width;
  depth->height = height;
  glGenRenderbuffers(1, &depth->id);
  glBindRenderbuffer(GL_RENDERBUFFER, depth->id);
  glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, width, height);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteRenderbuffers(1, &depth->id);
    delete depth;
    return nullptr;
  }
  return depth;
}

// Computes the byte offsets of a Direct3D vertex format whose position is three floats. 0x112
// gives the normal at 12, texture coordinates at 24 and a stride of 32. Specular colour and
// further coordinate sets are stepped over, each set taken as two floats, so they count in the
// stride only.
VertexLayout LayoutOfFvf(uint32_t fvf) {
  VertexLayout layout;
  int offset = 12;  // XYZ
  if (fvf & 0x010) layout.normal = offset, offset += 12;
  if (fvf & 0x040) layout.colour = offset, offset += 4;
  if (fvf & 0x080) offset += 4;  // specular
  if ((fvf & 0xF00) != 0) layout.texcoord = offset, offset += 8 * static_cast<int>((fvf >> 8) & 0xF);
  layout.stride = offset;
  return layout;
}

// ---- the device

bool StartGlDevice(int width, int height) {
  GlDevice& d = gl_device;
  d.back_buffer.width = width;
  d.back_buffer.height = height;
  // A format without alpha, so ApplyRenderStates and ClearGl keep the back buffer opaque.
  d.back_buffer.format = kFormatX8R8G8B8;
  glGenTextures(1, &d.back_buffer.id);
  glBindTexture(GL_TEXTURE_2D, d.back_buffer.id);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  GlDepth* depth = CreateGlDepth(width, height, false);
  if (!depth || glGetError() != GL_NO_ERROR) return false;
  // The id moves into the device's own record; only the heap record is deleted, and the
  // renderbuffer lives on.
  d.back_depth = *depth;
  delete depth;
  glGenBuffers(1, &d.stream_buffer);
  glGenBuffers(1, &d.stream_indices);
  glGenVertexArrays(1, &d.vertex_array);
  glGenTextures(1, &white_texture);
  glBindTexture(GL_TEXTURE_2D, white_texture);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  d.viewport = GlViewport{0, 0, width, height, 0.0f, 1.0f};
  SetGlDefaultRenderStates();
  // Built now, so that a fixed program that does not compile makes the opening fail and not the
  // first draw.
  if (!FixedProgram()) return false;
  d.ready = true;
  SetGlRenderTarget(nullptr);
  // The new storage holds undefined pixels and depths, so both are cleared before anything is
  // shown.
  ClearGl(true, true, 0xFF000000, 1.0f);
  return true;
}

// Writes two sets, and the order matters because the second overrides the first: culling goes from
// 3 to 1 (none), and sampler 0 from point to linear filters. States named in neither set keep
// their values. GL itself is not called, so the defaults take effect at the next draw.
void SetGlDefaultRenderStates() {
  GlDevice& d = gl_device;
  uint32_t* r = d.render;
  // The device's own defaults, then the engine's.
  r[d3d::kZEnable] = 1;
  r[d3d::kFillMode] = 3;
  r[d3d::kZWriteEnable] = 1;
  r[d3d::kSrcBlend] = 2;
  r[d3d::kDestBlend] = 1;
  r[d3d::kCullMode] = 3;
  r[d3d::kZFunc] = 4;
  r[d3d::kAlphaFunc] = 8;
  r[d3d::kFogStart] = 0;
  const float one = 1.0f;
  std::memcpy(&r[d3d::kFogEnd], &one, 4);
  std::memcpy(&r[d3d::kFogDensity], &one, 4);
  r[d3d::kTextureFactor] = 0xFFFFFFFF;
  r[d3d::kLighting] = 1;
  r[d3d::kColorVertex] = 1;
  r[d3d::kDiffuseMaterialSource] = 1;
  r[d3d::kSpecularMaterialSource] = 2;
  r[d3d::kColorWriteEnable] = 0xF;
  r[d3d::kBlendOp] = 1;
  r[d3d::kSrcBlendAlpha] = 2;
  r[d3d::kDestBlendAlpha] = 1;
  r[d3d::kBlendOpAlpha] = 1;
  for (auto& s : d.sampler) {
    s[d3d::kAddressU] = s[d3d::kAddressV] = s[d3d::kAddressW] = 1;
    s[d3d::kMagFilter] = s[d3d::kMinFilter] = 1;
    s[d3d::kMipFilter] = 0;
  }
  for (int i = 0; i < 8; ++i) {
    uint32_t* s = d.stage[i];
    // Only stage 0 is on: it multiplies the texture (2) by the current colour (1) and takes alpha
    // from the texture alone. Operation 1 switches the other stages off.
    s[d3d::kColorOp] = i == 0 ? 4 : 1;
    s[d3d::kColorArg1] = 2;
    s[d3d::kColorArg2] = 1;
    s[d3d::kAlphaOp] = i == 0 ? 2 : 1;
    s[d3d::kAlphaArg1] = 2;
    s[d3d::kAlphaArg2] = 1;
    s[d3d::kTexCoordIndex] = static_cast<uint32_t>(i);
  }
  // The engine's defaults after every open.
  r[d3d::kZEnable] = 1;
  r[d3d::kZWriteEnable] = 1;
  r[d3d::kZFunc] = 4;
  r[d3d::kCullMode] = 1;
  r[d3d::kAlphaTestEnable] = 0;
  r[d3d::kAlphaRef] = 0;
  r[d3d::kAlphaFunc] = 8;
  r[d3d::kAlphaBlendEnable] = 0;
  r[d3d::kSrcBlend] = 2;
  r[d3d::kFogEnable] = 0;
  r[d3d::kFogTableMode] = 0;
  r[d3d::kFogColor] = 0;
  r[d3d::kSpecularEnable] = 0;
  r[d3d::kLighting] = 1;
  uint32_t* s0 = d.sampler[0];
  s0[d3d::kMinFilter] = s0[d3d::kMagFilter] = s0[d3d::kMipFilter] = 2;
  s0[d3d::kAddressU] = s0[d3d::kAddressV] = 1;
}

GlTexture& CurrentGlTarget() { return gl_device.target ? *gl_device.target : gl_device.back_buffer; }

// Null selects the back buffer. The viewport is reset to the whole target, so a smaller one has to
// be set after this call; the depth buffer is left as it is.
void SetGlRenderTarget(GlTexture* target) {
  gl_device.target = target;
  const GlTexture& t = CurrentGlTarget();
  gl_device.viewport = GlViewport{0, 0, t.width, t.height, 0.0f, 1.0f};
}

// The device only borrows the pointer, so whoever deletes the buffer must detach it first. Null
// means the back buffer's own depth.
void SetGlDepth(GlDepth* depth) { gl_device.depth = depth; }

void ClearGl(bool colour, bool depth, uint32_t argb, float z) {
  BindTarget();
  const GlViewport& v = gl_device.viewport;
  // glClear ignores the viewport, so the scissor box limits it to the viewport's area as Direct3D
  // does.
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.width, v.height);
  GLbitfield mask = 0;
  if (colour) {
    // glClear obeys the write masks, so a mask left by an earlier draw would keep parts from being
    // cleared. The next draw sets its own again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool opaque = CurrentGlTarget().format == kFormatX8R8G8B8;
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 opaque ? 1.0f : (argb >> 24) / 255.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    glDepthMask(GL_TRUE);
    glClearDepthf(z);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  glClear(mask);
  // The scissor would also cut later draws and blits, so it must not stay on.
  glDisable(GL_SCISSOR_TEST);
}

void DrawGlStrip(const void* vertices, int vertex_count, const VertexLayout& layout) {
  if (!gl_device.ready || vertex_count < 3) return;
  PrepareDraw(layout);
  glBindBuffer(GL_ARRAY_BUFFER, gl_device.stream_buffer);
  // GL copies the vertices here, so the caller's memory may be reused as soon as the draw returns.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_count) * layout.stride, vertices, GL_STREAM_DRAW);
  SetAttributes(layout, nullptr);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, vertex_count);
}

void DrawGlTriangles(const void* vertices, int vertex_count, const VertexLayout& layout, const uint16_t* indices,
                     int index_count) {
  if (!gl_device.ready || index_count < 3) return;
  PrepareDraw(layout);
  glBindBuffer(GL_ARRAY_BUFFER, gl_device.stream_buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_count) * layout.stride, vertices, GL_STREAM_DRAW);
  // The element buffer binding belongs to the vertex array bound in PrepareDraw, so it has to come
  // after that call. The indices are 16-bit and reach vertices 0 to 65535.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_device.stream_indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index_count) * 2, indices, GL_STREAM_DRAW);
  SetAttributes(layout, nullptr);
  glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT, nullptr);
}

void DrawGlBuffers(const GlBuffers& buffers, const VertexLayout& layout, int first_index, int index_count) {
  if (!gl_device.ready || index_count < 3 || !buffers.vertices) return;
  PrepareDraw(layout);
  glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
  SetAttributes(layout, nullptr);
  // The buffer holds 32-bit indices and GL wants a byte offset, so a first_index of 6 starts at
  // byte 24.
  glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<uintptr_t>(first_index) * 4));
}

// Copies a rectangle between level 0 of two textures, stretching it when the sizes differ. R32F on
// either side makes it do nothing, as does a device that is not ready.
void CopyGlPicture(GlTexture& from, const GlRect& f, GlTexture& to, const GlRect& t, bool linear) {
  if (!gl_device.ready || from.format == kFormatR32F || to.format == kFormatR32F) return;
  for (GlTexture* texture : {&from, &to}) {
    if (texture->framebuffer) continue;
    glGenFramebuffers(1, &texture->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, to.format != kFormatX8R8G8B8);
  glBlitFramebuffer(f.left, f.top, f.right, f.bottom, t.left, t.top, t.right, t.bottom, GL_COLOR_BUFFER_BIT,
                    linear ? GL_LINEAR : GL_NEAREST);
  // Leaves no target bound, which is harmless to draws and clears because BindTarget binds theirs
  // again.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The blit changed level 0 only, so the smaller levels are rebuilt to match.
  if (to.levels > 1) {
    glBindTexture(GL_TEXTURE_2D, to.id);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}
