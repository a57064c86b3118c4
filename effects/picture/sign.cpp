#include "effects/picture/sign.h"

#include <cmath>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "app/stacking_list.h"
#include "app/template_slots.h"
#include "engine/textures_sprites.h"

Sign sign;

namespace {

constexpr float kEnterSpeed = 5.0f;
constexpr float kLeaveSpeed = 10.0f;
constexpr float kFadeOutStep = 5.0f;
constexpr float kFadeInStep = 2.0f;
// The exit waits for a sign still to come at most this long: it has not
// been seen yet, and a start field of days is a damaged one.
constexpr double kLongestStartWaitMs = 30000.0;

// Moves `value` by `step` towards `target`; true once it has passed it, and
// then it stands on the target.
bool MoveTowards(float& value, float step, float target, bool upwards) {
  value += upwards ? step : -step;
  if (upwards ? value > target : value < target) {
    value = target;
    return true;
  }
  return false;
}

void Leave(Sign& s, float speed_factor, float& sign_alpha, float& a) {
  const float step = kLeaveSpeed * speed_factor;
  switch (s.out_mode) {
    case 0:
      a = 255.0f;
      s.out_mode = -2;
      break;
    case 1:
      sign_alpha -= kFadeOutStep * speed_factor;
      if (sign_alpha < 0.0f) {
        sign_alpha = 0.0f;
        s.out_mode = -1;
      }
      a = sign_alpha;
      break;
    case 2:
      if (MoveTowards(s.y, step, s.out_target_y, false)) s.out_mode = -1;
      break;
    case 3:
      if (MoveTowards(s.x, step, s.out_target_x, false)) s.out_mode = -1;
      break;
    case 4:
      if (MoveTowards(s.y, step, s.out_target_y, true)) s.out_mode = -1;
      break;
    case 5:
      if (MoveTowards(s.x, step, s.out_target_x, true)) s.out_mode = -1;
      break;
    default:
      break;
  }
}

void Enter(Sign& s, float speed_factor, ElementTimer& timer, float& a) {
  const float step = kEnterSpeed * speed_factor;
  switch (s.in_mode) {
    case 1:
      timer.fade_alpha += kFadeInStep * speed_factor;
      if (timer.fade_alpha > 255.0f) {
        timer.fade_alpha = 255.0f;
        timer.delay_ms = 0;
        s.in_mode = -1;
      }
      a = timer.fade_alpha;
      break;
    case 2:
      if (MoveTowards(s.y, step, s.in_target_y, true)) s.in_mode = -1;
      break;
    case 3:
      if (MoveTowards(s.x, step, s.in_target_x, true)) s.in_mode = -1;
      break;
    case 4:
      if (MoveTowards(s.y, step, s.in_target_y, false)) s.in_mode = -1;
      break;
    case 5:
      if (MoveTowards(s.x, step, s.in_target_x, false)) s.in_mode = -1;
      break;
    default:
      break;
  }
}

// The way from `at` to `target`, at most twice `across`.
double Way(float at, float target, double across) {
  return std::fmin(std::fabs(static_cast<double>(target) - at), 2.0 * across);
}

// The frames at 60 a second the exit movement takes at the slowest: an
// entrance still running takes 2 off each fade step and 5 pixels off each
// move.
double LeaveFrames(const Sign& s) {
  const double w = SpriteWidth(s.sprite), h = SpriteHeight(s.sprite);
  const double slowest = kLeaveSpeed - kEnterSpeed;
  switch (s.out_mode) {
    case 1: return 255.0 / (kFadeOutStep - kFadeInStep);
    case 2:
    case 4: return Way(s.y, s.out_target_y, screen_height + h) / slowest;
    case 3:
    case 5: return Way(s.x, s.out_target_x, screen_width + w) / slowest;
    default: return 0.0;
  }
}

}  // namespace

void LoadSign() {
  SlotCursor cursor(SlotId::ZO_SIGN);
  Sign& s = sign;
  int32_t* fields[] = {&s.picture_length, &s.slot_x,    &s.slot_y,      &s.in_mode, &s.out_mode,
                       &s.blend_src,      &s.blend_dst, &s.pass_select, &s.alpha};
  for (int32_t* field : fields) *field = cursor.NextInt();
  s.x = static_cast<float>(s.slot_x);
  s.y = static_cast<float>(s.slot_y);
  if (s.picture_length <= 0) return;
  const SlotPayload payload = cursor.Payload();
  s.sprite = LoadSpriteFromMemory(payload.data, static_cast<int>(UsedPayloadLength(s.picture_length, payload.room)));
  SetSpriteBlend(s.sprite, s.blend_src, s.blend_dst);
  if (s.sprite) AddElementSprite(kStackSign, s.sprite);
}

void PrepareSign() {
  Sign& s = sign;
  const float w = static_cast<float>(SpriteWidth(s.sprite)), h = static_cast<float>(SpriteHeight(s.sprite));
  switch (s.in_mode) {
    case 2: s.in_target_y = s.y; s.y = -h; break;
    case 3: s.in_target_x = s.x; s.x = -w; break;
    case 4: s.in_target_y = s.y; s.y = static_cast<float>(screen_height) + h; break;
    case 5: s.in_target_x = s.x; s.x = static_cast<float>(screen_width) + w; break;
    default: break;
  }
  switch (s.out_mode) {
    case 2: s.out_target_y = -h; break;
    case 3: s.out_target_x = -w; break;
    case 4: s.out_target_y = static_cast<float>(screen_height) + h; break;
    case 5: s.out_target_x = static_cast<float>(screen_width) + w; break;
    default: break;
  }
  // A sign that is never drawn never moves, so the exit would wait for it
  // for ever; an exit mode past 5 leaves as mode 0.
  if (s.picture_length <= 0 || s.sprite == 0 || s.pass_select >= 2) s.out_mode = -1;
  if (s.out_mode > 5) s.out_mode = 0;
}

void DrawSign(uint32_t now_ms, float speed_factor, int exit_requested) {
  Sign& s = sign;
  if (!s.sprite || s.pass_select >= 2) return;
  ElementTimer& timer = element_timers[kTimerSign];
  const bool shown = timer.IsShown(now_ms);
  float a = s.out_mode == -1 ? 0.0f : 255.0f;
  if (shown && exit_requested == 1) Leave(s, speed_factor, timer.fade_alpha, a);
  if (!shown) return;
  Enter(s, speed_factor, timer, a);
  DrawSprite(s.sprite, static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
             static_cast<int>(std::lround(a)));
}

double SignExitWaitMs(uint32_t now_ms) {
  const Sign& s = sign;
  if (!s.sprite || s.out_mode < 0) return 0.0;
  ElementTimer& timer = element_timers[kTimerSign];
  const double start_wait =
      timer.IsShown(now_ms) ? 0.0 : std::fmin(static_cast<double>(timer.start_ms - now_ms), kLongestStartWaitMs);
  return start_wait + LeaveFrames(s) * 1000.0 / 60.0;
}
