// DDS files: the first face's first level, as the Direct3D 9 formats
// describe their texels (DXT blocks with endpoints widened by repeating
// their top bits, the in-between colours rounded to nearest).
#include <algorithm>
#include <cstring>

#include "engine/picture_codecs.h"

namespace {

// Turns a DDS file held in memory into 0xAARRGGBB pixels, top row first. The header is parsed and
// its size checked before anything else, since the decoding arithmetic relies on those bounds. The
// pixel-format flags then choose between block decoding, where each 4x4 block yields a small
// colour table and per-texel indices, and plain texels picked apart by channel masks. Both paths
// check that the data is long enough before reserving pixels, so their inner loops read without
// further checks. Measuring shares the header step but does not look at the pixel format.
constexpr uint32_t kHeaderSize = 124;
constexpr size_t kDataStart = 4 + kHeaderSize;

// DDS_PIXELFORMAT flags.
constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kRgb = 0x40, kLuminance = 0x20000;

// Little-endian read. The top byte is widened to unsigned first, because shifting a promoted int
// by 24 could reach its sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t FourCc(const char* s) { return U32(reinterpret_cast<const uint8_t*>(s)); }

struct DdsHeader {
  uint32_t width, height;
  uint32_t format_flags, four_cc, bit_count;
  uint32_t masks[4];  // red, green, blue, alpha
};

// Offsets count from the header's size field, just after the four magic bytes, and height comes
// before width. Success guarantees at least kDataStart bytes, and sides that are non-zero and
// within the picture limits.
bool ReadHeader(const uint8_t* data, size_t length, DdsHeader* h) {
  if (length < kDataStart || std::memcmp(data, "DDS ", 4) != 0 || U32(data + 4) != kHeaderSize) return false;
  const uint8_t* p = data + 4;
  h->height = U32(p + 8);
  h->width = U32(p + 12);
  const uint8_t* format = p + 72;  // DDS_PIXELFORMAT
  h->format_flags = U32(format + 4);
  h->four_cc = U32(format + 8);
  h->bit_count = U32(format + 12);
  for (int i = 0; i < 4; ++i) h->masks[i] = U32(format + 16 + 4 * i);
  return PictureSizeAllowed(h->width, h->height);
}

// ---- DXT blocks

uint32_t Expand565(uint16_t c, uint32_t* r, uint32_t* g, uint32_t* b) {
  const uint32_t r5 = c >> 11 & 31, g6 = c >> 5 & 63, b5 = c & 31;
  *r = r5 << 3 | r5 >> 2;
  *g = g6 << 2 | g6 >> 4;
  *b = b5 << 3 | b5 >> 2;
  return *r << 16 | *g << 8 | *b;
}

// Weighted mean; adding half the weight sum before dividing rounds to nearest. Mix(255, 0, 2, 1)
// is (510 + 1) / 3 = 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) { return (a * wa + b * wb + (wa + wb) / 2) / (wa + wb); }

// The four colours of a colour block (opaque); with `three_colours` and
// c0 <= c1 the fourth is transparent black.
void BlockColours(const uint8_t* block, bool three_colours_allowed, uint32_t colours[4]) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8), c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
  uint32_t r[2], g[2], b[2];
  Expand565(c0, &r[0], &g[0], &b[0]);
  Expand565(c1, &r[1], &g[1], &b[1]);
  const auto make = [](uint32_t rr, uint32_t gg, uint32_t bb) { return 0xFF000000u | rr << 16 | gg << 8 | bb; };
  colours[0] = make(r[0], g[0], b[0]);
  colours[1] = make(r[1], g[1], b[1]);
  // The order of the packed 16-bit endpoints, not of their channels, selects the mode.
  if (c0 > c1 || !three_colours_allowed) {
    colours[2] = make(Mix(r[0], r[1], 2, 1), Mix(g[0], g[1], 2, 1), Mix(b[0], b[1], 2, 1));
    colours[3] = make(Mix(r[0], r[1], 1, 2), Mix(g[0], g[1], 1, 2), Mix(b[0], b[1], 1, 2));
  } else {
    colours[2] = make(Mix(r[0], r[1], 1, 1), Mix(g[0], g[1], 1, 1), Mix(b[0], b[1], 1, 1));
    colours[3] = 0;
  }
}

// The 16 alphas of a DXT5 alpha block.
void InterpolatedAlphas(const uint8_t* block, uint32_t alphas[16]) {
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t table[8] = {a0, a1};
  // Index 0 and 1 are the endpoints. With a0 = 255 and a1 = 0 the six steps run from table[2] =
  // 219 down to table[7] = 36; otherwise there are four steps, then fixed 0 and 255.
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) table[i + 1] = Mix(a0, a1, 7 - i, i);
  } else {
    for (uint32_t i = 1; i < 5; ++i) table[i + 1] = Mix(a0, a1, 5 - i, i);
    table[6] = 0;
    table[7] = 255;
  }
  // Sixteen 3-bit indices packed into 48 bits, the first texel in the lowest bits.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) alphas[i] = table[bits >> (3 * i) & 7];
}

bool DecodeDxt(const uint8_t* pixels, size_t available, const DdsHeader& h, int kind, DecodedPicture* out) {
  // Partial blocks at the right and bottom edges are stored whole, so the counts round up: a width
  // of 5 takes 2 blocks.
  const uint32_t bw = (h.width + 3) / 4, bh = (h.height + 3) / 4;
  const size_t block_bytes = kind == 1 ? 8 : 16;
  if (static_cast<uint64_t>(bw) * bh * block_bytes > available) return false;
  if (!ReservePixels(*out, static_cast<size_t>(h.width) * h.height)) return false;
  for (uint32_t by = 0; by < bh; ++by)
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* block = pixels + (static_cast<size_t>(by) * bw + bx) * block_bytes;
      uint32_t colours[4], alphas[16];
      const uint8_t* colour_block = kind == 1 ? block : block + 8;
      BlockColours(colour_block, kind == 1, colours);
      // Explicit alpha has 4 bits a texel, low nibble first; times 17 maps 15 to 255 exactly.
      if (kind == 3)
        for (int i = 0; i < 16; ++i) alphas[i] = (block[i / 2] >> (4 * (i % 2)) & 15) * 17;
      else if (kind == 5)
        InterpolatedAlphas(block, alphas);
      const uint32_t indices = U32(colour_block + 4);
      for (int i = 0; i < 16; ++i) {
        const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Drops the padding texels of edge blocks, which would otherwise land in the next row or
        // past the buffer.
        if (x >= h.width || y >= h.height) continue;
        uint32_t c = colours[indices >> (2 * i) & 3];
        if (kind != 1) c = (c & 0x00FFFFFF) | alphas[i] << 24;
        out->argb[static_cast<size_t>(y) * h.width + x] = c;
      }
    }
  // Set for every block format, even when no texel turns out transparent.
  out->has_alpha = true;
  return true;
}

// ---- texels of masks

// A channel of `mask` in a texel, widened to 8 bits; `missing` without a mask.
uint32_t Channel(uint32_t texel, uint32_t mask, uint32_t missing) {
  if (mask == 0) return missing;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  int bits = 0;
  while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
  const uint64_t value = (texel & mask) >> shift;
  const uint64_t top = (uint64_t{1} << bits) - 1;
  return static_cast<uint32_t>((value * 255 + top / 2) / top);
}

bool DecodeMasks(const uint8_t* pixels, size_t available, const DdsHeader& h, DecodedPicture* out) {
  if (h.bit_count != 8 && h.bit_count != 16 && h.bit_count != 24 && h.bit_count != 32) return false;
  const size_t bytes = h.bit_count / 8;
  // Rows are taken as tightly packed, with no padding between them.
  const size_t row = (static_cast<size_t>(h.width) * h.bit_count + 7) / 8;
  if (static_cast<uint64_t>(row) * h.height > available) return false;
  if (!ReservePixels(*out, static_cast<size_t>(h.width) * h.height)) return false;
  const bool luminance = h.format_flags & kLuminance, alpha_only = (h.format_flags & (kAlphaOnly | kRgb | kLuminance)) == kAlphaOnly;
  // Both the flag and a mask are needed; otherwise the pixels are made opaque.
  const bool alpha = (h.format_flags & (kAlphaPixels | kAlphaOnly)) && h.masks[3] != 0;
  for (uint32_t y = 0; y < h.height; ++y)
    for (uint32_t x = 0; x < h.width; ++x) {
      const uint8_t* p = pixels + y * row + x * bytes;
      uint32_t texel = 0;
      for (size_t i = 0; i < bytes; ++i) texel |= static_cast<uint32_t>(p[i]) << (8 * i);
      const uint32_t a = alpha ? Channel(texel, h.masks[3], 255) : 255;
      uint32_t r, g, b;
      if (alpha_only) {
        r = g = b = 0;
      } else if (luminance) {
        // Luminance sits in the red mask and is copied to all three channels.
        r = g = b = Channel(texel, h.masks[0], 0);
      } else {
        r = Channel(texel, h.masks[0], 0), g = Channel(texel, h.masks[1], 0), b = Channel(texel, h.masks[2], 0);
      }
      out->argb[static_cast<size_t>(y) * h.width + x] = a << 24 | r << 16 | g << 8 | b;
    }
  out->has_alpha = alpha;
  return true;
}

}  // namespace

bool IsDds(const uint8_t* data, size_t length) { return length >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

bool MeasureDds(const uint8_t* data, size_t length, int* width, int* height) {
  DdsHeader h;
  if (!ReadHeader(data, length, &h)) return false;
  *width = static_cast<int>(h.width);
  *height = static_cast<int>(h.height);
  return true;
}

bool DecodeDds(const uint8_t* data, size_t length, DecodedPicture* out) {
  DdsHeader h;
  if (!ReadHeader(data, length, &h)) return false;
  const uint8_t* pixels = data + kDataStart;
  const size_t available = length - kDataStart;
  bool decoded = false;
  // A four-character code takes precedence over the mask flags; one not listed here leaves
  // `decoded` false.
  if (h.format_flags & kFourCc) {
    if (h.four_cc == FourCc("DXT1")) decoded = DecodeDxt(pixels, available, h, 1, out);
    else if (h.four_cc == FourCc("DXT2") || h.four_cc == FourCc("DXT3")) decoded = DecodeDxt(pixels, available, h, 3, out);
    else if (h.four_cc == FourCc("DXT4") || h.four_cc == FourCc("DXT5")) decoded = DecodeDxt(pixels, available, h, 5, out);
  } else if (h.format_flags & (kRgb | kLuminance | kAlphaOnly)) {
    decoded = DecodeMasks(pixels, available, h, out);
  }
  // Frees pixels a failed decode may have reserved, leaving the picture empty.
  if (!decoded) {
    *out = DecodedPicture{};
    return false;
  }
  out->width = static_cast<int>(h.width);
  out->height = static_cast<int>(h.height);
  return true;
}
