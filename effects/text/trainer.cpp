/*
 * Reads a menu of switchable text lines from template slots, then each frame queues its letters,
 * handles input and draws a highlight bar. LoadTrainer fills the settings, pieces and entries, and
 * RebuildTrainerLetters flattens the entries into a list of placed letters that UpdateTrainer
 * copies to the letter batch. Activating an entry flips its state and rebuilds that list after the
 * frame's letters were queued, so the new text shows from the next update. The bar can be drawn
 * from UpdateTrainer or DrawTrainerBar, and both use the bar_y and trainer_alpha that
 * UpdateTrainer stored.
 */
#include "effects/text/trainer.h"

#include <algorithm>
#include <cmath>

#include "app/element_timers.h"
#include "app/stacking_list.h"
#include "app/template_slots.h"
#include "effects/show_frame.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/textures_sprites.h"

TrainerMenu trainer_menu;

namespace {

constexpr int kCarriageReturn = 13;
constexpr float kTrainerFadeInStep = 2.0f;
// The position in this array is the entry number: F1 activates entry 0 and F12 entry 11.
constexpr int kFunctionKeys[12] = {kKeyF1, kKeyF1 + 1, kKeyF1 + 2, kKeyF1 + 3, kKeyF1 + 4, kKeyF1 + 5,
                                   kKeyF1 + 6, kKeyF1 + 7, kKeyF1 + 8, kKeyF10, kKeyF11, kKeyF12};

// The entry must be a valid index, as nothing is checked here. The state flips between 0 and 1,
// and the letters must be rebuilt because they hold the sprites of the text shown before.
void Activate(TrainerMenu& t, int entry) {
  TrainerEntry& e = t.entries[static_cast<size_t>(entry)];
  e.state = 1 - e.state;
  t.selected_entry = entry;
  RebuildTrainerLetters();
}

void ReadInput(TrainerMenu& t) {
  const TrainerSettings& s = t.settings;
  const int count = t.entry_count;
  switch (s.input_mode) {
    case 0:
      // With 3 entries, Down on entry 2 gives 3 and wraps to 0, and Up on entry 0 wraps to 2. This
      // relies on the caller's check that there is at least one entry.
      if (KeyHit(kKeyDown) && ++t.cursor > count - 1) t.cursor = 0;
      if (KeyHit(kKeyUp) && --t.cursor < 0) t.cursor = count - 1;
      if (KeyHit(kKeyEnter)) Activate(t, t.cursor);
      break;
    case 1: {
      const int64_t mx = show.window_mouse_x, my = show.window_mouse_y;
      // Both edges are excluded: menu_x 100, entry_length 20 and letter_spacing 16 accept columns
      // 101 to 419. The 64-bit product keeps large slot values from overflowing.
      if (mx > s.menu_x && mx < int64_t{s.menu_x} + int64_t{s.entry_length} * s.letter_spacing)
        for (int i = 0; i < count; ++i) {
          const int64_t row = t.entries[static_cast<size_t>(i)].row_y;
          // A row is line_spacing high without the line_gap, so a pointer in the gap leaves the
          // cursor on its last entry.
          if (my > row && my < row + s.line_spacing) t.cursor = i;
        }
      // The latch holds one press to one activation; without it the entry would flip on every
      // frame the button stays down.
      if (MouseDown(0) && t.click_latch == 0 && HostIsForeground()) {
        t.click_latch = 1;
        Activate(t, t.cursor);
      }
      if (MouseUp(0) && t.click_latch == 1) t.click_latch = 0;
      break;
    }
    case 2:
      for (int k = 0; k < 12; ++k)
        if (KeyHit(kFunctionKeys[k]) && k <= count - 1) {
          t.cursor = k;
          Activate(t, k);
        }
      break;
    default:
      break;
  }
}

// A menu of no entries has no bar. One whose text gives no pieces never
// runs, but its bar is still queued in the late pass, with the alpha 0 of
// a menu that never ran.
bool HasBar(const TrainerMenu& t) { return t.bar && t.settings.entry_count > 0; }

}  // namespace

// With entry_length 5, "ABCDEFG", CR, LF, "HI" gives "ABCDE" and "HI". A text ending in CR LF
// gives an empty last piece.
std::vector<std::string> SplitTrainerText(const std::string& text, int32_t entry_length) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  // A length of zero or less keeps the number of pieces but makes each one empty.
  const size_t keep = entry_length > 0 ? static_cast<size_t>(entry_length) : 0;
  std::string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kCarriageReturn) {
      pieces.push_back(piece.substr(0, keep));
      piece.clear();
      ++i;  // the LF
      continue;
    }
    piece += text[i];
  }
  pieces.push_back(piece.substr(0, keep));
  return pieces;
}

void RebuildTrainerLetters() {
  TrainerMenu& t = trainer_menu;
  const TrainerSettings& s = t.settings;
  t.letters.clear();
  if (t.pieces.empty()) return;
  const GlyphSet& glyphs = FontGlyphs(s.font);
  for (size_t i = 0; i < t.entries.size(); ++i) {
    TrainerEntry& entry = t.entries[i];
    const std::string& text = entry.state == 0 ? entry.first_text : entry.second_text;
    // With menu_y 50, line_spacing 16 and line_gap 4, entry 2 lies at 50 + 2 * 20 = 90.
    const int32_t y = static_cast<int32_t>(s.menu_y + static_cast<int64_t>(i) * (int64_t{s.line_spacing} + s.line_gap));
    for (size_t p = 0; p < text.size(); ++p) {
      const int c = GlyphIndex(text[p]);
      // A character without a drawable glyph adds no letter, but p still counts it, so it leaves a
      // gap one letter_spacing wide.
      if (c < 1 || c > 60) continue;
      entry.row_y = y;
      TrainerLetter letter;
      letter.sprite = glyphs.glyphs[c].sprite;
      letter.x = static_cast<int32_t>(s.menu_x + static_cast<int64_t>(p) * s.letter_spacing);
      letter.y = y;
      letter.scale_x = s.scale_x_percent;
      letter.scale_y = s.scale_y_percent;
      t.letters.push_back(letter);
    }
  }
}

void LoadTrainer() {
  TrainerMenu& t = trainer_menu;
  TrainerSettings& s = t.settings;
  SlotCursor cursor(SlotId::ZOMK_TR);
  int32_t* fields[] = {&s.entry_count,   &s.entry_length,        &s.menu_x,          &s.menu_y,
                       &s.scale_x_percent, &s.scale_y_percent,   &s.letter_spacing,  &s.line_spacing,
                       &s.line_gap,      &s.enabled,             &s.font,            &s.input_mode,
                       &s.exit_on_last,  &s.bar_blend_src,       &s.bar_blend_dst,   &s.reserved1,
                       &s.bar_scale_x_percent, &s.bar_pass_select, &s.reserved2,     &s.bar_x,
                       &s.trainer_text_length};
  // The order of the array is the order of the values in the slot, so moving one shifts the
  // meaning of those after it. The text length comes last because the text itself is read next.
  for (int32_t* field : fields) *field = cursor.NextInt();
  t.exit_on_last = s.exit_on_last;
  t.pieces = SplitTrainerText(cursor.CountedText(s.trainer_text_length), s.entry_length);
  // The menu has at most as many entries as the text has pieces; a second
  // text the text does not hold is empty.
  t.entry_count = std::clamp<int32_t>(s.entry_count, 0, static_cast<int32_t>(t.pieces.size()));
  t.entries.assign(static_cast<size_t>(t.entry_count), TrainerEntry{});
  for (int32_t i = 0; i < t.entry_count; ++i) {
    t.entries[static_cast<size_t>(i)].first_text = t.pieces[static_cast<size_t>(i)];
    // Second texts start after the slot's own entry_count, not the clamped one. With 3 entries and
    // 5 pieces, entry 0 pairs with piece 3, entry 1 with piece 4, and entry 2 has no second text.
    const int64_t second = int64_t{i} + s.entry_count;
    if (second < static_cast<int64_t>(t.pieces.size()))
      t.entries[static_cast<size_t>(i)].second_text = t.pieces[static_cast<size_t>(second)];
  }
  RebuildTrainerLetters();

  SlotCursor bar_slot(SlotId::ZOMK_TB);
  const int32_t bar_length = bar_slot.NextInt();
  if (bar_length <= 0) return;
  const SlotPayload payload = bar_slot.Payload();
  t.bar = LoadSpriteFromMemory(payload.data, static_cast<int>(UsedPayloadLength(bar_length, payload.room)));
  SetSpriteBlend(t.bar, s.bar_blend_src, s.bar_blend_dst);
  // The bar has its own width scale but shares the letters' height scale.
  ScaleSprite(t.bar, static_cast<float>(s.bar_scale_x_percent), static_cast<float>(s.scale_y_percent));
  if (t.bar) AddElementSprite(kStackTrainerBar, t.bar);
}

void UpdateTrainer(uint32_t now_ms, float) {
  TrainerMenu& t = trainer_menu;
  const TrainerSettings& s = t.settings;
  ElementTimer& timer = element_timers[kTimerTrainer];
  if (t.pieces.empty() || s.enabled == 0 || !timer.IsShown(now_ms)) return;
  t.trainer_alpha = LayerAlpha(255.0f, timer, kTrainerFadeInStep);
  // The bar row is taken before the input is read, so the bar follows a cursor move one update
  // later.
  if (t.entry_count > 0) t.bar_y = t.entries[static_cast<size_t>(std::clamp(t.cursor, 0, t.entry_count - 1))].row_y;
  const int32_t pass_select = FontOf(s.font).pass_select;
  for (const TrainerLetter& letter : t.letters) {
    BatchEntry entry;
    entry.sprite = letter.sprite;
    entry.x = letter.x;
    entry.y = letter.y;
    entry.scale_x_percent = letter.scale_x;
    entry.scale_y_percent = letter.scale_y;
    entry.alpha = t.trainer_alpha;
    entry.pass_select = pass_select;
    AddBatchEntry(entry);
  }
  // Cleared just before the input is read, so an activation stays visible to other code until the
  // next running update.
  t.selected_entry = -1;
  // A menu without entries has no cursor to move and nothing to activate.
  if (t.entry_count > 0) ReadInput(t);
  // Together with the test in DrawTrainerBar, 0 draws the bar only late, 1 draws it in both
  // passes, and 2 draws it only here.
  if (HasBar(t) && s.bar_pass_select > 0)
    DrawSprite(t.bar, s.bar_x, t.bar_y, static_cast<int>(std::lround(t.trainer_alpha)));
}

void DrawTrainerBar(uint32_t now_ms) {
  const TrainerMenu& t = trainer_menu;
  if (HasBar(t) && t.settings.bar_pass_select < 2 && element_timers[kTimerTrainer].IsShown(now_ms))
    DrawSprite(t.bar, t.settings.bar_x, t.bar_y, static_cast<int>(std::lround(t.trainer_alpha)));
}
