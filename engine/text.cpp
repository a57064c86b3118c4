#include "engine/text.h"

#include <d3dx9.h>

#include <cmath>
#include <cstring>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"

namespace {

// The settings every text is queued with; no operation changes them.
struct TextSettings {
  int alignment = 0;  // 0 left, 1 right, 2 centre
  float rotation_degrees = 0.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float depth = 0.0f;
  D3DCOLOR colour = 0xFFFFFFFF;
};
const TextSettings text_settings;

void LoseFont(void* object) {
  FontRecord& font = *static_cast<FontRecord*>(object);
  font.font->OnLostDevice();
  if (font.sprite) font.sprite->OnLostDevice();
}

void RestoreFont(void* object) {
  FontRecord& font = *static_cast<FontRecord*>(object);
  font.font->OnResetDevice();
  if (font.sprite) font.sprite->OnResetDevice();
}

}  // namespace

bool CreateEngineFont() {
  D3DXFONT_DESCA description{};
  description.Height = 16;
  description.Width = 0;
  description.Weight = 600;
  description.MipLevels = 0;
  description.Italic = FALSE;
  description.CharSet = DEFAULT_CHARSET;
  description.OutputPrecision = OUT_TT_PRECIS;
  description.Quality = DEFAULT_QUALITY;
  description.PitchAndFamily = 0;
  description.FaceName[0] = '\0';
  FontRecord& record = engine.fonts.Append();
  if (!DEVICE_CALL("D3DXCreateFontIndirectA", D3DXCreateFontIndirectA(engine.device, &description, &record.font))) {
    engine.fonts.Remove(&record);
    return false;
  }
  if (!DEVICE_CALL("D3DXCreateSprite", D3DXCreateSprite(engine.device, &record.sprite))) record.sprite = nullptr;
  RegisterDeviceResource(LoseFont, RestoreFont, &record);
  return true;
}

void ReleaseFonts() {
  ReleasedKind& kind = RecordRelease("fonts");
  engine.text_queue.clear();
  for (FontRecord& font : engine.fonts.records) {
    ReleaseCounted(kind, font.sprite);
    ReleaseCounted(kind, font.font);
  }
  engine.fonts.Clear();
}

int DrawText(int x, int y, const char* text) {
  if (!text || text[0] == '\0' || engine.device_lost != 0 || engine.fonts.records.empty()) return 0;
  const FontRecord& font = engine.fonts.records.front();
  TextEntry& entry = engine.text_queue.emplace_back();
  entry.rotation = text_settings.rotation_degrees * (3.14159265358979f / 180.0f);
  entry.scale_x = text_settings.scale_x;
  entry.scale_y = text_settings.scale_y;
  entry.depth = text_settings.depth;

  RECT measured{0, 0, 0, 0};
  font.font->DrawTextA(nullptr, text, -1, &measured, DT_CALCRECT, 0);
  const float width = static_cast<float>(measured.right - measured.left);
  entry.x = x;
  entry.y = y;
  if (text_settings.alignment == 1) {
    entry.format = DT_RIGHT;
    entry.x = x - static_cast<int>(std::lround(width * entry.scale_x));
    entry.pivot_x = static_cast<int>(std::lround(width * entry.scale_x));
  } else if (text_settings.alignment == 2) {
    entry.format = DT_CENTER;
    entry.x = x - static_cast<int>(width * entry.scale_x / 2);
    entry.pivot_x = static_cast<int>(width * entry.scale_x / 2);
  } else {
    entry.format = DT_LEFT | DT_TOP;
  }
  entry.colour = text_settings.colour;
  entry.text = text;
  entry.font = &font;
  return 0;
}

int FlushText() {
  for (FontRecord& font : engine.fonts.records) {
    ID3DXSprite* sprite =
        font.sprite && DEVICE_CALL("ID3DXSprite::Begin", font.sprite->Begin(D3DXSPRITE_ALPHABLEND)) ? font.sprite
                                                                                                    : nullptr;
    auto& queue = engine.text_queue;
    for (auto it = queue.begin(); it != queue.end();) {
      if (it->font != &font) {
        ++it;
        continue;
      }
      const D3DXVECTOR2 scaling(it->scale_x, it->scale_y);
      const D3DXVECTOR2 pivot(static_cast<float>(it->pivot_x), 0.0f);
      const D3DXVECTOR2 translation(static_cast<float>(it->x), static_cast<float>(it->y));
      D3DXMATRIX transform;
      D3DXMatrixTransformation2D(&transform, nullptr, 0.0f, &scaling, &pivot, it->rotation, &translation);
      transform._43 = it->depth;
      if (sprite) sprite->SetTransform(&transform);
      RECT origin{0, 0, 0, 0};
      font.font->DrawTextA(sprite, it->text.c_str(), -1, &origin, it->format | DT_NOCLIP, it->colour);
      it = queue.erase(it);
    }
    if (sprite) DEVICE_CALL("ID3DXSprite::End", sprite->End());
  }
  return 0;
}
