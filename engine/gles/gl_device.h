// A Direct3D 9-like device over OpenGL ES 3.0 (WebGL 2 in a browser): the
// render, sampler and texture-stage states the engine and the effects set,
// by their Direct3D numbers; textures and render targets; the transforms,
// lights, material and fog of fixed-function drawing; and draws, either
// through the fixed-function pipeline (a shader of our own that follows
// those states) or through an effect pass's GLSL shaders.
//
// Direct3D's conventions are kept: a texture's first row is its top row,
// render targets (the back buffer among them) hold their pictures top row
// first, pixel centres lie on whole screen coordinates and clip-space depth
// runs from 0 to w. The draw turns them into OpenGL's as it goes. Private
// to the second engine.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh_records.h"
#include "geometry/vector_math.h"

// Direct3D 9 format numbers the engine uses.
constexpr int kFormatA8R8G8B8 = 21;
constexpr int kFormatX8R8G8B8 = 22;
constexpr int kFormatR32F = 114;

struct GlTexture {
  GLuint id = 0;
  int width = 0;
  int height = 0;
  int format = kFormatA8R8G8B8;
  int levels = 1;
  GLuint framebuffer = 0;  // made the first time it is drawn into
};

// A depth buffer (the back buffer's D16, the shadow map's D24S8).
struct GlDepth {
  GLuint id = 0;
  int width = 0;
  int height = 0;
};

// Makes a texture of `levels` levels (0: the whole chain); `pixels` is
// 0xAARRGGBB, top row first, or null for black (transparent for
// A8R8G8B8). Null when it cannot be made.
GlTexture* CreateGlTexture(int width, int height, int format, int levels, const uint32_t* pixels);
// Level 0 from `pixels`, the further levels made from it by the GPU's filter.
void UploadGlTexture(GlTexture& texture, const uint32_t* pixels);
// One level (its size from level 0's) from rows `pitch` pixels apart.
void UploadGlLevel(GlTexture& texture, int level, const uint32_t* pixels, size_t pitch);
// Level 0 as 0xAARRGGBB, top row first.
std::vector<uint32_t> ReadGlTexture(GlTexture& texture);
void DeleteGlTexture(GlTexture* texture);
GlDepth* CreateGlDepth(int width, int height, bool stencil);

// ---- vertices

// Where the attributes lie in a vertex; -1 for one it lacks. Positions are
// three floats, normals three, the colour a Direct3D colour (B, G, R, A
// bytes), texture coordinates two floats.
struct VertexLayout {
  int stride = 0;
  int position = 0;
  int normal = -1;
  int colour = -1;
  int texcoord = -1;
};
// Direct3D's FVF codes of the layouts the engine draws.
VertexLayout LayoutOfFvf(uint32_t fvf);

struct GlBuffers {
  GLuint vertices = 0;
  GLuint indices = 0;
  int index_count = 0;
};

// ---- the device

struct GlViewport {
  int x = 0, y = 0, width = 0, height = 0;
  float min_z = 0.0f, max_z = 1.0f;
};

// An effect pass's program, made by the effect runtime (gl_effect_runtime).
struct GlPassProgram;

struct GlDevice {
  bool ready = false;
  uint32_t render[256] = {};
  uint32_t sampler[20][14] = {};  // 0..15 the pixel stage's samplers, 16..19 the vertex stage's
  uint32_t stage[8][33] = {};
  GlTexture* textures[16] = {};
  GlTexture* vertex_textures[4] = {};
  Matrix4 world = IdentityMatrix();
  Matrix4 view = IdentityMatrix();
  Matrix4 projection = IdentityMatrix();
  LightParams lights[8];
  bool light_enabled[8] = {};
  Material material{};
  GlTexture back_buffer;  // the picture the frame is drawn into, presented by Flip
  GlDepth back_depth;
  GlTexture* target = nullptr;  // render target 0: null for the back buffer
  GlDepth* depth = nullptr;     // the depth buffer in use: null for the back buffer's
  GlViewport viewport;
  // The current effect pass's program (null: fixed function for both stages).
  GlPassProgram* pass_program = nullptr;
  // Streaming vertices for draws from memory.
  GLuint stream_buffer = 0;
  GLuint stream_indices = 0;
  GLuint vertex_array = 0;
};

extern GlDevice gl_device;

// Makes the back buffer of width x height, the default states and the
// objects every draw needs; false when the context cannot give them.
bool StartGlDevice(int width, int height);
void SetGlDefaultRenderStates();

void SetGlRenderTarget(GlTexture* target);
void SetGlDepth(GlDepth* depth);
GlTexture& CurrentGlTarget();
// Clears the target's colour (0xAARRGGBB) and/or the depth buffer.
void ClearGl(bool colour, bool depth, uint32_t argb, float z);

// Draws triangles: a strip or a list, from memory or from buffers.
void DrawGlStrip(const void* vertices, int vertex_count, const VertexLayout& layout);
void DrawGlTriangles(const void* vertices, int vertex_count, const VertexLayout& layout, const uint16_t* indices,
                     int index_count);
void DrawGlBuffers(const GlBuffers& buffers, const VertexLayout& layout, int first_index, int index_count);

// Copies a rectangle of one picture into a rectangle of another, stretched
// (linear or nearest filtering), as StretchRect does.
struct GlRect {
  int left, top, right, bottom;
};
void CopyGlPicture(GlTexture& from, const GlRect& from_rect, GlTexture& to, const GlRect& to_rect, bool linear);

// The Direct3D numbers of the states the device reads.
namespace d3d {
enum : int {
  kZEnable = 7, kFillMode = 8, kZWriteEnable = 14, kAlphaTestEnable = 15, kSrcBlend = 19, kDestBlend = 20,
  kCullMode = 22, kZFunc = 23, kAlphaRef = 24, kAlphaFunc = 25, kAlphaBlendEnable = 27, kFogEnable = 28,
  kSpecularEnable = 29, kFogColor = 34, kFogTableMode = 35, kFogStart = 36, kFogEnd = 37, kFogDensity = 38,
  kTextureFactor = 60, kLighting = 137, kAmbient = 139, kFogVertexMode = 140, kColorVertex = 141,
  kNormalizeNormals = 143, kDiffuseMaterialSource = 145, kSpecularMaterialSource = 146,
  kAmbientMaterialSource = 147, kEmissiveMaterialSource = 148, kPointSpriteEnable = 156,
  kColorWriteEnable = 168, kBlendOp = 171, kSeparateAlphaBlendEnable = 206, kSrcBlendAlpha = 207,
  kDestBlendAlpha = 208, kBlendOpAlpha = 209,
};
// Sampler states.
enum : int { kAddressU = 1, kAddressV = 2, kAddressW = 3, kMagFilter = 5, kMinFilter = 6, kMipFilter = 7 };
// Texture-stage states.
enum : int { kColorOp = 1, kColorArg1 = 2, kColorArg2 = 3, kAlphaOp = 4, kAlphaArg1 = 5, kAlphaArg2 = 6,
             kTexCoordIndex = 11, kTextureTransformFlags = 24 };
}  // namespace d3d

// ---- for the effect runtime

// The fixed-function pipeline's GLSL: its vertex stage writes the outputs
// an effect's pixel shader may read (v_c0, v_c1, v_t0..v_t7, v_fog), its
// pixel stage reads those a vertex shader writes.
const char* FixedVertexStageSource();
const char* FixedPixelStageSource();
// Compiles and links; 0 with `log` on failure.
GLuint LinkGlProgram(const std::string& vertex, const std::string& pixel, std::string* log);
// A whole program's text around one stage's source: the shared
// declarations, `body` and a main that clears the interpolants, runs
// `main_call` and turns the position into OpenGL's clip space.
std::string GlVertexProgramText(const std::string& body, const std::string& main_call);
std::string GlPixelProgramText(const std::string& body, const std::string& main_body);
// Sets the fixed-function uniforms of a program that uses either stage.
void SetFixedFunctionUniforms(GLuint program);
