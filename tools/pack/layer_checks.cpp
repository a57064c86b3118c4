// Inside the layer table (layer_table.h): what the rows' own reading leaves
// out and the player will do all the same. A picture in a form the
// player's loader refuses or draws wrongly, a sprite placed wholly off the
// screen or under the border, an animation whose frames run past its
// picture, more bobs than the field gives, texts whose lines end in LF, a
// sprite scaled to nothing.
#include <algorithm>
#include <cmath>

#include "app/main_settings.h"
#include "effects/picture/animations.h"
#include "effects/picture/background_border.h"
#include "effects/picture/bob_field.h"
#include "effects/picture/picture_sprites.h"
#include "effects/picture/sign.h"
#include "engine/textures_sprites.h"
#include "tools/pack/layer_rows.h"
#include "tools/pack/picture_forms.h"
#include "tools/pack/schema.h"

namespace {

LayerRow* RowOf(LayerTable& table, const std::string& layer) {
  for (LayerRow& row : table.rows)
    if (row.layer == layer) return &row;
  return nullptr;
}

// A row that is on becomes a fault for `why`.
void Fault(LayerTable& table, const std::string& layer, const std::string& why) {
  LayerRow* row = RowOf(table, layer);
  if (!row || row->state != LayerState::kOn) return;
  row->state = LayerState::kFault;
  row->why = why;
}

bool NamesSlot(const std::string& slots, const std::string& tag) {
  return (" " + slots + " ").find(" " + tag + " ") != std::string::npos;
}

// The picture of every slot that holds one, as the loader will read it
// (not the overlay's, which GDI+ decodes).
void CheckPictureForms(LayerTable& table, const uint8_t* block) {
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = SlotAt(i);
    const SlotSchema& schema = SchemaOf(id);
    const bool texture_picture = id == SlotId::ZOMK_3T && ReadInt32LE(SlotIn(block, id) + 12) == 0;
    const auto has_picture = [](const SlotField& f) { return f.picture; };
    if (id == SlotId::ZOMK_OV || (!texture_picture && std::none_of(schema.fields.begin(), schema.fields.end(), has_picture)))
      continue;
    const PayloadBytes payload = UsedPayload(block, id);
    if (payload.size == 0) continue;
    const PictureForm form = ClassifyPicture(payload.data, payload.size);
    if (form.loader == LoaderVerdict::kReads || form.format.empty()) continue;
    if (form.loader == LoaderVerdict::kNotMeasured) {
      table.warnings.push_back(std::string(schema.tag) + " holds " + form.Name() +
                               ", which the player's loader was not measured to read");
      continue;
    }
    const std::string why = std::string(schema.tag) + " holds " + form.Name() + ", which the player's loader " +
                            form.how + " (marquee-pack build stores it as an 8-bit RGB or RGBA PNG)";
    bool in_a_row = false;
    for (LayerRow& row : table.rows) {
      if (!NamesSlot(row.slots, schema.tag) || row.state != LayerState::kOn) continue;
      row.state = LayerState::kFault;
      row.why = why;
      in_a_row = true;
    }
    if (!in_a_row) table.warnings.push_back(why);
  }
}

struct Placed {
  std::string layer;
  float x, y, width, height;
  bool turns;  // drawn turned: its corners may reach out to its diagonal
};

std::vector<Placed> PlacedSprites() {
  std::vector<Placed> placed;
  const auto scaled = [](Handle sprite, int32_t percent, bool wide) {
    return static_cast<float>(wide ? SpriteWidth(sprite) : SpriteHeight(sprite)) * static_cast<float>(percent) / 100.0f;
  };
  if (logo.sprite)
    placed.push_back({"logo", float(logo.x), float(logo.y), scaled(logo.sprite, logo.scale_x_percent, true),
                      scaled(logo.sprite, logo.scale_y_percent, false), false});
  for (int n = 0; n < kPictureSprites; ++n) {
    const PictureSprite& p = picture_sprites[n];
    if (!p.sprite) continue;
    placed.push_back({"picture " + std::to_string(n + 1), float(p.x), float(p.y), scaled(p.sprite, p.scale_x_percent, true),
                      scaled(p.sprite, p.scale_y_percent, false), p.rotation_deg != 0.0f || p.turn_deg_per_frame != 0.0f});
  }
  if (sign.sprite)
    placed.push_back({"sign", float(sign.slot_x), float(sign.slot_y), float(SpriteWidth(sign.sprite)),
                      float(SpriteHeight(sign.sprite)), false});
  for (int n = 1; n <= 2; ++n) {
    const Animation& a = n == 1 ? animation1 : animation2;
    if (a.sprite)
      placed.push_back({"animation " + std::to_string(n), float(a.x), float(a.y),
                        float(a.frame_width) * float(a.scale_x_percent) / 100.0f,
                        float(a.frame_height) * float(a.scale_y_percent) / 100.0f, a.rotation_deg != 0});
  }
  return placed;
}

std::string At(const Placed& p) {
  return "at (" + std::to_string(std::lround(p.x)) + ", " + std::to_string(std::lround(p.y)) + "), " +
         Size(static_cast<int>(std::lround(p.width)), static_cast<int>(std::lround(p.height)));
}

// Sprites wholly off the screen, and sprites the border's tiles lie over.
void CheckPlacements(LayerTable& table) {
  const float screen_w = static_cast<float>(screen_width), screen_h = static_cast<float>(screen_height);
  const Border& b = border;
  const LayerRow* border_row = RowOf(table, "border");
  const bool border_on = border_row && border_row->state == LayerState::kOn && b.thickness > 0;
  for (const Placed& p : PlacedSprites()) {
    if (std::lround(p.width) == 0 || std::lround(p.height) == 0) {
      Fault(table, p.layer, "drawn at a size of " + Size(static_cast<int>(std::lround(p.width)), static_cast<int>(std::lround(p.height))) +
                                ": a scale (or frame size) of 0");
      continue;
    }
    float left = std::min(p.x, p.x + p.width), right = std::max(p.x, p.x + p.width);
    float top = std::min(p.y, p.y + p.height), bottom = std::max(p.y, p.y + p.height);
    if (p.turns) {  // turned about its centre: within the circle through its corners
      const float cx = (left + right) / 2, cy = (top + bottom) / 2, r = std::hypot(right - left, bottom - top) / 2;
      left = cx - r, right = cx + r, top = cy - r, bottom = cy + r;
    }
    if (right <= 0 || bottom <= 0 || left >= screen_w || top >= screen_h) {
      // Animation 2 may lend its picture to the bobs alone.
      if (p.layer == "animation 2" && !bob_field.bobs.empty() && bob_field.settings.picture_off == 0) {
        if (LayerRow* row = RowOf(table, p.layer)) row->why += " (off the screen: only the bobs show it)";
        continue;
      }
      Fault(table, p.layer, At(p) + ": wholly off the " + Size(screen_width, screen_height) + " screen");
      continue;
    }
    if (!border_on) continue;
    // A sprite that would fit between the edges but lies under one; one as
    // large as the screen cannot help it.
    const float t = static_cast<float>(b.thickness);
    const bool fits_across = right - left <= screen_w - 2 * t, fits_down = bottom - top <= screen_h - 2 * t;
    std::vector<std::string> edges;
    if (fits_down && b.edge_top == 1 && top < t) edges.push_back("top");
    if (fits_down && b.edge_bottom == 1 && bottom > screen_h - t) edges.push_back("bottom");
    if (fits_across && b.edge_left == 1 && left < t) edges.push_back("left");
    if (fits_across && b.edge_right == 1 && right > screen_w - t) edges.push_back("right");
    if (edges.empty()) continue;
    std::string which = edges[0];
    for (size_t i = 1; i < edges.size(); ++i) which += (i + 1 == edges.size() ? " and " : ", ") + edges[i];
    table.warnings.push_back(p.layer + " " + At(p) + " lies under the border's " + which + " edge" +
                             (edges.size() > 1 ? "s" : "") + " (thickness " + std::to_string(b.thickness) + ")");
  }
}

// An animation's frames are cut from its picture row by row: frames past
// the last whole cell show nothing.
void CheckAnimationStrips(LayerTable& table) {
  for (int n = 1; n <= 2; ++n) {
    const Animation& a = n == 1 ? animation1 : animation2;
    if (!a.sprite || a.frame_width <= 0 || a.frame_height <= 0 || a.frame_count <= 0) continue;
    const int w = SpriteWidth(a.sprite), h = SpriteHeight(a.sprite);
    const int64_t cells = int64_t{w / a.frame_width} * (h / a.frame_height);
    if (a.frame_count <= cells) continue;
    const std::string layer = "animation " + std::to_string(n);
    const std::string why = "the picture of " + Size(w, h) + " holds " + std::to_string(cells) +
                            (cells == 1 ? " frame of " : " frames of ") +
                            Size(a.frame_width, a.frame_height) + "; frame_count " + std::to_string(a.frame_count) +
                            " needs " + std::to_string(int64_t{a.frame_count} * a.frame_width) + " pixels in a row" +
                            (cells == 0 ? ": no frame shows" : ": frames " + std::to_string(cells + 1) + " to " +
                                                                   std::to_string(a.frame_count) + " show nothing");
    Fault(table, layer, why);
  }
}

// Texts whose lines end in LF alone: the pager and the trainer end a line at
// a CR, so such a text is one line.
void CheckLineEnds(LayerTable& table, const uint8_t* block) {
  const struct {
    SlotId slot;
    const char* layer;
  } texts[] = {{SlotId::ZOMK_PG, "pager"}, {SlotId::ZOMK_TR, "trainer menu"}};
  for (const auto& t : texts) {
    const PayloadBytes text = UsedPayload(block, t.slot);
    int lone = 0;
    for (uint32_t i = 0; i < text.size; ++i) lone += text.data[i] == '\n' && (i == 0 || text.data[i - 1] != '\r');
    if (lone == 0) continue;
    const std::string why = std::string(LayoutOf(t.slot).tag) + ": " + std::to_string(lone) +
                            (lone == 1 ? " line ends" : " lines end") +
                            " with an LF alone, and the player ends a line at a CR (marquee-pack build stores CR LF)";
    LayerRow* row = RowOf(table, t.layer);
    if (row && row->state == LayerState::kFault)
      row->why += "; " + why;
    else
      table.warnings.push_back(why);
  }
}

void CheckBobCount(LayerTable& table) {
  const BobFieldSettings& s = bob_field.settings;
  if (s.enabled > 0 && s.bob_count > kMaxBobs)
    table.warnings.push_back("bob_count " + std::to_string(s.bob_count) + ": the bob field gives " +
                             std::to_string(kMaxBobs) + " bobs at most");
}

}  // namespace

void AddPlayerChecks(LayerTable& table, const uint8_t* block) {
  CheckPictureForms(table, block);
  CheckAnimationStrips(table);
  CheckPlacements(table);
  CheckBobCount(table);
  CheckLineEnds(table, block);
}
