/*
 * Shows a scrolling background image and a border of repeated tiles. The background comes in two
 * steps: ReadBackgroundSlot has to run before CreateBackground, which relies on the length read
 * there, while LoadBorder reads its slot and makes its sprites in one go. Both scrolls pass
 * through ScrollStep, which returns whole pixels and leaves the remainder in a fraction kept by
 * the caller, so that slow speeds still add up to movement.
 */
#include "effects/picture/background_border.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "app/stacking_list.h"
#include "app/template_slots.h"
#include "engine/background_images.h"
#include "engine/textures_sprites.h"

Background background;
Border border;

namespace {

// These values index both the sprites and the turns in LoadBorder. kTop has to stay first: it is
// loaded from the picture, and the loop from kBottom to kLeft makes the others from its texture.
enum BorderSprite { kTop = 0, kBottom = 1, kRight = 2, kLeft = 3 };
constexpr float kBorderFadeInStep = 2.0f;

// Where the far edge's tiles stand: the screen's size less the thickness,
// kept within int for any thickness a slot gives.
int FarEdge(int screen_size, int32_t thickness) {
  // Subtracted in 64 bits because a thickness of INT_MIN would overflow an int.
  return static_cast<int>(std::clamp<int64_t>(int64_t{screen_size} - thickness, INT_MIN, INT_MAX));
}

}  // namespace

int ScrollStep(int32_t tenths, float speed_factor, float& fraction) {
  if (tenths == 0) return 0;
  const float d = speed_factor / 10.0f * static_cast<float>(tenths);
  const float total = d + fraction;
  // Converting a float beyond int's range is undefined, and a NaN or infinity kept in the fraction
  // would spoil every later frame, so the step and the remainder are both dropped.
  if (!std::isfinite(total) || !(std::fabs(total) < 2.0e9f)) {
    fraction = 0.0f;
    return 0;
  }
  // With 15 tenths and a speed factor of 1, the first frame moves 1 and keeps 0.5, the second
  // moves 2 and keeps 0. Negative speeds mirror this: -15 moves -1 and keeps -0.5.
  const int whole = static_cast<int>(total);
  fraction = total - static_cast<float>(whole);
  return whole;
}

void ReadBackgroundSlot() {
  SlotCursor cursor(SlotId::ZOMK_BG);
  background.picture_length = cursor.NextInt();
  background.scroll_x = cursor.NextInt();
  background.scroll_y = cursor.NextInt();
}

void CreateBackground() {
  Background& b = background;
  if (b.picture_length <= 0) return;
  const SlotPayload payload = SlotCursor(SlotId::ZOMK_BG).Payload();
  b.texture = LoadTextureFromMemory(payload.data, static_cast<int>(UsedPayloadLength(b.picture_length, payload.room)), 0);
  if (!b.texture) return;
  if (TextureWidth(b.texture) != screen_width || TextureHeight(b.texture) != screen_height)
    ResizeTexture(b.texture, screen_width, screen_height);
  b.image = CreateBackgroundImage(b.texture);
  ShowBackgroundImage(b.image, 0, 0, 1);
  SetBackgroundImageRect(b.image, 0, 0, screen_width, screen_height);
}

void ScrollBackground() {
  Background& b = background;
  // The texture handle is 0 until CreateBackground has loaded the picture, so earlier calls do
  // nothing and gather no fraction.
  if (!b.texture || (b.scroll_x == 0 && b.scroll_y == 0)) return;
  const int ix = ScrollStep(b.scroll_x, show.speed_factor, b.frac_x);
  const int iy = ScrollStep(b.scroll_y, show.speed_factor, b.frac_y);
  ScrollBackgroundImage(b.image, static_cast<float>(iy), static_cast<float>(ix));
}

void LoadBorder() {
  SlotCursor cursor(SlotId::ZOMK_BO);
  Border& b = border;
  // The order of this list is the order of the slot's fields, and its 13 entries match the 13
  // header fields in the ZOMK_BO row.
  int32_t* fields[] = {&b.picture_length, &b.scale_x_percent, &b.scale_y_percent, &b.tile_step, &b.thickness,
                       &b.blend_src,      &b.blend_dst,       &b.scroll_speed,    &b.pass_select, &b.edge_top,
                       &b.edge_bottom,    &b.edge_right,      &b.edge_left};
  for (int32_t* field : fields) *field = cursor.NextInt();
  if (b.picture_length <= 0) return;
  const SlotPayload payload = cursor.Payload();
  b.sprites[kTop] = LoadSpriteFromMemory(payload.data, static_cast<int>(UsedPayloadLength(b.picture_length, payload.room)));
  if (!b.sprites[kTop]) return;
  b.texture = SpriteTexture(b.sprites[kTop]);
  // A step of 0 or less gives no tiles (the texture still runs).
  b.columns = b.tile_step > 0 ? VisibleScreenWidth() / b.tile_step : -1;
  b.rows = b.tile_step > 0 ? VisibleScreenHeight() / b.tile_step : -1;
  const float turns[4] = {0.0f, 180.0f, 90.0f, 270.0f};
  for (int k = kBottom; k <= kLeft; ++k) {
    b.sprites[k] = CreateSprite(b.texture);
    RotateSprite(b.sprites[k], turns[k]);
  }
  for (int k = kTop; k <= kLeft; ++k) {
    SetSpriteBlend(b.sprites[k], b.blend_src, b.blend_dst);
    // The right and left sprites are turned a quarter and take the two percents swapped: 100 and
    // 50 become 50 and 100.
    const bool along = k == kTop || k == kBottom;
    ScaleSprite(b.sprites[k], static_cast<float>(along ? b.scale_x_percent : b.scale_y_percent),
                static_cast<float>(along ? b.scale_y_percent : b.scale_x_percent));
    AddElementSprite(kStackBorder, b.sprites[k]);
  }
}

void ScrollBorderTexture() {
  Border& b = border;
  if (b.picture_length == 0 || b.scroll_speed == 0) return;
  const int n = ScrollStep(b.scroll_speed, show.speed_factor, b.frac_scroll);
  // One call moves the pixels of all four edges, since their sprites share this texture.
  ScrollTexture(b.texture, 0, n);
}

void DrawBorder(DrawPass pass, uint32_t now_ms) {
  Border& b = border;
  ElementTimer& timer = element_timers[kTimerBorder];
  if (!b.sprites[kTop] || !InPass(b.pass_select, pass) || !timer.IsShown(now_ms)) return;
  const int a = static_cast<int>(std::lround(LayerAlpha(255.0f, timer, kBorderFadeInStep)));
  // The end is inclusive to cover the last partial step: a width of 1920 and a step of 100 give 19
  // columns and tiles at 0 to 1900. With columns at -1 the loop does not run.
  for (int c = 0; c <= b.columns; ++c) {
    const int x = c * b.tile_step;
    if (b.edge_top == 1) DrawSprite(b.sprites[kTop], x, 0, a);
    if (b.edge_bottom == 1) DrawSprite(b.sprites[kBottom], x, FarEdge(screen_height, b.thickness), a);
  }
  for (int r = 0; r <= b.rows; ++r) {
    const int y = r * b.tile_step;
    if (b.edge_right == 1) DrawSprite(b.sprites[kRight], FarEdge(screen_width, b.thickness), y, a);
    if (b.edge_left == 1) DrawSprite(b.sprites[kLeft], 0, y, a);
  }
}
