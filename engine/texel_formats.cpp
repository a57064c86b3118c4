/*
 * Converts between colours and the bytes of a texel, by switches on the format number. PackTexel
 * scales float components to bit fields and stores them; UnpackTexel reads the fields back into
 * one 0xAARRGGBB word, which CopyTexelRows keys and writes out row by row. TexelBytes decides
 * which formats count as known, so a format added there needs a case in both other switches as
 * well. No state is kept between calls.
 */
#include "engine/texel_formats.h"

#include <cmath>
#include <cstring>

#include "engine/rounding.h"

namespace {

// The D3DFORMAT numbers.
enum : int {
  kR8G8B8 = 20,
  kA8R8G8B8 = 21,
  kX8R8G8B8 = 22,
  kR5G6B5 = 23,
  kX1R5G5B5 = 24,
  kA1R5G5B5 = 25,
  kA4R4G4B4 = 26,
  kA8 = 28,
  kX4R4G4B4 = 30,
  kA8B8G8R8 = 32,
  kX8B8G8R8 = 33,
  kR32F = 114,
  kG32R32F = 115,
  kA32B32G32R32F = 116,
};

// A component in 0..1 as an unsigned number of `bits` bits.
uint32_t Fixed(float value, int bits) {
  // The largest number the bits can hold: 31 for 5 bits, 255 for 8. At 8 bits 0.25 becomes 63.75
  // and is stored as 64.
  const float top = static_cast<float>((1u << bits) - 1u);
  // Comparisons with NaN are false, so the negated test catches it here, before a cast to an
  // integer that would be undefined.
  if (!(value > 0.0f)) return 0;  // negative and NaN
  if (value >= 1.0f) return static_cast<uint32_t>(top);
  return static_cast<uint32_t>(RoundHalfAway(value * top));
}

// Lowest byte first, as Direct3D lays texels out. Exactly `bytes` bytes are written: for the
// 3-byte format a fourth would overwrite the next texel's blue.
void Store(uint8_t* texel, uint32_t word, int bytes) {
  for (int i = 0; i < bytes; ++i) texel[i] = static_cast<uint8_t>(word >> (8 * i));
}

}  // namespace

int TexelBytes(int format) {
  switch (format) {
    case kR8G8B8: return 3;
    case kA8R8G8B8: case kX8R8G8B8: case kA8B8G8R8: case kX8B8G8R8: case kR32F: return 4;
    case kR5G6B5: case kX1R5G5B5: case kA1R5G5B5: case kA4R4G4B4: case kX4R4G4B4: return 2;
    case kA8: return 1;
    case kG32R32F: return 8;
    case kA32B32G32R32F: return 16;
    default: return 0;
  }
}

void PackTexel(int format, const std::array<float, 4>& c, uint8_t* texel) {
  const float r = c[0], g = c[1], b = c[2], a = c[3];
  switch (format) {
    case kR8G8B8: Store(texel, Fixed(r, 8) << 16 | Fixed(g, 8) << 8 | Fixed(b, 8), 3); break;
    case kA8R8G8B8: Store(texel, Fixed(a, 8) << 24 | Fixed(r, 8) << 16 | Fixed(g, 8) << 8 | Fixed(b, 8), 4); break;
    // The unused bits of the X formats are filled with ones, so the same word taken as A8R8G8B8 is
    // opaque.
    case kX8R8G8B8: Store(texel, 0xFFu << 24 | Fixed(r, 8) << 16 | Fixed(g, 8) << 8 | Fixed(b, 8), 4); break;
    case kA8B8G8R8: Store(texel, Fixed(a, 8) << 24 | Fixed(b, 8) << 16 | Fixed(g, 8) << 8 | Fixed(r, 8), 4); break;
    case kX8B8G8R8: Store(texel, 0xFFu << 24 | Fixed(b, 8) << 16 | Fixed(g, 8) << 8 | Fixed(r, 8), 4); break;
    case kR5G6B5: Store(texel, Fixed(r, 5) << 11 | Fixed(g, 6) << 5 | Fixed(b, 5), 2); break;
    case kX1R5G5B5: Store(texel, 1u << 15 | Fixed(r, 5) << 10 | Fixed(g, 5) << 5 | Fixed(b, 5), 2); break;
    case kA1R5G5B5: Store(texel, Fixed(a, 1) << 15 | Fixed(r, 5) << 10 | Fixed(g, 5) << 5 | Fixed(b, 5), 2); break;
    case kA4R4G4B4: Store(texel, Fixed(a, 4) << 12 | Fixed(r, 4) << 8 | Fixed(g, 4) << 4 | Fixed(b, 4), 2); break;
    case kX4R4G4B4: Store(texel, 0xFu << 12 | Fixed(r, 4) << 8 | Fixed(g, 4) << 4 | Fixed(b, 4), 2); break;
    case kA8: texel[0] = static_cast<uint8_t>(Fixed(a, 8)); break;
    // The float formats keep the component's bits as they are, without Fixed, so values below 0 or
    // above 1 survive.
    case kR32F: std::memcpy(texel, &r, 4); break;
    case kG32R32F: std::memcpy(texel, &r, 4); std::memcpy(texel + 4, &g, 4); break;
    case kA32B32G32R32F: std::memcpy(texel, c.data(), 16); break;
    default: break;
  }
}

namespace {

// The inverse of Store: starting at the highest byte, each step pushes the earlier ones up by 8
// bits.
uint32_t Load(const uint8_t* texel, int bytes) {
  uint32_t word = 0;
  for (int i = bytes - 1; i >= 0; --i) word = word << 8 | texel[i];
  return word;
}

// A component of `bits` bits at `shift` on the 0..255 scale: its bits
// repeated from the top down (5 bits abcde become abcdeabc), so that 0
// stays 0 and the largest value becomes 255.
uint32_t Widened(uint32_t word, int shift, int bits) {
  const uint32_t value = (word >> shift) & ((1u << bits) - 1u);
  uint32_t out = 0;
  int filled = 0;
  // Whole copies are appended until at least 8 bits are filled, then the surplus is shifted off.
  // For 5 bits, 10110 (22) becomes 1011010110 after two rounds, and dropping 2 bits leaves
  // 10110101 (181).
  for (; filled < 8; filled += bits) out = out << bits | value;
  return out >> (filled - 8);
}

uint32_t FromFloat(const uint8_t* at) {
  float value;
  // Copied bytewise because a texel's address need not be aligned for a float.
  std::memcpy(&value, at, 4);
  return Fixed(value, 8);
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace

uint32_t UnpackTexel(int format, const uint8_t* t) {
  switch (format) {
    case kR8G8B8: return 0xFF000000u | Load(t, 3);
    case kA8R8G8B8: return Load(t, 4);
    case kX8R8G8B8: return 0xFF000000u | Load(t, 4);
    case kA8B8G8R8: case kX8B8G8R8: {
      const uint32_t w = Load(t, 4);
      return Argb(format == kA8B8G8R8 ? w >> 24 : 0xFF, w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF);
    }
    case kR5G6B5: {
      const uint32_t w = Load(t, 2);
      return Argb(0xFF, Widened(w, 11, 5), Widened(w, 5, 6), Widened(w, 0, 5));
    }
    case kX1R5G5B5: case kA1R5G5B5: {
      const uint32_t w = Load(t, 2);
      // The single alpha bit gives either 0 or 255; the X format ignores it.
      return Argb(format == kX1R5G5B5 || (w & 0x8000) ? 0xFF : 0, Widened(w, 10, 5), Widened(w, 5, 5),
                  Widened(w, 0, 5));
    }
    case kA4R4G4B4: case kX4R4G4B4: {
      const uint32_t w = Load(t, 2);
      return Argb(format == kX4R4G4B4 ? 0xFF : Widened(w, 12, 4), Widened(w, 8, 4), Widened(w, 4, 4),
                  Widened(w, 0, 4));
    }
    case kA8: return Argb(t[0], 0, 0, 0);
    case kR32F: return Argb(0xFF, FromFloat(t), 0xFF, 0xFF);
    case kG32R32F: return Argb(0xFF, FromFloat(t), FromFloat(t + 4), 0xFF);
    case kA32B32G32R32F: return Argb(FromFloat(t + 12), FromFloat(t), FromFloat(t + 4), FromFloat(t + 8));
    default: return 0;
  }
}

bool CopyTexelRows(int format, bool key_black, const uint8_t* from, int from_pitch, uint8_t* to, int to_pitch,
                   int width, int height) {
  const int bytes = TexelBytes(format);
  if (bytes == 0) return false;
  const uint32_t keyed = key_black ? 0xFF000000u : 0u;  // 0 is never keyed: it stays 0
  // The engine's own formats (every picture, sprite and background) as
  // they are, but for an opaque alpha.
  const bool argb = format == kA8R8G8B8 || format == kX8R8G8B8;
  const uint32_t opaque = format == kX8R8G8B8 ? 0xFF000000u : 0u;
  for (int y = 0; y < height; ++y) {
    // A pitch can be larger than the row's texels, so each row is found from its own offset, not
    // from the end of the last.
    const uint8_t* row = from + static_cast<ptrdiff_t>(y) * from_pitch;
    uint8_t* out = to + static_cast<ptrdiff_t>(y) * to_pitch;
    for (int x = 0; x < width; ++x) {
      uint32_t texel;
      if (argb) {
        std::memcpy(&texel, row + 4 * x, 4);
        texel |= opaque;
      } else {
        texel = UnpackTexel(format, row + bytes * x);
      }
      // The key is compared after the alpha is made opaque, so X8R8G8B8 black is keyed whatever
      // its fourth byte held, while half-transparent black (0x80000000) in A8R8G8B8 is kept.
      if (texel == keyed) texel = 0;
      std::memcpy(out + 4 * x, &texel, 4);
    }
  }
  return true;
}
