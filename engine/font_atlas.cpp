/*
 * Builds a font's texture in two passes over the same characters. LayOut measures them and assigns
 * cells, which settles the height; DrawGlyphs then has GDI draw into those cells in a memory
 * bitmap. MakeFontAtlas runs both with the font selected, frees the GDI objects and converts the
 * pixels to white with alpha in a Direct3D texture.
 */
#include "engine/font_atlas.h"

#include <d3d9.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/device_check.h"
#include "engine/engine_state.h"

namespace {

constexpr int kAtlasWidth = 256;
constexpr int kPad = 1;  // between cells, so that filtering never reaches a neighbour
constexpr int kFirst = 32;

// Rounds up by doubling: 300 gives 512, and 256 stays 256.
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// The cells' places in rows of kAtlasWidth; returns the height they take.
int LayOut(HDC dc, FontRecord& font) {
  int x = 0, y = 0;
  for (int c = kFirst; c < 256; ++c) {
    ABC abc{0, 0, 0};
    const UINT code = static_cast<UINT>(c);
    // ABC widths exist for TrueType fonts only; for others the plain width serves as the ink
    // width, with no side bearings.
    if (!GetCharABCWidthsA(dc, code, code, &abc)) {
      INT width = 0;
      GetCharWidth32A(dc, code, code, &width);
      abc = ABC{0, static_cast<UINT>(std::max(width, 0)), 0};
    }
    // Capped so that a cell with its padding never exceeds a row: 254 + 2 = 256. The advance below
    // still uses the uncapped width.
    const int width = std::min(static_cast<int>(abc.abcB), kAtlasWidth - 2 * kPad) + 2 * kPad;
    if (x + width > kAtlasWidth) {
      x = 0;
      y += font.line_height + 2 * kPad;
    }
    FontGlyph& glyph = font.glyphs[c];
    glyph.x = static_cast<int16_t>(x);
    glyph.y = static_cast<int16_t>(y + kPad);
    glyph.width = static_cast<int16_t>(width);
    // The distance from the pen to the cell's left edge, padding included; negative when the ink
    // starts at or left of the pen.
    glyph.left = static_cast<int16_t>(abc.abcA - kPad);
    // The signed cast matters: abcB is unsigned, while the bearings on either side may be
    // negative.
    glyph.advance = static_cast<int16_t>(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC);
    x += width;
  }
  return y + font.line_height + 2 * kPad;
}

// The glyphs drawn white on black into a 32-bit picture of the atlas.
bool DrawGlyphs(HDC dc, const FontRecord& font, int height, std::vector<uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kAtlasWidth;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return false;
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::memset(bits, 0, static_cast<size_t>(kAtlasWidth) * height * 4);
  // Without this each character's background box could paint over its neighbours' ink.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  for (int c = kFirst; c < 256; ++c) {
    const FontGlyph& glyph = font.glyphs[c];
    const char character = static_cast<char>(c);
    // Undoes the left offset so the ink starts one pad inside the cell: with x 40 and abcA -2,
    // left is -3, the pen goes to 43 and the ink begins at 41.
    TextOutA(dc, glyph.x - glyph.left, glyph.y, &character, 1);
  }
  // GDI may batch its drawing; it must be finished before the bits are read directly.
  GdiFlush();
  const auto* source = static_cast<const uint32_t*>(bits);
  pixels.assign(source, source + static_cast<size_t>(kAtlasWidth) * height);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  return true;
}

}  // namespace

bool MakeFontAtlas(const LOGFONTA& description, FontRecord& font) {
  if (!engine.device) return false;
  HFONT gdi_font = CreateFontIndirectA(&description);
  if (!DEVICE_CALL("CreateFontIndirectA", BoolResult(gdi_font != nullptr))) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old_font = SelectObject(dc, gdi_font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  font.line_height = metrics.tmHeight;
  // LayOut needs the line height set above, and DrawGlyphs needs the cells LayOut fills in.
  const int height = PowerOfTwoAtLeast(LayOut(dc, font));
  std::vector<uint32_t> pixels;
  const bool drawn = DrawGlyphs(dc, font, height, pixels);
  SelectObject(dc, old_font);
  DeleteDC(dc);
  DeleteObject(gdi_font);
  if (!drawn) return false;

  IDirect3DTexture9* texture = nullptr;
  // A managed texture survives a device reset and can be locked for writing.
  if (!DEVICE_CALL("CreateTexture", engine.device->CreateTexture(kAtlasWidth, static_cast<UINT>(height), 1, 0,
                                                                 D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
    return false;
  D3DLOCKED_RECT locked;
  if (!DEVICE_CALL("LockRect", texture->LockRect(0, &locked, nullptr, 0))) {
    texture->Release();
    return false;
  }
  // White, as covered as the brightest of GDI's three channels says.
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by Pitch in bytes, which may be larger than the width times 4.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch);
    for (int x = 0; x < kAtlasWidth; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * kAtlasWidth + x];
      // The channels differ when GDI smooths by subpixel: 0x00408020 gives coverage 0x80 and the
      // texel 0x80FFFFFF.
      const uint32_t coverage = std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
      row[x] = coverage << 24 | 0x00FFFFFFu;
    }
  }
  texture->UnlockRect(0);
  // The font takes over the reference from CreateTexture. On the failures above this pointer is
  // untouched, though line height and glyphs may already have changed.
  font.texture = texture;
  return true;
}
