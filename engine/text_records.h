// Records of the engine font and of queued texts. Platform-free: the
// font's texture is held as an opaque pointer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct IDirect3DTexture9;

// A character's picture in the font's texture: a cell of `width` x the
// font's line height at (x, y), drawn `left` pixels right of the pen
// (negative: left of it), after which the pen moves on by `advance`.
struct FontGlyph {
  int16_t x = 0, y = 0;
  int16_t width = 0;
  int16_t left = 0;
  int16_t advance = 0;
};

struct FontRecord {
  IDirect3DTexture9* texture = nullptr;  // every glyph, white, its coverage as alpha
  int32_t line_height = 0;
  std::array<FontGlyph, 256> glyphs{};   // by character code; codes below 32 have none
};

struct TextEntry {
  int x = 0;
  int y = 0;
  int pivot_x = 0;  // rotation centre: the aligned width
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float rotation = 0.0f;  // radians
  float depth = 0.0f;
  uint32_t format = 0;    // 0 left and top, 1 centred, 2 right
  uint32_t colour = 0xFFFFFFFF;
  std::string text;
  const FontRecord* font = nullptr;
};
