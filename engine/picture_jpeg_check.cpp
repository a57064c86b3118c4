// A JPEG file's Huffman tables, checked before stb_image reads the file:
// Debian's stb_image builds a table of up to 256 codes from the counts a
// DHT segment gives without checking that they sum to no more, and writes
// past the table when they do. The file's markers are walked as stb_image
// walks them: segments by their length, a DHT segment's tables from the
// counts it reads, the entropy-coded data after a scan up to its next
// marker. Fill bytes (0xFF) may stand before any marker.
#include "engine/picture_codecs.h"

bool JpegTablesFit(const uint8_t* data, size_t length) {
  // The start of image, after any fill bytes.
  size_t p = 1;
  while (p < length && data[p] == 0xFF) ++p;
  if (length < 2 || data[0] != 0xFF || p >= length || data[p] != 0xD8) return true;  // no JPEG
  const auto byte = [&](size_t at) -> uint32_t { return at < length ? data[at] : 0; };
  ++p;
  while (p + 1 < length) {
    const uint32_t marker = data[p + 1];
    if (data[p] != 0xFF || marker == 0xFF) {  // entropy-coded data, fill bytes
      ++p;
      continue;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // stuffed byte, TEM, RSTn
      p += 2;
      continue;
    }
    if (marker == 0xD9 || p + 4 > length) return true;  // end of image
    const size_t segment = byte(p + 2) << 8 | byte(p + 3);
    if (marker == 0xC4) {
      int64_t left = static_cast<int64_t>(segment) - 2;
      size_t q = p + 4;
      while (left > 0) {
        uint32_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += byte(q + i);
        if (codes > 256) return false;
        q += 17 + codes;
        left -= 17 + static_cast<int64_t>(codes);
      }
    }
    p += 2 + segment;
  }
  return true;
}
