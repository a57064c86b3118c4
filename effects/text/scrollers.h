// The two sine scrollers (ZOMK_S1, ZOMK_S2 and their texts in ZOMK_TX): a
// line of bitmap letters that enters at the right edge, moves left and
// repeats its text, on a wave, letter by letter through a table, flipped or
// spinning; control characters in the text set the speed or pause it.
#pragma once

#include <cstdint>
#include <string>

constexpr int kWaveTableSize = 721;  // indices 0..720

struct ScrollerSettings {
  int32_t y = 0;
  int32_t scale_x_percent = 0;
  int32_t scale_y_percent = 0;
  int32_t mode = 0;            // 0..7
  int32_t letter_spacing = 0;  // replaced at set-up for fonts 0 and 1
  int32_t font = 0;            // 0 Font1, any other Font2
  int32_t enabled = 0;         // 1: the scroller runs
  float wave_speed = 0.0f;     // degrees per frame at 60 frames per second
  int32_t wave_amplitude = 0;
  int32_t rotation_divisor = 0;
  int32_t table_step = 0;
  int32_t table_angle_step = 0;
  int32_t table_amplitude = 0;
};

struct WaveTables {
  float sine[kWaveTableSize] = {};
  float cosine[kWaveTableSize] = {};
};

struct Scroller {
  ScrollerSettings settings;
  WaveTables tables;
  float table_angle = 4.0f;   // the tables' running angle
  float wave_phase = 0.0f;    // degrees
  float wave_value = 0.0f;    // sine of the phase before the frame's advance
  int table_index = 1;
  std::string text;
  int text_length = 0;
  int slot_count = 0;         // the last letter slot
  int start_index = 1;        // 1-based text position shown in slot 0; 0: the blank
  float scroll_offset = 0.0f; // x of slot 0
  int scroll_speed = 2;       // pixels per frame at 60 frames per second
  uint32_t pause_start_ms = 0;
  bool paused_once = false;   // a pause character has been acted on
  int last_control = 0;
  float line_angle = 0.0f;
  float line_y = 0.0f;
  int line_scale_y = 0;
  bool off = false;           // set up with no letter spacing: never runs
};

// scrollers[0] is scroller 1, scrollers[1] scroller 2.
extern Scroller scrollers[2];

// Reads ZOMK_S1 and ZOMK_S2, then builds both scrollers' wave tables.
void ReadScrollerSlots();
void BuildWaveTables();
// Reads the two scroller texts of ZOMK_TX.
void ReadScrollTexts();
// scroller: 1 or 2. Needs the fonts.
void SetupScroller(int scroller);

// scroller: 1 or 2.
void UpdateScrollerWave(int scroller, float speed_factor);
// Moves the scroller's text and appends its letters to the letter batch.
void UpdateScroller(int scroller, uint32_t now_ms, float speed_factor);
