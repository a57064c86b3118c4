// The bob field (ZO_ANMP): copies of animation 2's picture drifting over an
// area in six depth groups, larger and faster towards the front, optionally
// wobbling, re-entering on the far side; appended to the letter batch.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object_list.h"

struct BobFieldSettings {
  int32_t picture_off = 0;  // not 0: the bobs carry no sprite
  int32_t reserved1 = 0;
  int32_t motion = 0;       // 1 wobble across, 2 both ways, 3 picture's own scale, else depth scaling
  int32_t frame_mode = 0;   // 1: a random frame offset per bob
  int32_t bob_count = 0;
  int32_t area_left = 0;
  int32_t area_top = 0;
  int32_t area_right = 0;
  int32_t area_bottom = 0;
  float speed_x = 0.0f;     // the front group's speed, pixels per frame at 60 frames per second
  float speed_y = 0.0f;
  int32_t wobble_x = 0;
  int32_t wobble_y = 0;
  float wobble_speed_x = 0.0f;  // degrees per frame
  float wobble_speed_y = 0.0f;
  int32_t reserved2 = 0;
  int32_t enabled = 0;
};

struct Bob {
  Handle sprite = 0;
  float x = 0.0f;
  float y = 0.0f;
  float frame_offset = 0.0f;
  float scale_x = 0.0f;  // percent
  float scale_y = 0.0f;
  float vx = 0.0f;
  float vy = 0.0f;
  float phase_x = 0.0f;  // degrees
  float phase_y = 0.0f;
  // The batch entry's scales and frame offset: the fields above rounded,
  // once, since they never change.
  int32_t scale_x_percent = 0;
  int32_t scale_y_percent = 0;
  int32_t frame = 0;
};

// The most bobs a field holds; a larger count is cut to it.
constexpr int32_t kMaxBobs = 100000;

struct BobField {
  BobFieldSettings settings;
  std::vector<Bob> bobs;
  bool built = false;
  // The wobble's sines of the whole degrees -359 to 359, made as the first
  // frame needs them: a phase stays whole while the wobble speeds times
  // the speed factor are (at 60 frames per second with whole speeds).
  std::vector<float> whole_degree_sines;
};

extern BobField bob_field;

// Start-up: reads ZO_ANMP and, when the field is on and animation 2 has a
// picture, places the bobs.
void BuildBobField();
void UpdateBobField(uint32_t now_ms, float speed_factor);
