// The engine's text on the second engine: stb_easy_font's small stroke
// font, drawn twice its size (about 14 pixels high, near the Windows
// engine's 16-pixel system face) in opaque white, each glyph's strokes as
// quads. No font file is needed on any platform.
#include "engine/text.h"

#include <cstring>
#include <vector>

#include <stb_easy_font.h>

#include "engine/gles/gl_engine.h"

namespace {

constexpr float kScale = 2.0f;

struct TextVertex {
  float x, y, z;
  uint32_t colour;
};

// stb_easy_font_print fills the buffer with quads of four 16-byte vertices and returns the number
// of quads. Text that gives no quads, such as spaces, draws nothing.
void DrawOne(const GlTextEntry& entry) {
  static char buffer[1 << 17];
  // The font call takes a non-const char pointer, so it gets a terminated copy.
  std::vector<char> text(entry.text.begin(), entry.text.end());
  text.push_back('\0');
  const int quads = stb_easy_font_print(0, 0, text.data(), nullptr, buffer, sizeof buffer);
  if (quads <= 0) return;
  std::vector<TextVertex> vertices;
  std::vector<uint16_t> indices;
  // Keeps the indices within 16 bits. The buffer is the tighter limit: 131072 / 64 bytes gives
  // 2048 quads, or 8192 vertices.
  for (int q = 0; q < quads && vertices.size() + 4 < 65535; ++q) {
    const auto first = static_cast<uint16_t>(vertices.size());
    for (int k = 0; k < 4; ++k) {
      float xy[2];
      // Takes x and y alone; vertex 2 of quad 1 starts at byte (4 + 2) * 16 = 96.
      std::memcpy(xy, buffer + (q * 4 + k) * 16, sizeof xy);
      vertices.push_back({entry.x + xy[0] * kScale, entry.y + xy[1] * kScale, 0.0f, 0xFFFFFFFF});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(first + i));
  }
  VertexLayout layout;
  layout.stride = sizeof(TextVertex);
  layout.colour = 12;
  DrawGlTriangles(vertices.data(), static_cast<int>(vertices.size()), layout, indices.data(),
                  static_cast<int>(indices.size()));
}

}  // namespace

bool CreateEngineFont() { return true; }

// Queues the text for FlushText and returns 0 whether or not it was accepted.
int DrawText(int x, int y, const char* text) {
  if (!text || text[0] == '\0' || !gl_device.ready) return 0;
  gl_engine.text_queue.push_back(GlTextEntry{x, y, text});
  return 0;
}

int FlushText() {
  if (gl_engine.text_queue.empty()) return 0;
  GlDevice& d = gl_device;
  uint32_t saved[256];
  std::memcpy(saved, d.render, sizeof saved);
  const Matrix4 world = d.world, view = d.view, projection = d.projection;
  GlTexture* texture = d.textures[0];
  d.render[d3d::kAlphaBlendEnable] = 1;
  d.render[d3d::kSrcBlend] = 5;
  d.render[d3d::kDestBlend] = 6;
  d.render[d3d::kZEnable] = 0;
  d.render[d3d::kLighting] = 0;
  d.render[d3d::kFogEnable] = 0;
  d.render[d3d::kCullMode] = 1;
  d.render[d3d::kAlphaTestEnable] = 0;
  d.textures[0] = nullptr;
  d.world = d.view = IdentityMatrix();
  Matrix4 p = IdentityMatrix();
  // Maps viewport pixels to clip space with y pointing down: in a viewport 800 wide, x = 400 gives
  // 400 * 2 / 800 - 1 = 0, and y = 0 gives 1, the top edge.
  p.m[0][0] = 2.0f / static_cast<float>(d.viewport.width);
  p.m[1][1] = -2.0f / static_cast<float>(d.viewport.height);
  p.m[3][0] = -1.0f;
  p.m[3][1] = 1.0f;
  d.projection = p;
  for (const GlTextEntry& entry : gl_engine.text_queue) DrawOne(entry);
  // Emptied so that the next flush does not draw the same text again.
  gl_engine.text_queue.clear();
  std::memcpy(d.render, saved, sizeof saved);
  d.world = world, d.view = view, d.projection = projection;
  d.textures[0] = texture;
  return 0;
}
