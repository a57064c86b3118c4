/*
 * Loads the logo and the picture sprites from their slots and queues them for drawing with a timed
 * fade. Loading fills the globals and registers each loaded sprite in the stacking list; every
 * frame the turn and draw functions read those globals. A sprite is queued when its pass_select
 * matches the pass being drawn and its element timer says it is shown. The same timer goes into
 * LayerAlpha, which gives the alpha to draw with.
 */
#include "effects/picture/picture_sprites.h"

#include <cmath>

#include "app/element_timers.h"
#include "app/stacking_list.h"
#include "app/template_slots.h"
#include "engine/textures_sprites.h"

Logo logo;
PictureSprite picture_sprites[kPictureSprites];

namespace {

// Fade-in steps per frame at 60 frames per second.
constexpr float kLogoEarlyFadeStep = 2.0f;
constexpr float kLogoLateFadeStep = 10.0f;

// The index ties things together: picture 2 is ZOMK_G3, stack entry kStackGfx1 + 2 and timer
// kTimerGfx1 + 2. Reordering this table alone would give pictures the wrong timers.
const SlotId kPictureSlots[kPictureSprites] = {SlotId::ZOMK_G1, SlotId::ZOMK_G2, SlotId::ZOMK_G3, SlotId::ZOMK_G4,
                                               SlotId::ZOMK_G5};

Handle LoadPicture(const SlotCursor& cursor, int32_t picture_length) {
  const SlotPayload payload = cursor.Payload();
  return LoadSpriteFromMemory(payload.data, static_cast<int>(UsedPayloadLength(picture_length, payload.room)));
}

}  // namespace

void LoadPictureSprites() {
  SlotCursor l0(SlotId::ZOMK_L0);
  logo.picture_length = l0.NextInt();
  logo.x = l0.NextInt();
  logo.y = l0.NextInt();
  logo.reserved = l0.NextInt();
  logo.scale_x_percent = l0.NextInt();
  logo.scale_y_percent = l0.NextInt();
  logo.blend_src = l0.NextInt();
  logo.blend_dst = l0.NextInt();
  logo.pass_select = l0.NextInt();
  logo.alpha = l0.NextInt();
  // The fields are read before this test, so the struct holds the slot's values even when there is
  // no picture.
  if (logo.picture_length > 0) {
    logo.sprite = LoadPicture(l0, logo.picture_length);
    ScaleSprite(logo.sprite, static_cast<float>(logo.scale_x_percent), static_cast<float>(logo.scale_y_percent));
    SetSpriteBlend(logo.sprite, logo.blend_src, logo.blend_dst);
    if (logo.sprite) AddElementSprite(kStackLogo, logo.sprite);
  }

  for (int n = 0; n < kPictureSprites; ++n) {
    SlotCursor cursor(kPictureSlots[n]);
    PictureSprite& p = picture_sprites[n];
    p.picture_length = cursor.NextInt();
    p.x = cursor.NextInt();
    p.y = cursor.NextInt();
    p.scale_x_percent = cursor.NextInt();
    p.scale_y_percent = cursor.NextInt();
    p.pass_select = cursor.NextInt();
    p.blend_src = cursor.NextInt();
    p.blend_dst = cursor.NextInt();
    p.alpha = cursor.NextInt();
    p.rotation_deg = cursor.NextFloat();
    p.turn_deg_per_frame = cursor.NextFloat();
    if (p.picture_length <= 0) continue;
    p.sprite = LoadPicture(cursor, p.picture_length);
    // A picture that did not load keeps handle 0 and gets no stacking entry; turning and drawing
    // skip it by the same test.
    if (!p.sprite) continue;
    ScaleSprite(p.sprite, static_cast<float>(p.scale_x_percent), static_cast<float>(p.scale_y_percent));
    SetSpriteBlend(p.sprite, p.blend_src, p.blend_dst);
    RotateSprite(p.sprite, p.rotation_deg);
    AddElementSprite(kStackGfx1 + n, p.sprite);
  }
}

void TurnPictureSprites(float speed_factor) {
  // The angle is scaled to the frame's length: 3 degrees at a factor of 0.5 turns the sprite by
  // 1.5.
  for (const PictureSprite& p : picture_sprites)
    if (p.sprite) TurnSprite(p.sprite, p.turn_deg_per_frame * speed_factor);
}

void DrawPictureSprites(DrawPass pass, uint32_t now_ms) {
  for (int n = 0; n < kPictureSprites; ++n) {
    const PictureSprite& p = picture_sprites[n];
    ElementTimer& timer = element_timers[kTimerGfx1 + n];
    // The tests stop at the first failure, so the timer is asked only about a loaded sprite in its
    // own pass.
    if (!p.sprite || !InPass(p.pass_select, pass) || !timer.IsShown(now_ms)) continue;
    const float alpha = LayerAlpha(static_cast<float>(p.alpha), timer, kPictureFadeInStep);
    DrawSprite(p.sprite, p.x, p.y, static_cast<int>(std::lround(alpha)));
  }
}

void DrawLogo(DrawPass pass, uint32_t now_ms) {
  ElementTimer& timer = element_timers[kTimerLogo];
  if (logo.picture_length <= 0 || !InPass(logo.pass_select, pass) || !timer.IsShown(now_ms)) return;
  // The early pass fades more slowly: a rise of 250 takes 125 frames at step 2, but 25 frames at
  // step 10.
  const float step = pass == DrawPass::Early ? kLogoEarlyFadeStep : kLogoLateFadeStep;
  DrawSprite(logo.sprite, logo.x, logo.y, static_cast<int>(std::lround(LayerAlpha(static_cast<float>(logo.alpha), timer, step))));
}
