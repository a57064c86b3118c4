/*
 * Measures and places text line by line, with LineWidth supplying the widths that both TextWidth
 * and the alignment in PlaceText rest on.
 */
#include "engine/text_layout.h"

#include <algorithm>

namespace {

constexpr unsigned kCentred = 1, kRight = 2;

int LineWidth(const FontRecord& font, const std::string& text, size_t begin, size_t end) {
  int width = 0;
  for (size_t i = begin; i < end; ++i) {
    // Unsigned, so codes above 127 do not become negative indexes.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 32) width += font.glyphs[c].advance;
  }
  return width;
}

}  // namespace

int TextWidth(const FontRecord& font, const std::string& text) {
  int widest = 0;
  // With `<=`, an empty text or one ending in '\n' still yields an empty last line. For "a\nb"
  // lines begin at 0 and 2; the next begin, 4, ends the loop.
  for (size_t begin = 0; begin <= text.size();) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    widest = std::max(widest, LineWidth(font, text, begin, end));
    begin = end + 1;
  }
  return widest;
}

std::vector<PlacedGlyph> PlaceText(const FontRecord& font, const std::string& text, unsigned format) {
  std::vector<PlacedGlyph> placed;
  int y = 0;
  for (size_t begin = 0; begin <= text.size(); y += font.line_height) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    const int width = LineWidth(font, text, begin, end);
    // Right wins if both bits are set. Halving truncates towards zero: width 7 starts at -3.
    int pen = format & kRight ? -width : format & kCentred ? -width / 2 : 0;
    for (size_t i = begin; i < end; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 32) continue;
      const FontGlyph& glyph = font.glyphs[c];
      placed.push_back(PlacedGlyph{&glyph, pen + glyph.left, y});
      pen += glyph.advance;
    }
    begin = end + 1;
  }
  return placed;
}
