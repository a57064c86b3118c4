// BMP files whose pixels are run-length coded (BI_RLE8, BI_RLE4), which
// stb_image does not read: the bitmap's runs, absolute stretches, line
// ends and jumps, bottom row first; pixels no run reaches stay black.
#include <algorithm>
#include <cstring>

#include "engine/picture_codecs.h"

namespace {

constexpr uint32_t kRle8 = 1, kRle4 = 2;

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct BmpHeader {
  uint32_t pixel_offset;
  uint32_t header_size;
  int32_t width, height;
  uint16_t bits;
  uint32_t compression;
  uint32_t colours;  // palette entries
};

bool ReadHeader(const uint8_t* data, size_t length, BmpHeader* h) {
  if (length < 54 || data[0] != 'B' || data[1] != 'M') return false;
  h->pixel_offset = U32(data + 10);
  h->header_size = U32(data + 14);
  if (h->header_size < 40) return false;
  h->width = static_cast<int32_t>(U32(data + 18));
  h->height = static_cast<int32_t>(U32(data + 22));
  h->bits = U16(data + 28);
  h->compression = U32(data + 30);
  h->colours = U32(data + 46);
  const bool rle = (h->compression == kRle8 && h->bits == 8) || (h->compression == kRle4 && h->bits == 4);
  if (!rle) return false;
  if (h->colours == 0 || h->colours > (1u << h->bits)) h->colours = 1u << h->bits;
  return PictureSizeAllowed(h->width, h->height);
}

}  // namespace

bool IsRunLengthBmp(const uint8_t* data, size_t length) {
  if (length < 34 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t compression = U32(data + 30);
  return compression == kRle8 || compression == kRle4;
}

bool MeasureRunLengthBmp(const uint8_t* data, size_t length, int* width, int* height) {
  BmpHeader h;
  if (!ReadHeader(data, length, &h)) return false;
  *width = h.width;
  *height = h.height;
  return true;
}

bool DecodeRunLengthBmp(const uint8_t* data, size_t length, DecodedPicture* out) {
  BmpHeader h;
  if (!ReadHeader(data, length, &h)) return false;
  const size_t palette_at = 14 + static_cast<size_t>(h.header_size);
  if (palette_at + static_cast<size_t>(h.colours) * 4 > length || h.pixel_offset >= length) return false;
  uint32_t palette[256] = {};
  for (uint32_t i = 0; i < h.colours; ++i) palette[i] = 0xFF000000u | (U32(data + palette_at + 4 * i) & 0xFFFFFF);
  const uint32_t w = static_cast<uint32_t>(h.width), rows = static_cast<uint32_t>(h.height);
  if (!ReservePixels(*out, static_cast<size_t>(w) * rows)) return false;
  std::fill(out->argb.begin(), out->argb.end(), 0xFF000000u);

  const uint8_t* p = data + h.pixel_offset;
  const uint8_t* end = data + length;
  uint32_t x = 0, y = 0;  // y counts rows from the bottom
  const auto put = [&](uint32_t index) {
    if (x < w && y < rows) out->argb[static_cast<size_t>(rows - 1 - y) * w + x] = palette[index & 0xFF];
    ++x;
  };
  const bool four = h.compression == kRle4;
  while (p + 2 <= end && y < rows) {
    const uint8_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {  // a run of one index, or of two alternating (4 bits)
      for (uint32_t i = 0; i < count; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // jump
      if (p + 2 > end) break;
      x += p[0];
      y += p[1];
      p += 2;
    } else {  // `value` indices as they stand, padded to a whole word
      const size_t bytes = four ? (value + 1u) / 2 : value;
      if (p + bytes > end) break;
      for (uint32_t i = 0; i < value; ++i) put(four ? (i % 2 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
      p += bytes + (bytes & 1);
    }
  }
  out->width = h.width;
  out->height = h.height;
  out->has_alpha = false;
  return true;
}
