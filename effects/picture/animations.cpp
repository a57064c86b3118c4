#include "effects/picture/animations.h"

#include <algorithm>
#include <cmath>

#include "app/element_timers.h"
#include "app/stacking_list.h"
#include "app/template_slots.h"
#include "engine/textures_sprites.h"

Animation animation1;
Animation animation2;

namespace {

constexpr float kAnimationFadeInStep = 2.0f;

void Load(SlotId slot, Animation& a, bool first) {
  SlotCursor cursor(slot);
  int32_t* fields[] = {&a.picture_length, &a.x,           &a.y,         &a.scale_x_percent, &a.scale_y_percent,
                       &a.frame_width,    &a.frame_height, &a.frame_count, &a.frame_delay_ms, &a.rotation_deg,
                       &a.blend_src,      &a.blend_dst,   &a.pass_select, &a.alpha,        &a.direction};
  for (int32_t* field : fields) *field = cursor.NextInt();
  if (first) {
    a.opening = cursor.NextInt();
    a.reverse_on_exit = cursor.NextInt();
    a.fade_layers_on_exit = cursor.NextInt();
  }
  if (a.picture_length <= 0) return;
  const SlotPayload payload = cursor.Payload();
  a.sprite = LoadSpriteFromMemory(payload.data, static_cast<int>(UsedPayloadLength(a.picture_length, payload.room)));
  if (!a.sprite) return;
  SetSpriteBlend(a.sprite, a.blend_src, a.blend_dst);
  ScaleSprite(a.sprite, static_cast<float>(a.scale_x_percent), static_cast<float>(a.scale_y_percent));
  RotateSprite(a.sprite, static_cast<float>(a.rotation_deg));
  SetSpriteAnimation(a.sprite, a.frame_count, a.frame_delay_ms, a.frame_width, a.frame_height);
  SetSpriteAnimDirection(a.sprite, a.direction);
  AddElementSprite(first ? kStackAnim : kStackBobAnim, a.sprite);
}

int Round(float value) { return static_cast<int>(std::lround(value)); }

// The opening animation runs by itself only with a speed: with 0 the engine
// leaves it on its first frame for good.
bool Advances(const Animation& a) { return a.frame_delay_ms != 0; }

}  // namespace

void LoadAnimations() {
  Load(SlotId::ZOMK_AN, animation1, true);
  Load(SlotId::ZOANIM2, animation2, false);
}

void PrepareOpening() {
  if (animation1.opening == 1) ClearFadeIn(element_timers[kTimerAnim1]);
}

void DrawAnimations(DrawPass pass, uint32_t now_ms) {
  Animation& a1 = animation1;
  if (a1.sprite && InPass(a1.pass_select, pass)) {
    if (a1.opening == 1) {
      DrawSprite(a1.sprite, a1.x, a1.y, a1.alpha);
    } else {
      ElementTimer& timer = element_timers[kTimerAnim1];
      if (timer.IsShown(now_ms)) {
        // Animation 1 is never lowered by the exit fade.
        const float alpha = timer.DrawAlpha(static_cast<float>(a1.alpha), show.speed_factor, kAnimationFadeInStep);
        DrawSprite(a1.sprite, a1.x, a1.y, Round(alpha));
      }
    }
  }
  Animation& a2 = animation2;
  ElementTimer& timer2 = element_timers[kTimerAnim2];
  if (a2.sprite && InPass(a2.pass_select, pass) && timer2.IsShown(now_ms))
    DrawSprite(a2.sprite, a2.x, a2.y, Round(LayerAlpha(static_cast<float>(a2.alpha), timer2, kAnimationFadeInStep)));
}

int Animation1CanPlayBack() {
  return animation1.sprite != 0 && animation1.opening == 1 && Advances(animation1) ? 1 : 0;
}

ExitWait Animation1PlayBackWait() {
  const Animation& a = animation1;
  if (a.reverse_on_exit != 1 || !Animation1CanPlayBack() || a.frame_width <= 0 || a.frame_height <= 0) return {};
  const int64_t per_row = std::max<int64_t>(1, SpriteWidth(a.sprite) / a.frame_width);
  const int64_t rows = (int64_t{SpriteHeight(a.sprite)} + a.frame_height - 1) / a.frame_height;
  const int64_t steps = std::max<int64_t>(0, std::min<int64_t>(a.frame_count, per_row * rows) - 1);
  const double step_ms = a.frame_delay_ms > 0 ? 1000.0 / a.frame_delay_ms : 0.0;
  return ExitWait{static_cast<double>(steps) * step_ms, static_cast<double>(steps)};
}

OpeningEvents TrackOpening(int exit_state) {
  OpeningEvents events;
  Animation& a = animation1;
  if (!a.sprite || a.opening != 1) return events;
  const int fade_layers = show.fade_layers_on_exit;
  const int last = LastFrameOf(a.frame_count);
  int frame = SpriteFrame(a.sprite);
  if (!Advances(a)) {
    // An opening that cannot run has nothing to wait for: it is finished
    // where it stands.
    if (exit_state == 0 && a.hold_frame == -1) {
      a.hold_frame = frame;
      events.opening_finished = true;
    }
    return events;
  }
  // Drawn in two passes of one frame, the strip may step past its end
  // between two trackings: passing the end counts as reaching it. Forwards
  // it wraps from the last frame to the first; an opening that plays
  // backwards, and the play-back of the exit, wrap from the first frame to
  // the last.
  const int seen = a.last_seen_frame;
  a.last_seen_frame = frame;
  if (a.hold_frame == -1 && seen >= 0) {
    const bool wrapped = a.direction == -1 ? frame > seen : frame < seen;
    if (exit_state == 0 && wrapped) frame = last;
    if ((exit_state == 1 || exit_state == 4) && frame > seen) frame = 0;
  }

  if (frame == last && exit_state == 0) {
    a.hold_frame = last;
    events.opening_finished = true;
  }
  if (frame == 0 && fade_layers == 0 && exit_state == 1) a.hold_frame = 0;
  if (frame == 0 && fade_layers == 1 && exit_state == 4) events.played_back = true;
  if (a.hold_frame != -1) {
    SetSpriteFrame(a.sprite, a.hold_frame);
    a.last_seen_frame = a.hold_frame;
    if (exit_state == 1 && fade_layers == 0) events.played_back = true;
  }
  return events;
}

void ReverseAnimation1() {
  SetSpriteFrame(animation1.sprite, LastFrameOf(animation1.frame_count));
  SetSpriteAnimDirection(animation1.sprite, -1);
  animation1.hold_frame = -1;
  animation1.last_seen_frame = LastFrameOf(animation1.frame_count);
}
