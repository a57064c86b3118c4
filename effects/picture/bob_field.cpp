/*
 * Fills an area with drifting copies of animation 2's picture. BuildBobField gives each bob its
 * scale, speed, starting place and wobble phases; on each frame UpdateBobField queues a batch
 * entry per bob, moves the bob on and lets ReEnter bring it back if it has left the area.
 * Animation 2 must be loaded before the build, which needs its sprite, scale and frame count, and
 * its alpha, pass and timer also govern the drawing.
 */
#include "effects/picture/bob_field.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/element_timers.h"
#include "app/template_slots.h"
#include "effects/picture/animations.h"
#include "effects/show_frame.h"
#include "effects/text/letter_batch.h"
#include "engine/host.h"
#include "engine/rounding.h"

BobField bob_field;

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr int kMargin = 32;
constexpr int kGroups = 6;
constexpr float kBobFadeInStep = 2.0f;

// 0 to n inclusive; a range of 0 or less gives 0, and sums of settings are
// taken in 64 bits.
int Random(int64_t n) {
  if (n <= 0) return 0;
  return HostRandom(static_cast<int>(std::min<int64_t>(n, INT_MAX)));
}

// Gives left - 32 to right inclusive, so a bob can start just outside the left edge: for an area
// from 0 to 640, Random(672) leads to -32 to 640.
float RandomX(const BobFieldSettings& s) {
  return static_cast<float>(int64_t{s.area_left} - kMargin +
                            Random(int64_t{s.area_right} + kMargin - s.area_left));
}

float RandomY(const BobFieldSettings& s) {
  return static_cast<float>(int64_t{s.area_top} - kMargin + Random(int64_t{s.area_bottom} + kMargin - s.area_top));
}

// The group's speed: the front speed divided, never beyond it.
float GroupSpeed(float speed, float divisor) {
  const float v = speed / divisor;
  // A divisor below 1 would raise the speed: 2 divided by 0.01 is 200, and the front speed of 2 is
  // returned instead.
  if ((speed > 0.0f && v > speed) || (speed < 0.0f && v < speed)) return speed;
  return v;
}

// A wobble phase kept within one turn (the sine is the same), so that it
// never grows past float precision in a long show.
void Advance(float& phase, float step) {
  phase += step;
  // fmod keeps the sign and the angle: 365 becomes 5, and -365 becomes -5.
  if (std::fabs(phase) >= 360.0f && std::isfinite(phase)) phase = std::fmod(phase, 360.0f);
}

constexpr int kLastWholeDegree = 359;

// The sine of a wobble phase, the same value as computed directly: a whole
// degree's comes from the table, made with the same expression at the same
// point of the frame (the first that needs it), where a sine call costs
// about 60 ns under Wine, two a bob.
float WobbleSine(float phase_deg) {
  // The range is tested before rounding, so that a NaN or a huge phase is not converted to an
  // integer.
  const bool in_table = std::fabs(phase_deg) <= static_cast<float>(kLastWholeDegree);  // NaN is not
  const long whole = in_table ? NearestEven(phase_deg) : 0;
  // A phase of 45 is looked up, while 45.5 differs from its rounded value and is computed.
  if (!in_table || static_cast<float>(whole) != phase_deg) return std::sin(phase_deg * kDegreesToRadians);
  std::vector<float>& table = bob_field.whole_degree_sines;
  if (table.empty())
    for (int degree = -kLastWholeDegree; degree <= kLastWholeDegree; ++degree)
      table.push_back(std::sin(static_cast<float>(degree) * kDegreesToRadians));
  // The table begins at -359, so degree 0 is entry 359 and degree 359 is entry 718.
  return table[static_cast<size_t>(whole + kLastWholeDegree)];
}

// The direction of travel is tested along with the place. A bob put at right + 32 is already
// beyond the right edge, but it moves left, so the first test does not throw it back. The other
// coordinate is drawn anew, which keeps a bob from repeating its track.
void ReEnter(const BobFieldSettings& s, Bob& b) {
  if (b.x > static_cast<float>(s.area_right) && b.vx > 0.0f) {
    b.x = static_cast<float>(int64_t{s.area_left} - kMargin);
    b.y = RandomY(s);
  } else if (b.x < static_cast<float>(int64_t{s.area_left} - kMargin) && b.vx < 0.0f) {
    b.x = static_cast<float>(int64_t{s.area_right} + kMargin);
    b.y = RandomY(s);
  } else if (b.y > static_cast<float>(s.area_bottom) && b.vy > 0.0f) {
    b.x = RandomX(s);
    b.y = static_cast<float>(int64_t{s.area_top} - kMargin);
  } else if (b.y < static_cast<float>(int64_t{s.area_top} - kMargin) && b.vy < 0.0f) {
    b.x = RandomX(s);
    b.y = static_cast<float>(int64_t{s.area_bottom} + kMargin);
  }
}

}  // namespace

void BuildBobField() {
  BobFieldSettings& s = bob_field.settings;
  SlotCursor cursor(SlotId::ZO_ANMP);
  // The reads follow the slot's 17 fields in order. The two reserved ones must be read as well, or
  // the fields after them would shift by four bytes.
  s.picture_off = cursor.NextInt();
  s.reserved1 = cursor.NextInt();
  s.motion = cursor.NextInt();
  s.frame_mode = cursor.NextInt();
  s.bob_count = cursor.NextInt();
  s.area_left = cursor.NextInt();
  s.area_top = cursor.NextInt();
  s.area_right = cursor.NextInt();
  s.area_bottom = cursor.NextInt();
  s.speed_x = cursor.NextFloat();
  s.speed_y = cursor.NextFloat();
  s.wobble_x = cursor.NextInt();
  s.wobble_y = cursor.NextInt();
  s.wobble_speed_x = cursor.NextFloat();
  s.wobble_speed_y = cursor.NextFloat();
  s.reserved2 = cursor.NextInt();
  s.enabled = cursor.NextInt();
  // Leaving here keeps `built` false, which makes UpdateBobField do nothing.
  if (s.enabled == 0 || !animation2.sprite || s.bob_count <= 0 || s.enabled <= 0) return;

  const Animation& picture = animation2;
  const int32_t count = std::min(s.bob_count, kMaxBobs);
  const float sx = static_cast<float>(picture.scale_x_percent) / 100.0f;
  const float sy = static_cast<float>(picture.scale_y_percent) / 100.0f;
  const int32_t group_size = count / kGroups;
  float divisor = static_cast<float>(kGroups);
  int32_t counter = 0;
  float angle = 0.0f;
  // The count is at least 1 here, so this does not divide by zero. With 100 bobs the step is 0.9
  // degrees and the last bob stands near 89.1.
  const float angle_step = 90.0f / static_cast<float>(count);
  bob_field.bobs.assign(static_cast<size_t>(count), Bob{});
  for (Bob& b : bob_field.bobs) {
    b.sprite = s.picture_off == 0 ? picture.sprite : 0;
    b.frame_offset = s.frame_mode == 1 ? static_cast<float>(Random(picture.frame_count)) : 0.0f;
    // Runs from 20 at the first bob to nearly 100 at the last. As sx is a fraction, a picture
    // scale of 50 percent gives bobs from 10 to almost 50 percent.
    const float depth = std::sin(angle * kDegreesToRadians) * 80.0f + 20.0f;
    b.scale_x = sx * depth;
    b.scale_y = sy * depth;
    angle += angle_step;
    b.vx = GroupSpeed(s.speed_x, divisor);
    b.vy = GroupSpeed(s.speed_y, divisor);
    b.x = RandomX(s);
    b.y = RandomY(s);
    // Evens out only the scale; the speeds still differ by group.
    if (s.motion == 3) {
      b.scale_x = static_cast<float>(picture.scale_x_percent);
      b.scale_y = static_cast<float>(picture.scale_y_percent);
    }
    // With 100 bobs a group is 16, and the divisor goes 6, 5, 4, 3, 2, 1 over the first 96. The 4
    // left over get 0.01 in place of 0, which GroupSpeed cuts to the front speed.
    if (++counter >= group_size) {
      counter = 0;
      divisor -= 1.0f;
    }
    if (divisor == 0.0f) divisor = 0.01f;
    b.phase_x = static_cast<float>(Random(360));
    b.phase_y = static_cast<float>(Random(360));
    b.scale_x_percent = static_cast<int32_t>(RoundHalfAway(b.scale_x));
    b.scale_y_percent = static_cast<int32_t>(RoundHalfAway(b.scale_y));
    b.frame = static_cast<int32_t>(RoundHalfAway(b.frame_offset));
  }
  bob_field.built = true;
}

void UpdateBobField(uint32_t now_ms, float speed_factor) {
  const BobFieldSettings& s = bob_field.settings;
  ElementTimer& timer = element_timers[kTimerAnim2];
  if (s.enabled != 1 || !bob_field.built || !timer.IsShown(now_ms)) return;
  const float alpha = LayerAlpha(static_cast<float>(animation2.alpha), timer, kBobFadeInStep);
  for (Bob& b : bob_field.bobs) {
    float ox = 0.0f, oy = 0.0f;
    if (s.motion == 1 || s.motion == 2) {
      ox = WobbleSine(b.phase_x) * static_cast<float>(s.wobble_x);
      Advance(b.phase_x, speed_factor * s.wobble_speed_x);
    }
    if (s.motion == 2) {
      oy = WobbleSine(b.phase_y) * static_cast<float>(s.wobble_y);
      Advance(b.phase_y, speed_factor * s.wobble_speed_y);
    }
    BatchEntry entry;
    entry.sprite = b.sprite;
    // The wobble goes only into the drawn place; b.x and b.y hold the plain drift, so a swing past
    // an edge does not set off ReEnter.
    entry.x = static_cast<int32_t>(RoundHalfAway(b.x + ox));
    entry.y = static_cast<int32_t>(RoundHalfAway(b.y + oy));
    entry.alpha = alpha;
    entry.scale_x_percent = b.scale_x_percent;
    entry.scale_y_percent = b.scale_y_percent;
    entry.angle_deg = 0.0f;
    entry.pass_select = animation2.pass_select;
    entry.frame_offset = b.frame;
    AddBatchEntry(entry);
    // Moved after queueing, so the first frame shows the bobs where BuildBobField put them.
    b.x += speed_factor * b.vx;
    b.y += speed_factor * b.vy;
    ReEnter(s, b);
  }
}
