/*
 * Queues texts during a frame and draws them later through the sprite batch. CreateEngineFont must
 * have added a font before DrawText queues anything; DrawText fixes position, scale and colour in
 * an entry, and FlushText turns each entry into one transform and a sprite per glyph. Fonts and
 * queue live in `engine`, and entries point at font records, so those records must stay in place
 * until the queue is emptied.
 */
#include "engine/text.h"

#include <windows.h>
#include <d3d9.h>

#include <cmath>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "engine/font_atlas.h"
#include "engine/sprite_batch.h"
#include "engine/text_layout.h"

namespace {

// The settings every text is queued with; no operation changes them.
struct TextSettings {
  int alignment = 0;  // 0 left, 1 right, 2 centre
  float rotation_degrees = 0.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float depth = 0.0f;
  uint32_t colour = 0xFFFFFFFF;
};
const TextSettings text_settings;

}  // namespace

bool CreateEngineFont() {
  // Height 16, weight 600, the system's face.
  LOGFONTA description{};
  description.lfHeight = 16;
  description.lfWidth = 0;
  description.lfWeight = 600;
  description.lfItalic = FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_TT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = 0;
  description.lfFaceName[0] = '\0';
  // The record is added first and filled in place; a failed atlas takes it out again, so DrawText
  // does not find a font without glyphs.
  FontRecord& record = engine.fonts.Append();
  if (!MakeFontAtlas(description, record)) {
    engine.fonts.Remove(&record);
    return false;
  }
  return true;  // a managed texture: a device reset keeps it
}

void ReleaseFonts() {
  ReleasedKind& kind = RecordRelease("fonts");
  // The queue goes first because its entries hold pointers to the font records cleared below.
  engine.text_queue.clear();
  for (FontRecord& font : engine.fonts.records) {
    ReleaseCounted(kind, font.texture);
  }
  engine.fonts.Clear();
}

int DrawText(int x, int y, const char* text) {
  // The test for an empty font list also guards the front() below. The caller cannot tell a
  // refused text from a queued one, as both return 0.
  if (!text || text[0] == '\0' || engine.device_lost != 0 || engine.fonts.records.empty()) return 0;
  const FontRecord& font = engine.fonts.records.front();
  TextEntry& entry = engine.text_queue.emplace_back();
  entry.rotation = text_settings.rotation_degrees * (3.14159265358979f / 180.0f);
  entry.scale_x = text_settings.scale_x;
  entry.scale_y = text_settings.scale_y;
  entry.depth = text_settings.depth;

  const float width = static_cast<float>(TextWidth(font, text));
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
    // Both flags are 0, so PlaceText starts each line at the origin, and pivot_x keeps its 0:
    // rotation turns about the text's start.
    entry.format = DT_LEFT | DT_TOP;
  }
  entry.colour = text_settings.colour;
  entry.text = text;
  entry.font = &font;
  return 0;
}

int FlushText() {
  for (FontRecord& font : engine.fonts.records) {
    const bool begun = BeginSpriteBatch();
    auto& queue = engine.text_queue;
    for (auto it = queue.begin(); it != queue.end();) {
      if (it->font != &font) {
        ++it;
        continue;
      }
      // When the batch could not begin, the entry is still erased below, so undrawn texts do not
      // pile up for later frames.
      if (begun) {
        const Vec2 scaling{it->scale_x, it->scale_y};
        const Vec2 pivot{static_cast<float>(it->pivot_x), 0.0f};
        const Vec2 translation{static_cast<float>(it->x), static_cast<float>(it->y)};
        Matrix4 transform = Transformation2D(nullptr, 0.0f, &scaling, &pivot, it->rotation, &translation);
        // The 2D transformation leaves z alone; depth goes into the matrix's z translation and so
        // applies to every glyph of the text.
        transform.m[3][2] = it->depth;
        SetSpriteBatchTransform(transform);
        // Glyph places are relative to the text's origin; the transform set above scales, turns
        // and moves them together.
        for (const PlacedGlyph& placed : PlaceText(font, it->text, it->format)) {
          const PixelRect cell{placed.glyph->x, placed.glyph->y, placed.glyph->x + placed.glyph->width,
                               placed.glyph->y + font.line_height};
          AddToSpriteBatch(font.texture, &cell, Vec3{0, 0, 0},
                           Vec3{static_cast<float>(placed.x), static_cast<float>(placed.y), 0}, it->colour);
        }
      }
      it = queue.erase(it);
    }
    if (begun) EndSpriteBatch();
  }
  return 0;
}
