// The second engine's state: the window, the frame timing and the object
// lists, as engine_state.h holds the Windows engine's. Private to the
// second engine and to the hosts that look inside it (the Linux player's,
// the web page's, their capture mode).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/frame_timing.h"
#include "engine/gles/gl_device.h"
#include "engine/object_list.h"
#include "engine/scene_state.h"
#include "engine/sprite_records.h"
#include "geometry/mesh_data.h"

struct GLFWwindow;

struct GlTextureRecord {
  GlTexture* texture = nullptr;
  GlTexture* spare = nullptr;  // a render target's picture but one (RenderEffectToTexture)
  Material material;
  int render_target = 0;
  std::string file_name;  // a texture file named by a model
};

struct GlBackground {
  GlTexture* surface = nullptr;
  GlTexture* scratch = nullptr;
  uint8_t visible = 0;
  PixelRect dst_rect{};
  PixelRect src_rect{};
  int width = 0;
  int height = 0;
};

struct GlTextEntry {
  int x = 0, y = 0;
  std::string text;
};

struct GlMesh {
  GlBuffers buffers;
  VertexLayout layout;
  std::vector<EngineVertex> vertices;  // kept for ScaleMesh
  std::vector<uint32_t> indices;
  // Triangles of each subset: first index and count.
  std::vector<std::pair<int, int>> subsets;
};

struct GlMeshRecord {
  MeshRecord record;  // first: the handle is the address of both
  GlMesh mesh;
};

struct GlEngine {
  int started = 0;
  int ended = 0;  // 1 once EndEngine has run
  GLFWwindow* window = nullptr;
  int screen_w = 0;
  int screen_h = 0;
  int full_screen = 0;
  FrameTiming timing;
  int last_result = 0;
  int last_error_code = 0;
  std::string last_error_text;
  int swap_interval = 1;
  bool close_requested = false;

  ObjectList<GlTextureRecord> textures;
  ObjectList<SpriteRecord> sprites;
  ObjectList<GlBackground> backgrounds;
  float background_rem_x = 0.0f;
  float background_rem_y = 0.0f;
  std::vector<SpriteDrawRequest> sprite_queue;
  std::vector<GlTextEntry> text_queue;
  uint32_t clear_colour = 0xFF000000;

  ObjectList<GlMeshRecord> meshes;
  ObjectList<CameraRecord> cameras;
  ObjectList<LightRecord> lights;
  FogSetting fog;
  ShadowState shadows;
  GlDepth* shadow_depth = nullptr;
};

extern GlEngine gl_engine;

void RecordGlError(int code, const char* text);
GlTextureRecord* FindGlTexture(Handle texture);
// Draws and removes the queued sprites and texts into the current target.
void DrawGlQueues();
void DrawGlBackgrounds();
// RenderWorld's mesh step.
void DrawGlMeshes();
// A texture record made by the engine itself (shadow mode's white).
Handle AppendGlTexture(GlTexture* texture, float power);

// ---- what the hosts give the engine

// Opens the main window with an OpenGL ES 3.0 context; false when it
// cannot. The host makes it a window of the desktop (GLFW) or the page's
// canvas.
bool OpenGlWindow(int width, int height, bool full_screen, const char* title);
void PresentGlFrame();
// The back buffer's pixels, 0xFFRRGGBB, top row first (the capture mode).
std::vector<uint32_t> ReadBackBuffer();
