/*
 * Keeps one timer for each slot index and answers two questions a frame: is the element shown yet,
 * and how opaque. ReadStartTimes must run before StartElementTimers, because Start adds the delay
 * it read to the current time.
 */
#include "app/element_timers.h"

#include "app/template_slots.h"

ElementTimer element_timers[kTimedElementSlots];

namespace {

// The elements that have a fade-in switch, in the slot's order.
constexpr int kFadeInElements[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14};

bool IsTimedElement(int index) { return index != 9 && index != 15; }

}  // namespace

void ElementTimer::Start(uint32_t now_ms) {
  // A negative delay wraps in unsigned arithmetic to a moment before now_ms, so the element is
  // shown at once.
  start_ms = now_ms + static_cast<uint32_t>(start_delay_ms);
  fade_alpha = 0.0f;
  reached = false;
}

bool ElementTimer::IsShown(uint32_t now_ms) {
  if (!reached && static_cast<int32_t>(now_ms - start_ms) > 0) reached = true;
  return reached;
}

float ElementTimer::DrawAlpha(float full_alpha, float speed_factor, float step) {
  if (delay_ms > 0 && fade_in == 1) {
    // With step 2, speed 1 and full_alpha 255, call 127 returns 254 and call 128 is cut to 255.
    fade_alpha += step * speed_factor;
    if (fade_alpha > full_alpha) {
      fade_alpha = full_alpha;
      delay_ms = 0;
    }
    return fade_alpha;
  }
  return full_alpha;
}

void ReadStartTimes() {
  SlotCursor cursor(SlotId::ZO_STTM);
  for (ElementTimer& timer : element_timers) {
    timer.start_delay_ms = cursor.NextInt();
    timer.delay_ms = timer.start_delay_ms;
    timer.fade_in = 0;
  }
  for (int index : kFadeInElements) element_timers[index].fade_in = cursor.NextInt();
}

void StartElementTimers(uint32_t now_ms) {
  for (int i = 0; i < kTimedElementSlots; ++i)
    if (IsTimedElement(i)) element_timers[i].Start(now_ms);
}

void ClearFadeIn(ElementTimer& timer) {
  timer.delay_ms = 0;
  timer.fade_in = 0;
  timer.fade_alpha = 0.0f;
}
