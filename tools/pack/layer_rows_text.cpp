// The layer table's rows of the two fonts and the three text layers that
// draw with them: the scrollers, the pager and the trainer menu. A text
// layer whose font lacks a glyph its text needs, or whose text holds a
// character no font has, is at fault: those letters never appear.
#include <cstdio>
#include <set>

#include "app/element_timers.h"
#include "effects/text/fonts.h"
#include "effects/text/pager.h"
#include "effects/text/scrollers.h"
#include "effects/text/trainer.h"
#include "engine/blank/blank_pictures.h"
#include "engine/textures_sprites.h"
#include "tools/pack/layer_rows.h"

namespace {

// The scrollers' control characters ('[' to the backtick) set the speed
// or pause; they are not meant to be read.
constexpr int kFirstControl = 59, kLastControl = 64;

// Every number but 0 is named Font2, so a setting outside 0 and 1 still gets a name in the
// messages.
const char* FontName(int32_t font) { return font == 0 ? "Font1" : "Font2"; }

// Counts the glyphs that have a sprite, wherever they stand in the set; gaps between them are left
// out.
int GlyphCount(const GlyphSet& set) {
  int count = 0;
  for (const Glyph& glyph : set.glyphs) count += glyph.sprite != 0;
  return count;
}

// Codes outside printable ASCII are written as hex, so a stray tab shows as 0x09 and cannot upset
// the message. The unsigned parameter keeps bytes above 127 from turning negative.
std::string Shown(unsigned char c) {
  if (c >= 32 && c < 127) return std::string("'") + static_cast<char>(c) + "'";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

// The set has already sorted the characters and dropped repeats, so a letter missing a hundred
// times is listed once.
std::string Listed(const std::set<unsigned char>& characters) {
  std::string out;
  for (unsigned char c : characters) out += (out.empty() ? "" : " ") + Shown(c);
  return out;
}

// What of `texts` the font cannot show: characters it has no glyph for,
// and characters beyond the glyphs of any font (codes 32 to 92, small
// letters taken as capitals). Empty when every letter shows.
std::string LettersNotShown(const std::vector<std::string>& texts, int32_t font, bool scroller) {
  const GlyphSet& glyphs = FontGlyphs(font);
  std::set<unsigned char> missing, beyond;
  for (const std::string& text : texts)
    for (char ch : text) {
      // The index is the code less 32, with small letters folded onto capitals. The sets keep the
      // character as typed, so 'a' and 'A' are listed separately though they share a glyph.
      const int c = GlyphIndex(ch);
      // Index 0 is the space, which needs no sprite. The control test must come before the range
      // test: '_' has index 63, is skipped in a scroller, and counts as beyond the font in the
      // pager or trainer.
      if (c == 0 || (scroller && c >= kFirstControl && c <= kLastControl)) continue;
      // Settles the index before the array is read in the next branch; a negative or too large one
      // never reaches glyphs.glyphs.
      if (c < 0 || c > kGlyphCount - 1)
        beyond.insert(static_cast<unsigned char>(ch));
      else if (!glyphs.glyphs[c].sprite)
        missing.insert(static_cast<unsigned char>(ch));
    }
  std::string out;
  // A font without a single glyph is described as such, since listing every letter of the text
  // would only hide the cause.
  if (!missing.empty())
    out = std::string(FontName(font)) + " has " + (GlyphCount(glyphs) == 0 ? "no glyphs" : "no glyph for " + Listed(missing));
  if (!beyond.empty())
    out += (out.empty() ? "" : "; ") + Listed(beyond) + (beyond.size() == 1 ? " is" : " are") +
           " beyond every font's codes (32 to 92)";
  return out;
}

// Separates three ways to have no font: no picture (off), a picture that cannot be loaded (fault),
// and a grid that cuts nothing from a good picture (fault).
void AddFontRow(LayerTable& table, int number) {
  const FontSettings& s = number == 1 ? font1_settings : font2_settings;
  const GlyphSet& glyphs = number == 1 ? font1 : font2;
  const std::string layer = "font " + std::to_string(number);
  const std::string slots = number == 1 ? "ZOMK_F3" : "ZOMK_F3 ZOMK_F4";
  const std::string length_field = number == 1 ? "font1_picture_length" : "font2_picture_length";
  if (s.picture_length <= 0) {
    AddRow(table, layer, slots, LayerState::kOff, length_field + " " + std::to_string(s.picture_length));
    return;
  }
  const PayloadBytes picture = UsedPayload(TemplateBlock::Base(), number == 1 ? SlotId::ZOMK_F3 : SlotId::ZOMK_F4);
  int width = 0, height = 0;
  // Measured before the glyphs are counted: a refused picture leaves no glyphs either, and would
  // otherwise be blamed on the grid.
  if (!MeasureLoadablePicture(picture.data, picture.size, &width, &height)) {
    AddRow(table, layer, slots, LayerState::kFault, NoPicture(picture));
    return;
  }
  const std::string grid = "cells of " + Size(s.glyph_width, s.glyph_height) + ", " + std::to_string(s.columns) +
                           " columns by " + std::to_string(s.rows) + " rows, on a " + Size(width, height) + " picture";
  const int count = GlyphCount(glyphs);
  if (count == 0) {
    AddRow(table, layer, slots, LayerState::kFault, "the grid cuts no glyph: " + grid);
    return;
  }
  // Finds the highest index in use, which can exceed the count when there are gaps: sprites at 0
  // to 9 and at 20 read as 11 glyphs, codes 32 to 52.
  int last = 0;
  for (int n = 0; n < kGlyphCount; ++n)
    if (glyphs.glyphs[n].sprite) last = n;
  AddRow(table, layer, slots, LayerState::kOn,
         std::to_string(count) + " of " + std::to_string(kGlyphCount) + " glyphs (codes 32 to " +
             std::to_string(last + 32) + "), " + grid);
}

// Only the value 1 switches a scroller on; the pager and the trainer take anything but 0. The
// order of the tests lets the row name the first cause that keeps the line from showing.
void AddScrollerRow(LayerTable& table, int number) {
  const Scroller& s = scrollers[number - 1];
  const ScrollerSettings& st = s.settings;
  const std::string layer = "scroller " + std::to_string(number);
  const std::string slots = "ZOMK_S" + std::to_string(number) + " ZOMK_TX";
  const std::string text_field = "text" + std::to_string(number);
  if (st.enabled != 1) {
    AddRow(table, layer, slots, LayerState::kOff, "enabled " + std::to_string(st.enabled));
    return;
  }
  if (s.text.empty()) {
    AddRow(table, layer, slots, LayerState::kFault, text_field + " is empty");
    return;
  }
  // The player has given the line up, and the cause is worked out again from the settings. For
  // fonts 0 and 1 the spacing comes from glyph 1, the '!', so its absence is tested before the
  // scale is blamed; for other font numbers letter_spacing is named.
  if (s.off) {
    const bool measured = st.font == 0 || st.font == 1;
    AddRow(table, layer, slots, LayerState::kFault,
           !measured ? "letter_spacing " + std::to_string(st.letter_spacing) + ": the line cannot move"
           : !FontGlyphs(st.font).glyphs[1].sprite
               ? std::string(FontName(st.font)) + " has no glyph '!', whose width sets the letter spacing"
               : "scale_x_percent " + std::to_string(st.scale_x_percent) + " leaves no letter spacing");
    return;
  }
  // One missing letter is enough to fault the row. `true` lets the scrollers' control characters
  // pass without a glyph.
  if (const std::string missing = LettersNotShown({s.text}, st.font, true); !missing.empty()) {
    AddRow(table, layer, slots, LayerState::kFault, "some letters never show: " + missing);
    return;
  }
  // The character count is the whole text's, spaces and control characters included.
  AddRow(table, layer, slots, LayerState::kOn,
         std::to_string(s.text.size()) + " characters of " + text_field + " in " + FontName(st.font) + " at y " +
             std::to_string(st.y) + ", mode " + std::to_string(st.mode) + StartOf(number == 1 ? kTimerScroller1 : kTimerScroller2));
}

void AddPagerRow(LayerTable& table) {
  const PagerSettings& s = pager.settings;
  if (s.enabled == 0) {
    AddRow(table, "pager", "ZOMK_PG", LayerState::kOff, "enabled 0");
    return;
  }
  // Ruled out before PageCount and the arithmetic below, which need a page of at least one line.
  if (s.lines_per_page <= 0) {
    AddRow(table, "pager", "ZOMK_PG", LayerState::kFault, "lines_per_page " + std::to_string(s.lines_per_page));
    return;
  }
  if (pager.lines.empty()) {
    AddRow(table, "pager", "ZOMK_PG", LayerState::kFault,
           s.pager_text_length <= 0 ? "pager_text_length " + std::to_string(s.pager_text_length)
                                    : std::string("the text holds no line (each line ends with a CR)"));
    return;
  }
  // `shown` is the number of lines on whole pages. It must not exceed `lines`, because the copy
  // below steps that far from begin(). For 23 lines at 10 a page, 2 pages show 20 and the last 3
  // are warned of.
  const int pages = PageCount(pager);
  const size_t lines = pager.lines.size(), shown = static_cast<size_t>(pages) * static_cast<size_t>(s.lines_per_page);
  const std::string split = "the text splits into " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
  if (pages == 0) {
    AddRow(table, "pager", "ZOMK_PG", LayerState::kFault,
           split + ", less than one page of " + std::to_string(s.lines_per_page));
    return;
  }
  // A warning and not a fault, since the full pages still appear. It is added even if the glyph
  // check then faults the row.
  if (shown < lines)
    table.warnings.push_back("ZOMK_PG: the last " + std::to_string(lines - shown) +
                             " lines never show: they do not fill a page of " + std::to_string(s.lines_per_page));
  // Only the lines that reach the screen are checked, so a letter without a glyph in the unshown
  // tail does not fault the pager.
  const std::vector<std::string> page_lines(pager.lines.begin(), pager.lines.begin() + static_cast<long>(shown));
  if (const std::string missing = LettersNotShown(page_lines, s.font, false); !missing.empty()) {
    AddRow(table, "pager", "ZOMK_PG", LayerState::kFault, "some letters never show: " + missing);
    return;
  }
  AddRow(table, "pager", "ZOMK_PG", LayerState::kOn,
         split + ": " + std::to_string(pages) + (pages == 1 ? " page" : " pages") + " of " +
             std::to_string(s.lines_per_page) + " in " + FontName(s.font) + ", each held " + Seconds(s.hold_ms) +
             StartOf(kTimerPager));
}

void AddTrainerRow(LayerTable& table) {
  const TrainerMenu& t = trainer_menu;
  const TrainerSettings& s = t.settings;
  if (s.enabled == 0) {
    AddRow(table, "trainer menu", "ZOMK_TR ZOMK_TB", LayerState::kOff, "enabled 0");
    return;
  }
  // The test uses the menu's own entry_count, while the message quotes the setting, which is the
  // number to change in the slot.
  if (t.pieces.empty() || t.entry_count <= 0) {
    AddRow(table, "trainer menu", "ZOMK_TR", LayerState::kFault,
           t.pieces.empty() ? "trainer_text_length " + std::to_string(s.trainer_text_length) + ": no text"
                            : "entry_count " + std::to_string(s.entry_count));
    return;
  }
  std::vector<std::string> texts;
  // Both texts of every entry are checked, as either may hold a letter the font lacks.
  for (const TrainerEntry& entry : t.entries) texts.insert(texts.end(), {entry.first_text, entry.second_text});
  if (const std::string missing = LettersNotShown(texts, s.font, false); !missing.empty()) {
    AddRow(table, "trainer menu", "ZOMK_TR", LayerState::kFault, "some letters never show: " + missing);
    return;
  }
  const PayloadBytes bar = UsedPayload(TemplateBlock::Base(), SlotId::ZOMK_TB);
  const int32_t bar_length = ReadInt32LE(SlotIn(TemplateBlock::Base(), SlotId::ZOMK_TB) + 8);
  // The bar is optional: with a length of 0 or less the menu is on "without a bar". A length above
  // 0 with no bar made is a fault.
  if (bar_length > 0 && !t.bar) {
    AddRow(table, "trainer menu", "ZOMK_TR ZOMK_TB", LayerState::kFault, "the bar: " + NoPicture(bar));
    return;
  }
  // The order follows input_mode 0 to 2; any other value is caught below and shown as "no input",
  // and the row stays on.
  static const char* const kInputs[] = {"the cursor keys and Enter", "the mouse", "F1 to F12"};
  AddRow(table, "trainer menu", "ZOMK_TR ZOMK_TB", LayerState::kOn,
         std::to_string(t.entry_count) + (t.entry_count == 1 ? " entry" : " entries") + " in " + FontName(s.font) +
             " on " + (s.input_mode >= 0 && s.input_mode <= 2 ? kInputs[s.input_mode] : "no input") +
             (t.bar ? ", with a bar" : ", without a bar") + StartOf(kTimerTrainer));
}

}  // namespace

// Takes no block: slots come from TemplateBlock::Base(), and states from the font, scroller, pager
// and trainer records, which the start-up must have filled. CheckLineEnds later finds two of these
// rows by the exact names "pager" and "trainer menu", so a new name here must be carried over
// there.
void AddTextRows(LayerTable& table) {
  AddFontRow(table, 1);
  AddFontRow(table, 2);
  AddScrollerRow(table, 1);
  AddScrollerRow(table, 2);
  AddPagerRow(table);
  AddTrainerRow(table);
}
