/*
 * Builds, moves and retires the letters of one page in the shared pager state. BuildPageLetters
 * gives each visible character a start state, targets and a start time; StartPageOut later
 * replaces the targets and times for leaving. UpdatePageLetters moves the letters whose time has
 * come, appends a batch entry for each, and changes the mode once all have arrived or gone. That
 * relies on the caller storing BuildPageLetters' result in letter_count and resetting
 * removed_count when a page starts to leave.
 */
#include "effects/text/page_letters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/main_settings.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "effects/text/pager.h"
#include "engine/host.h"
#include "engine/rounding.h"

namespace {

constexpr int kLettersPerEdge = 15;

// A uniform value from 0 to `n` ms; products of counts and delays are taken
// in 64 bits and a range of 0 or less gives 0.
int64_t RandomUpTo(int64_t n) {
  if (n <= 0) return 0;
  return HostRandom(static_cast<int>(n > INT_MAX ? INT_MAX : n));
}

// A time stamp `offset` ms after `base` on the wrapping millisecond clock.
uint32_t After(uint32_t base, int64_t offset) { return base + static_cast<uint32_t>(offset); }

int32_t Round(float value) { return static_cast<int32_t>(RoundHalfAway(value)); }

// Sums of settings, taken in 64 bits and kept as the 32-bit value they wrap
// to, so that no setting overflows.
int32_t Sum(int64_t value) { return static_cast<int32_t>(value); }

// A place beyond a screen edge, taken in 64 bits: it stays beyond the edge
// however large the template's screen is.
int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// trunc toward zero, as an integer target is compared with.
int64_t Trunc(float value) { return std::isfinite(value) ? static_cast<int64_t>(value) : 0; }

void ApproachUp(float& current, int32_t target, float step) {
  if (Trunc(current) < target) {
    current += step;
    if (current > static_cast<float>(target)) current = static_cast<float>(target);
  }
}

void ApproachDown(float& current, int32_t target, float step) {
  if (Trunc(current) > target) {
    current -= step;
    if (current < static_cast<float>(target)) current = static_cast<float>(target);
  }
}

// The line-by-line pattern of timing 4: the lines of the page count down
// from the last letter's line, each one line delay apart.
void StartByLinesFromTheEnd(Pager& p, uint32_t now, int32_t line_delay_ms) {
  if (p.letters.empty()) return;
  int64_t g = p.letters.back().line;
  int32_t prev = 0;
  for (PageLetter& letter : p.letters) {
    if (letter.line != prev) {
      prev = letter.line;
      g -= 1;
    }
    letter.start_ms = After(now, g * line_delay_ms);
  }
}

// Where a letter at 1-based position `p` on page line `e` starts when it
// comes from a screen edge: left, top, right, bottom by turns of lines.
void EdgeStart(PageLetter& letter, int e, int p) {
  switch (e % 4) {
    case 0:
      letter.x = -32.0f;
      letter.y = static_cast<float>(int64_t{screen_height} - p * 20);
      break;
    case 1:
      letter.y = -32.0f;
      letter.x = static_cast<float>(p * 32);
      break;
    case 2:
      letter.x = static_cast<float>(screen_width);
      letter.y = static_cast<float>(p * 20);
      break;
    default:
      letter.y = static_cast<float>(screen_height);
      letter.x = static_cast<float>(int64_t{screen_width} - p * 32);
      break;
  }
}

// The out-target of the k-th letter (0-based) when the page leaves to the
// screen edges, fifteen letters an edge.
void EdgeTarget(PageLetter& letter, size_t k) {
  // Letter 17 is number 2 of the second group, so it leaves over the top edge towards x 84, y
  // -100. Letter 60 is back at the left edge.
  const int i = static_cast<int>(k % kLettersPerEdge);
  switch ((k / kLettersPerEdge) % 4) {
    case 0:
      letter.target_x = -100;
      letter.target_y = Clamped(int64_t{screen_height} - i * 40);
      break;
    case 1:
      letter.target_y = -100;
      letter.target_x = i * 42;
      break;
    case 2:
      letter.target_x = Clamped(int64_t{screen_width} + 10);
      letter.target_y = i * 40;
      break;
    default:
      letter.target_y = Clamped(int64_t{screen_height} + 10);
      letter.target_x = Clamped(int64_t{screen_width} - i * 42);
      break;
  }
}

void UseInSpeeds(Pager& p) {
  p.position_speed = static_cast<float>(p.settings.in_position_speed);
  p.scale_speed = static_cast<float>(p.settings.in_scale_speed);
  p.rotation_speed = static_cast<float>(p.settings.in_rotation_speed);
  p.transparency_speed = static_cast<float>(p.settings.in_transparency_speed);
}

void UseOutSpeeds(Pager& p) {
  p.position_speed = static_cast<float>(p.settings.out_position_speed);
  p.scale_speed = static_cast<float>(p.settings.out_scale_speed);
  p.rotation_speed = static_cast<float>(p.settings.out_rotation_speed);
  p.transparency_speed = static_cast<float>(p.settings.out_transparency_speed);
}

void MoveLetter(Pager& p, PageLetter& letter, float sf) {
  const PagerSettings& s = p.settings;
  const bool in = p.mode == kPagerIn;
  ApproachUp(letter.alpha, letter.target_alpha, sf * p.transparency_speed);
  ApproachUp(letter.x, letter.target_x, sf * p.position_speed);
  ApproachUp(letter.y, letter.target_y, sf * p.position_speed);
  ApproachUp(letter.scale_x, letter.target_scale_x, sf * p.scale_speed);
  ApproachUp(letter.scale_y, letter.target_scale_y, sf * p.scale_speed);
  const int64_t angle = Trunc(letter.angle);
  // Angles from 1 to 179 turn down to 0; those from 180 go up past 360, which becomes 0, so each
  // takes the shorter way. With a step of 4, 90 comes down to 2 and then 0, and 350 goes 354, 358,
  // 0.
  if (in && angle >= 1 && angle <= 179) {
    letter.angle -= sf * static_cast<float>(s.in_rotation_speed);
    if (letter.angle < 0.0f) letter.angle = 0.0f;
  }
  if (!in) letter.angle += sf * static_cast<float>(s.out_spin);
  ApproachDown(letter.alpha, letter.target_alpha, sf * p.transparency_speed);
  ApproachDown(letter.x, letter.target_x, sf * p.position_speed);
  ApproachDown(letter.y, letter.target_y, sf * p.position_speed);
  ApproachDown(letter.scale_x, letter.target_scale_x, sf * p.scale_speed);
  ApproachDown(letter.scale_y, letter.target_scale_y, sf * p.scale_speed);
  const int64_t turned = Trunc(letter.angle);
  if (in && turned >= 180 && turned <= 360) {
    letter.angle += sf * p.rotation_speed;
    if (letter.angle > 360.0f) letter.angle = 0.0f;
  }
  // Adds to the same step above, so a leaving letter turns by twice out_spin a frame: 3 gives 6
  // degrees at speed factor 1.
  if (!in) letter.angle += sf * static_cast<float>(s.out_spin);
}

int ArrivedProperties(const PageLetter& letter) {
  return (Trunc(letter.x) == letter.target_x) + (Trunc(letter.y) == letter.target_y) +
         (Trunc(letter.alpha) == letter.target_alpha) + (Trunc(letter.scale_x) == letter.target_scale_x) +
         (Trunc(letter.scale_y) == letter.target_scale_y) + (Trunc(letter.angle) == 0);
}

bool Removed(const PagerSettings& s, const PageLetter& letter) {
  // With placement 1 the letter stays where it stands, so its position would match the target
  // almost at once; only alpha or scale may remove it then.
  return (s.out_placement != 1 && Trunc(letter.x) == letter.target_x && Trunc(letter.y) == letter.target_y) ||
         letter.alpha <= 1.0f || letter.scale_x <= 0.0f || letter.scale_y <= 0.0f;
}

}  // namespace

int BuildPageLetters(int page) {
  Pager& p = pager;
  const PagerSettings& s = p.settings;
  p.letters.clear();
  if (p.lines.empty() || s.lines_per_page <= 0) return 0;
  const uint32_t now = HostTimeMs();
  const size_t first = static_cast<size_t>(page) * static_cast<size_t>(s.lines_per_page);
  const size_t end = std::min(first + static_cast<size_t>(s.lines_per_page), p.lines.size());
  const GlyphSet& glyphs = FontGlyphs(s.font);

  for (size_t l = first; l < end; ++l) {
    const int e = static_cast<int>(l - first);
    const std::string& text = p.lines[l];
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = GlyphIndex(text[i]);
      // Index 0 is the space. It gets no letter, and neither do codes without a glyph, but pos
      // comes from the character index, so the gap remains: in "A B" with a spacing of 32, B
      // stands 64 to the right of A.
      if (c < 1 || c > 60) continue;
      const int pos = static_cast<int>(i) + 1;
      PageLetter letter;
      letter.sprite = glyphs.glyphs[c].sprite;
      letter.x = static_cast<float>(s.start_x);
      letter.y = static_cast<float>(s.start_y);
      letter.alpha = static_cast<float>(s.start_alpha);
      letter.scale_x = static_cast<float>(s.start_scale_x_percent);
      letter.scale_y = static_cast<float>(s.start_scale_y_percent);
      letter.angle = s.start_angle == -1 ? static_cast<float>(HostRandom(360))
                                         : std::fabs(static_cast<float>(s.start_angle));
      letter.line = static_cast<int32_t>(l);
      letter.line_slot = e - 1;
      letter.target_x = Sum(s.text_x + static_cast<int64_t>(pos - 1) * s.letter_spacing);
      letter.target_y = Sum(s.text_y + static_cast<int64_t>(e) * (static_cast<int64_t>(s.line_spacing) + s.line_gap));
      letter.target_alpha = 255;
      letter.target_scale_x = s.scale_x_percent;
      letter.target_scale_y = s.scale_y_percent;
      int64_t start = static_cast<int64_t>(e) * s.in_line_delay_ms;
      const int64_t n = static_cast<int64_t>(p.letters.size()) + 1;
      if (s.in_timing == 0) start += n * s.in_letter_delay_ms;
      if (s.in_timing == 3) start += static_cast<int64_t>(e) * s.in_letter_delay_ms;
      letter.start_ms = After(now, start);
      if (s.in_placement == 1) {
        letter.x = static_cast<float>(letter.target_x);
        letter.y = static_cast<float>(letter.target_y);
      } else if (s.in_placement == 2) {
        EdgeStart(letter, e, pos);
      } else if (s.in_placement == 3) {
        // Shifts the letter by the distance from the text origin to the start point, which keeps
        // the page's layout. With text_x 100 and start_x -500, each letter starts 600 left of its
        // place.
        letter.x = static_cast<float>(letter.target_x + (static_cast<int64_t>(s.start_x) - s.text_x));
        letter.y = static_cast<float>(letter.target_y + (static_cast<int64_t>(s.start_y) - s.text_y));
      }
      p.letters.push_back(letter);
    }
  }

  const int64_t count = static_cast<int64_t>(p.letters.size());
  // These timings need the final letter count, so they wait for the loop to end. Timing 2 reverses
  // the order: of 10 letters, the first waits 10 more letter delays and the last 1. Timing 4
  // replaces the times set above.
  if (s.in_timing == 1) {
    for (PageLetter& letter : p.letters)
      letter.start_ms = After(letter.start_ms, RandomUpTo(count * s.in_letter_delay_ms));
  } else if (s.in_timing == 2) {
    int64_t k = count;
    for (PageLetter& letter : p.letters) letter.start_ms = After(letter.start_ms, k-- * s.in_letter_delay_ms);
  } else if (s.in_timing == 4) {
    StartByLinesFromTheEnd(p, now, s.in_line_delay_ms);
  }
  return static_cast<int>(count);
}

void StartPageOut() {
  Pager& p = pager;
  const PagerSettings& s = p.settings;
  const uint32_t now = HostTimeMs();
  const int64_t count = static_cast<int64_t>(p.letters.size());
  // Counts on from the letter count: with 10 letters and a delay of 20 ms, timing 0 holds the
  // first for 200 ms and the last for 380 ms, besides the line part.
  int64_t r = count;
  for (size_t k = 0; k < p.letters.size(); ++k) {
    PageLetter& letter = p.letters[k];
    // line_slot is -1 on the page's first line, so this part can be negative. After then wraps a
    // negative total to a stamp before now, which UpdatePageLetters reads as already past.
    int64_t start = static_cast<int64_t>(letter.line_slot) * s.out_line_delay_ms;
    if (s.out_timing == 0) start += r * s.out_letter_delay_ms;
    if (s.out_timing == 1) start += RandomUpTo(r * s.out_letter_delay_ms);
    letter.start_ms = After(now, start);
    letter.target_x = s.out_x;
    letter.target_y = s.out_y;
    letter.target_alpha = s.out_alpha;
    letter.target_scale_x = s.out_scale_x_percent;
    letter.target_scale_y = s.out_scale_y_percent;
    if (s.out_placement == 1) {
      letter.target_x = Round(letter.x);
      letter.target_y = Round(letter.y);
    } else if (s.out_placement == 2) {
      EdgeTarget(letter, k);
    } else if (s.out_placement == 3) {
      letter.target_x = Round(letter.x + static_cast<float>(static_cast<int64_t>(s.out_x) - s.text_x));
      letter.target_y = Round(letter.y + static_cast<float>(static_cast<int64_t>(s.out_y) - s.text_y));
    }
    r += 1;
  }
  if (s.out_timing == 4) {
    StartByLinesFromTheEnd(p, now, s.out_line_delay_ms);
  } else if (s.out_timing == 2) {
    // Counts down to count + 1, so the order is reversed: of 10 letters, the first waits 20 letter
    // delays and the last 11.
    int64_t h = 2 * count;
    for (PageLetter& letter : p.letters) letter.start_ms = After(letter.start_ms, h-- * s.out_letter_delay_ms);
  }
}

void UpdatePageLetters(uint32_t now_ms, float speed_factor) {
  if (!PagerRuns(now_ms)) return;
  Pager& p = pager;
  const PagerSettings& s = p.settings;
  const int32_t pass_select = FontOf(s.font).pass_select;
  int64_t arrived = 0;
  for (size_t k = 0; k < p.letters.size();) {
    PageLetter& letter = p.letters[k];
    const bool moving = p.mode == kPagerIn || p.mode == kPagerOut;
    // The signed difference stays right across the clock's wrap; a start time still ahead gives a
    // negative value and the letter waits.
    if (moving && static_cast<int32_t>(now_ms - letter.start_ms) > 0) MoveLetter(p, letter, speed_factor);
    if (p.mode == kPagerIn) {
      arrived += ArrivedProperties(letter);
      // A letter adds at most 6, one for each property in place, so the total is reached only at
      // the last letter with every one arrived: 20 letters need 120.
      if (arrived == 6 * static_cast<int64_t>(p.letter_count)) {
        p.mode = kPagerShown;
        p.mode_time_ms = HostTimeMs();
        p.user_trigger = false;
      }
      // Set after the move, so these speeds apply from the next letter on.
      UseInSpeeds(p);
    }
    BatchEntry entry;
    entry.sprite = letter.sprite;
    entry.x = Round(letter.x);
    entry.y = Round(letter.y);
    entry.scale_x_percent = Round(letter.scale_x);
    entry.scale_y_percent = Round(letter.scale_y);
    entry.alpha = letter.alpha;
    entry.angle_deg = letter.angle;
    entry.pass_select = pass_select;
    AddBatchEntry(entry);
    if (p.mode == kPagerOut) {
      const bool removed = Removed(s, letter);
      if (removed) {
        // Erasing brings the next letter to index k, so the continue below skips the increment.
        // The reference must not be read after this.
        p.letters.erase(p.letters.begin() + static_cast<std::ptrdiff_t>(k));
        p.removed_count += 1;
      }
      if (p.removed_count >= p.letter_count) {
        p.mode = kPagerGap;
        p.mode_time_ms = HostTimeMs();
      }
      UseOutSpeeds(p);
      if (removed) continue;
    }
    ++k;
  }
}
