// Records of the engine font and of queued texts.
#pragma once

#include <cstdint>
#include <string>

struct ID3DXFont;
struct ID3DXSprite;

struct FontRecord {
  ID3DXFont* font = nullptr;
  ID3DXSprite* sprite = nullptr;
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
