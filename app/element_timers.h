// The timed elements: each layer's start delay and fade-in switch (slot
// ZO_STTM) and the timer that tells the layer, frame by frame, whether it is
// shown yet and with which alpha.
#pragma once

#include <cstdint>

// Timer indices. 9 and 15 have a delay field in the slot and no element.
enum TimedElement : int {
  kTimerAnim1 = 0,      // animation 1
  kTimerAnim2 = 1,      // animation 2 and the bobs drawn from its picture
  kTimerScroller1 = 2,
  kTimerScroller2 = 3,
  kTimerPager = 4,      // gates the pager; its fade-in switch has no effect
  kTimerLogo = 5,
  kTimerBorder = 6,
  kTimerSign = 7,       // no fade-in switch; fade_alpha is the sign's own alpha
  kTimerTrainer = 8,    // trainer menu and trainer bar
  kTimerGfx1 = 10,      // picture sprites 1 to 5: 10 to 14
  kTimerGfx5 = 14,
};

constexpr int kTimedElementSlots = 16;

// Alpha a fading-in element gains per frame at 60 frames per second.
constexpr float kFadeInStep = 2.0f;
constexpr float kPictureFadeInStep = 5.0f;  // the picture sprites

struct ElementTimer {
  int32_t start_delay_ms = 0;  // from the slot
  int32_t fade_in = 0;         // from the slot; 1: fades in when it starts
  uint32_t start_ms = 0;       // the moment from which the element is shown
  float fade_alpha = 0.0f;     // the alpha while it fades in
  int32_t delay_ms = 0;        // working copy of start_delay_ms; 0 once the fade-in is over
  bool reached = false;        // the clock has passed start_ms since the start

  // Shown from now_ms + start_delay_ms on, from alpha 0.
  void Start(uint32_t now_ms);
  // Strictly after start_ms, by the signed 32-bit difference, so that the
  // clock's wrap (every 49.7 days) neither hides a shown element nor shows
  // a waiting one early; once reached it stays shown, so that a show that
  // runs for more than 2^31 ms does not hide it again.
  bool IsShown(uint32_t now_ms);
  // The alpha to draw a shown element with: while it has a delay and fades
  // in, fade_alpha grows by step x speed_factor each call until it passes
  // full_alpha (then the delay reads 0); otherwise full_alpha.
  float DrawAlpha(float full_alpha, float speed_factor, float step);
};

// Indexed by TimedElement.
extern ElementTimer element_timers[kTimedElementSlots];

// Reads ZO_STTM into the timers: the 16 delays, then the 13 fade-in
// switches of the elements 0 to 6, 8 and 10 to 14.
void ReadStartTimes();

// Starts every timer of an element (0 to 8, 10 to 14) at now_ms.
void StartElementTimers(uint32_t now_ms);

// An element that does not wait for its timer (the opening animation):
// no delay, no fade-in.
void ClearFadeIn(ElementTimer& timer);
