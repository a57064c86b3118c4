#include "effects/text/scrollers.h"

#include <cmath>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "app/template_slots.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "engine/host.h"
#include "engine/rounding.h"
#include "engine/textures_sprites.h"

Scroller scrollers[2];

namespace {

constexpr float kDegreesToRadians = 0.0174533f;
constexpr uint32_t kPauseMs = 5000;
constexpr int kTextRoom = 1024;
constexpr int kControlFirst = 59;  // '[' .. backtick
constexpr int kControlPause = 64;

void ReadSettings(SlotId slot, ScrollerSettings& s) {
  SlotCursor cursor(slot);
  s.y = cursor.NextInt();
  s.scale_x_percent = cursor.NextInt();
  s.scale_y_percent = cursor.NextInt();
  s.mode = cursor.NextInt();
  s.letter_spacing = cursor.NextInt();
  s.font = cursor.NextInt();
  s.enabled = cursor.NextInt();
  s.wave_speed = cursor.NextFloat();
  s.wave_amplitude = cursor.NextInt();
  s.rotation_divisor = cursor.NextInt();
  s.table_step = cursor.NextInt();
  s.table_angle_step = cursor.NextInt();
  s.table_amplitude = cursor.NextInt();
}

// A table index after a step: above 720 it comes back by whole turns into
// 361..720 (one turn for every step up to a full turn), below 0 into 0..359.
int WrapTableIndex(int64_t index) {
  if (index > 720) return static_cast<int>(361 + (index - 361) % 360);
  if (index < 0) return static_cast<int>((index % 360 + 360) % 360);
  return static_cast<int>(index);
}

// `phase` past `limit` comes back by whole multiples of `turn` into
// (limit - turn, limit], as often as it takes: from up to one turn past the
// limit that is one subtraction.
float ReduceAbove(float phase, float limit, float turn) {
  if (!(phase > limit)) return phase;
  if (!std::isfinite(phase)) return limit;
  const double reduced = phase - turn * std::ceil((static_cast<double>(phase) - limit) / turn);
  const float result = static_cast<float>(reduced);
  return result > limit - turn && result <= limit ? result : limit;
}

int RoundToInt(float value) { return static_cast<int>(RoundHalfAway(value)); }

void ApplyControl(Scroller& s, int c) {
  static const int kSpeeds[] = {2, 4, 6, 8, 12};
  if (c == kControlPause) {
    s.pause_start_ms = HostTimeMs();
    s.paused_once = true;
  } else {
    s.scroll_speed = kSpeeds[c - kControlFirst];
  }
}

// The mode's values for the whole line (modes 3 and 4 set y per letter).
void SetLineValues(Scroller& s) {
  const ScrollerSettings& st = s.settings;
  switch (st.mode) {
    case 0:
      s.line_scale_y = st.scale_y_percent;
      s.line_y = static_cast<float>(st.y);
      s.line_angle = 0.0f;
      break;
    case 1:
      s.line_scale_y = RoundToInt(s.wave_value * static_cast<float>(st.scale_y_percent));
      s.line_y = static_cast<float>(st.y);
      s.line_angle = 0.0f;
      break;
    case 2:
    case 6:
    case 7:
      s.line_y = static_cast<float>(st.y) + s.wave_value * static_cast<float>(st.wave_amplitude);
      s.line_scale_y = st.scale_y_percent;
      s.line_angle = 0.0f;
      break;
    case 3:
    case 4:
      s.line_scale_y = st.scale_y_percent;
      s.line_angle = 0.0f;
      break;
    case 5:
      s.line_scale_y = st.scale_y_percent;
      s.line_y = static_cast<float>(st.y);
      s.line_angle -= static_cast<float>(s.scroll_speed);
      if (s.line_angle < 0.0f) s.line_angle += 360.0f;
      break;
    default:
      break;
  }
}

// The glyph index of the character at 1-based text position `pos`;
// negative outside the text.
int CharacterAt(const Scroller& s, int pos) {
  if (pos < 1 || pos > s.text_length) return -1;
  return GlyphIndex(s.text[static_cast<size_t>(pos - 1)]);
}

void QueueLetters(Scroller& s, int number, float alpha) {
  const ScrollerSettings& st = s.settings;
  const GlyphSet& glyphs = FontGlyphs(st.font);
  const int32_t pass_select = FontOf(st.font).pass_select;
  int pos = s.start_index;
  for (int i = 0; i <= s.slot_count; ++i) {
    int c = CharacterAt(s, pos);
    if (i == s.slot_count && c >= kControlFirst && c <= kControlPause && c != s.last_control) {
      ApplyControl(s, c);
      s.last_control = c;
      c = 0;
    }
    if (pos == 0) c = 0;
    const float x = s.scroll_offset + static_cast<float>(i) * static_cast<float>(st.letter_spacing);
    if (c >= 0 && c <= 60 && x < static_cast<float>(screen_width) && !(number == 2 && pos == 0)) {
      if (st.mode == 3 || st.mode == 4) {
        s.line_y = static_cast<float>(st.y) + s.tables.sine[s.table_index];
        s.table_index = WrapTableIndex(static_cast<int64_t>(s.table_index) + st.table_step);
        if (st.mode == 4)
          s.line_angle = st.rotation_divisor != 0
                             ? s.tables.cosine[s.table_index] / static_cast<float>(st.rotation_divisor)
                             : 0.0f;
      }
      BatchEntry entry;
      entry.sprite = glyphs.glyphs[c].sprite;
      entry.x = static_cast<int32_t>(x);
      entry.y = RoundToInt(s.line_y);
      entry.scale_x_percent = st.scale_x_percent;
      entry.scale_y_percent = s.line_scale_y;
      entry.alpha = alpha;
      entry.angle_deg = s.line_angle;
      entry.pass_select = pass_select;
      AddBatchEntry(entry);
    }
    if (++pos > s.text_length) pos = 1;
  }
}

}  // namespace

void ReadScrollerSlots() {
  ReadSettings(SlotId::ZOMK_S1, scrollers[0].settings);
  ReadSettings(SlotId::ZOMK_S2, scrollers[1].settings);
  BuildWaveTables();
}

void BuildWaveTables() {
  for (Scroller& s : scrollers) {
    const float amplitude = static_cast<float>(s.settings.table_amplitude);
    for (int i = 0; i < kWaveTableSize; ++i) {
      s.tables.sine[i] = std::sin(s.table_angle * kDegreesToRadians) * amplitude;
      s.tables.cosine[i] = std::cos(s.table_angle * kDegreesToRadians) * amplitude;
      s.table_angle += static_cast<float>(s.settings.table_angle_step);
      if (s.table_angle > 360.0f) s.table_angle -= 360.0f;
    }
    s.table_index = 1;
    s.wave_phase = 0.0f;
  }
}

void ReadScrollTexts() {
  SlotCursor cursor(SlotId::ZOMK_TX);
  for (Scroller& s : scrollers) s.text = cursor.Text(kTextRoom);
}

void SetupScroller(int number) {
  Scroller& s = scrollers[number - 1];
  ScrollerSettings& st = s.settings;
  s.start_index = 1;
  s.scroll_offset = 0.0f;
  s.text_length = static_cast<int>(s.text.size());
  s.scroll_speed = 2;
  s.line_y = static_cast<float>(st.y);
  if (st.font == 0 || st.font == 1)
    st.letter_spacing = RoundToInt(static_cast<float>(st.scale_x_percent) / 100.0f *
                                   static_cast<float>(SpriteWidth(FontGlyphs(st.font).glyphs[1].sprite)));
  // Without a distance between its letters the line cannot scroll: the
  // scroller stays off.
  s.off = st.letter_spacing <= 0;
  if (!s.off) s.slot_count = VisibleScreenWidth() / st.letter_spacing + 1;
}

void UpdateScrollerWave(int number, float speed_factor) {
  Scroller& s = scrollers[number - 1];
  const int mode = s.settings.mode;
  s.wave_value = std::sin(s.wave_phase * kDegreesToRadians);
  s.wave_phase += s.settings.wave_speed * speed_factor;
  if (mode < 6) {
    s.wave_phase = ReduceAbove(s.wave_phase, 360.0f, 360.0f);
    // A wave running backwards comes back by whole turns too: the sine is
    // the same.
    if (s.wave_phase < 0.0f && std::isfinite(s.wave_phase))
      s.wave_phase += 360.0f * std::ceil(-s.wave_phase / 360.0f);
  } else if (mode == 6) {
    s.wave_phase = ReduceAbove(s.wave_phase, 360.0f, 180.0f);
  } else if (mode == 7) {
    s.wave_phase = ReduceAbove(s.wave_phase, 180.0f, 180.0f);
  }
  // What no rule above confines (modes 6 and 7 running backwards, modes
  // above 7 either way) comes back by whole turns into (-360, 360]: the sine
  // is the same, and a phase that only grew would lose its fractions after
  // days and freeze the wave.
  if (std::isfinite(s.wave_phase) && std::fabs(s.wave_phase) > 360.0f)
    s.wave_phase = static_cast<float>(std::fmod(static_cast<double>(s.wave_phase), 360.0));
}

void UpdateScroller(int number, uint32_t now_ms, float speed_factor) {
  Scroller& s = scrollers[number - 1];
  const ScrollerSettings& st = s.settings;
  ElementTimer& timer = element_timers[number == 1 ? kTimerScroller1 : kTimerScroller2];
  if (st.enabled != 1 || s.off || !timer.IsShown(now_ms)) return;

  const int saved = s.table_index;
  const float alpha = timer.DrawAlpha(255.0f, speed_factor, kFadeInStep);
  SetLineValues(s);
  QueueLetters(s, number, alpha);
  const bool table_mode = st.mode == 3 || st.mode == 4;
  if (table_mode) s.table_index = WrapTableIndex(static_cast<int64_t>(saved) + 1);

  const bool paused = s.paused_once && static_cast<int32_t>(now_ms - s.pause_start_ms) < static_cast<int32_t>(kPauseMs);
  const float speed = paused ? 0.0f : static_cast<float>(s.scroll_speed);
  s.scroll_offset -= speed_factor * speed;
  // At a low frame rate the line may move past more than one letter in a
  // frame: each letter it passes is taken off.
  while (s.scroll_offset < -static_cast<float>(st.letter_spacing)) {
    s.scroll_offset += static_cast<float>(st.letter_spacing);
    s.start_index += 1;
    s.last_control = -1;
    if (s.start_index == s.text_length) s.start_index = 0;
    if (table_mode) s.table_index = WrapTableIndex(static_cast<int64_t>(saved) + st.table_step);
  }
}
