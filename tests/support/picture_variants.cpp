/*
 * Builds one small synthetic picture in many image encodings, mostly byte by byte, and pairs each
 * file with the RGBA pixels a correct decoder should give. Pure functions of x and y define the
 * content, and both the encoders and the functions for expected pixels call them, so a change of
 * content reaches both sides together. PictureVariants joins the two with a loader verdict in one
 * table. JPEG and GIF take another path: a PNG goes to the scratch directory, an external command
 * converts it, and decoding the result supplies the expected pixels.
 */
#include "tests/support/picture_variants.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// Both sizes are odd, which brings the edge cases of row layout into the files: a 1-bit row ends
// in a partly used byte, a 24-bit BMP row of 111 bytes needs one byte of padding, and the last DXT
// blocks reach past the right and bottom edges.
constexpr int W = kVariantWidth, H = kVariantHeight;
using Bytes = std::vector<uint8_t>;

// The source picture: a colour gradient with an alpha ramp, a green square
// and a black corner (the colour the player keys out).
struct Rgba {
  uint8_t r, g, b, a;
};
// The gradient stays within a byte over the whole picture: x = 36, y = 22 gives red 39, green 240,
// blue 238, alpha 57. A much larger picture would wrap in the casts. Its green never falls below
// 64, so black, and grey 0, occur in the corner alone, which the keyed variants rely on.
Rgba Source(int x, int y) {
  if (x >= 5 && x < 12 && y >= 5 && y < 12) return {16, 224, 32, 255};
  if (x < 3 && y < 3) return {0, 0, 0, 255};
  return {static_cast<uint8_t>(255 - x * 6), static_cast<uint8_t>(64 + y * 8), static_cast<uint8_t>(x * 6 + y),
          static_cast<uint8_t>(255 - y * 9)};
}

void Put(Bytes& out, uint32_t value, int bytes, bool big_endian = false) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * (big_endian ? bytes - 1 - i : i))));
}

Bytes Rgba8(bool opaque) {
  Bytes out;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = Source(x, y);
      out.insert(out.end(), {p.r, p.g, p.b, opaque ? uint8_t{255} : p.a});
    }
  return out;
}

// Index pictures: pixel (x, y) takes entry (x + 2y) mod n of a palette
// whose entries are spread colours.
int IndexAt(int x, int y, int n) { return (x + 2 * y) % n; }
Rgba PaletteEntry(int i, int n) {
  return {static_cast<uint8_t>(255 * i / std::max(1, n - 1)), static_cast<uint8_t>(255 - 255 * i / std::max(1, n - 1)),
          static_cast<uint8_t>(90 + i % 7 * 20), 255};
}
// Does the palette lookup that the file leaves to its decoder. `n` must be the palette size the
// file was written with, since another `n` changes both the index and the colour of an entry.
Bytes IndexedRgba(int n) {
  Bytes out;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = PaletteEntry(IndexAt(x, y, n), n);
      out.insert(out.end(), {p.r, p.g, p.b, p.a});
    }
  return out;
}

uint8_t Grey(int x, int y) { return Source(x, y).g; }
// A grey level of `depth` bits as 8 bits.
uint8_t GreyAt(int x, int y, int depth) {
  // Rounds to the nearest level, then spreads the levels over 0 to 255: at depth 4 a grey of 64
  // becomes (64 * 15 + 127) / 255 = 4, then 4 * 255 / 15 = 68. PngRow stores that same level 4, so
  // the two formulas have to change together.
  const int levels = (1 << depth) - 1;
  return static_cast<uint8_t>(((Grey(x, y) * levels + 127) / 255) * 255 / levels);
}
Bytes GreyRgba(int depth, bool alpha) {
  Bytes out;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t g = GreyAt(x, y, depth);
      out.insert(out.end(), {g, g, g, alpha ? Source(x, y).a : uint8_t{255}});
    }
  return out;
}

// Packs values of `depth` bits a sample into bytes, high bits first.
Bytes PackBits(const std::vector<int>& values, int depth) {
  Bytes out;
  int acc = 0, bits = 0;
  for (int v : values) {
    // Nothing masks `v`, so a value wider than `depth` bits would spill into the sample before it.
    // A byte is complete only at exactly 8 bits, so `depth` has to divide 8.
    acc = acc << depth | v;
    bits += depth;
    if (bits == 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc = bits = 0;
    }
  }
  // A row that ends inside a byte is padded with zero bits on the right: 37 one-bit pixels leave 5
  // bits, shifted up by 3.
  if (bits) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  return out;
}

// ---- PNG

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put(png, static_cast<uint32_t>(data.size()), 4, true);
  // The CRC covers the type and the data but not the length, so the start is taken after the
  // length has been written.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))), 4, true);
}

// `png` with the rows `raw` (each after its filter byte) compressed, and
// its end.
Bytes Ended(Bytes png, const Bytes& raw) {
  // compressBound gives the worst case, so rows that do not shrink still fit. `size` goes in as
  // the capacity and comes out as the bytes written, and the resize cuts off the unused tail.
  Bytes packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf size = packed.size();
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

// One row of samples at `depth` bits: colour type 0 (grey), 2 (RGB), 3
// (palette), 4 (grey, alpha), 6 (RGBA).
Bytes PngRow(int y, int colour, int depth, int x_from = 0, int x_step = 1) {
  std::vector<int> samples;
  for (int x = x_from; x < W; x += x_step) {
    const Rgba p = Source(x, y);
    // Multiplying by 257 repeats the byte in both halves of the sample, 0x40 becoming 0x4040, so a
    // decoder that keeps the high byte gets the 8-bit source back. The 16-bit variants can
    // therefore share the 8-bit expected pixels.
    const auto wide = [depth](uint8_t v) { return depth == 16 ? v * 257 : v; };
    switch (colour) {
      case 0: samples.push_back(depth == 16 ? Grey(x, y) * 257 : ((Grey(x, y) * ((1 << depth) - 1) + 127) / 255)); break;
      case 2: samples.insert(samples.end(), {wide(p.r), wide(p.g), wide(p.b)}); break;
      case 3: samples.push_back(IndexAt(x, y, 1 << std::min(depth, 8))); break;
      case 4: samples.insert(samples.end(), {wide(Grey(x, y)), wide(p.a)}); break;
      case 6: samples.insert(samples.end(), {wide(p.r), wide(p.g), wide(p.b), wide(p.a)}); break;
    }
  }
  // Two-byte samples cannot go through PackBits. Colour types 2, 4 and 6 need depth 8 or 16,
  // because `wide` does not scale samples down.
  if (depth == 16) {
    Bytes out;
    for (int s : samples) Put(out, static_cast<uint32_t>(s), 2, true);
    return out;
  }
  return PackBits(samples, depth);
}

// `key` marks the corner colour as transparent in a tRNS chunk and has no effect with a palette.
// PLTE and tRNS have to stand before the pixel data, so Ended comes last.
Bytes Png(int colour, int depth, bool interlaced = false, bool key = false) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  Put(header, W, 4, true);
  Put(header, H, 4, true);
  header.insert(header.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(colour), 0, 0,
                               static_cast<uint8_t>(interlaced ? 1 : 0)});
  Chunk(png, "IHDR", header);
  if (colour == 3) {
    Bytes palette;
    for (int i = 0; i < (1 << depth); ++i) {
      const Rgba p = PaletteEntry(i, 1 << depth);
      palette.insert(palette.end(), {p.r, p.g, p.b});
    }
    Chunk(png, "PLTE", palette);
  } else if (key) {
    const Rgba corner = Source(0, 0);
    Bytes trns;
    if (colour == 0) Put(trns, Grey(0, 0), 2, true);
    else for (uint8_t v : {corner.r, corner.g, corner.b}) Put(trns, v, 2, true);
    Chunk(png, "tRNS", trns);
  }
  Bytes raw;
  const auto row = [&](const Bytes& samples) {
    raw.push_back(0);
    raw.insert(raw.end(), samples.begin(), samples.end());
  };
  if (!interlaced) {
    for (int y = 0; y < H; ++y) row(PngRow(y, colour, depth));
  } else {
    // The Adam7 passes, each as first x, first y, x step, y step. The first takes x = 0, 8, 16,
    // 24, 32 on rows 0, 8 and 16: three rows of five pixels. Together the passes visit each pixel
    // once.
    static const int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // A pass without columns must add nothing, not even filter bytes, hence the test on its first
    // x. A pass without rows drops out through the inner loop.
    for (const auto& pass : kPass)
      if (pass[0] < W)
        for (int y = pass[1]; y < H; y += pass[3]) row(PngRow(y, colour, depth, pass[0], pass[2]));
  }
  return Ended(png, raw);
}

Bytes KeyedRgba(Bytes rgba, bool grey) {
  const Rgba corner = Source(0, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = Source(x, y);
      const bool keyed = grey ? Grey(x, y) == Grey(0, 0) : (p.r == corner.r && p.g == corner.g && p.b == corner.b);
      if (keyed) rgba[(static_cast<size_t>(y) * W + x) * 4 + 3] = 0;
    }
  return rgba;
}

// ---- BMP

// `bits` 1, 4, 8 (palette), 16 (5-6-5 through bit fields), 24, 32; `rle`
// 1 or 2 for RLE8 or RLE4; `core` an OS/2 header of 12 bytes; `alpha` a
// 32-bit picture with an alpha mask (a version-5 header).
Bytes Bmp(int bits, bool top_down = false, int rle = 0, bool core = false, bool alpha = false) {
  const int colours = bits <= 8 ? 1 << bits : 0;
  Bytes pixels;
  for (int row = 0; row < H; ++row) {
    // BMP stores the bottom row first unless the height is negative, so this order has to agree
    // with the sign of the height written in the header.
    const int y = top_down ? row : H - 1 - row;
    Bytes line;
    if (rle) {
      for (int x = 0; x < W;) {
        // An RLE pair is a pixel count and a colour byte. RLE8 spends a pair on each pixel, while
        // RLE4 puts two pixels in one, the first in the high nibble: indices 3 and 4 become 02 34.
        // As the width is odd, the last RLE4 pair of a row has count 1.
        const int n = std::min(rle == 1 ? 1 : 2, W - x);
        const int a = IndexAt(x, y, colours), b = n > 1 ? IndexAt(x + 1, y, colours) : 0;
        line.insert(line.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(rle == 1 ? a : a << 4 | b)});
        x += n;
      }
      line.insert(line.end(), {0, 0});
      pixels.insert(pixels.end(), line.begin(), line.end());
      continue;
    }
    std::vector<int> indices;
    for (int x = 0; x < W; ++x) {
      const Rgba p = Source(x, y);
      if (colours) indices.push_back(IndexAt(x, y, colours));
      else if (bits == 16) Put(line, static_cast<uint32_t>((p.r >> 3) << 11 | (p.g >> 2) << 5 | p.b >> 3), 2);
      else line.insert(line.end(), {p.b, p.g, p.r});
      // Without `alpha` the header declares no alpha mask and this byte is filler. The expected
      // picture is then opaque, though a reader that took the zero for alpha would see it fully
      // transparent.
      if (bits == 32) line.push_back(alpha ? p.a : 0);
    }
    if (colours) line = PackBits(indices, bits);
    while (line.size() % 4) line.push_back(0);
    pixels.insert(pixels.end(), line.begin(), line.end());
  }
  if (rle) pixels.insert(pixels.end(), {0, 1});
  Bytes palette;
  for (int i = 0; i < colours; ++i) {
    const Rgba p = PaletteEntry(i, colours);
    palette.insert(palette.end(), {p.b, p.g, p.r});
    if (!core) palette.push_back(0);
  }
  // The channel masks are stored inside the 124-byte header, so 5-6-5 and alpha pictures get that
  // one. `core` takes precedence over both and leaves no room for masks.
  const uint32_t header_size = core ? 12 : alpha || bits == 16 ? 124 : 40;
  const uint32_t offset = 14 + header_size + static_cast<uint32_t>(palette.size());
  Bytes bmp = {'B', 'M'};
  Put(bmp, offset + static_cast<uint32_t>(pixels.size()), 4);
  Put(bmp, 0, 4);
  Put(bmp, offset, 4);
  Put(bmp, header_size, 4);
  if (core) {
    Put(bmp, W, 2);
    Put(bmp, H, 2);
    Put(bmp, 1, 2);
    Put(bmp, static_cast<uint32_t>(bits), 2);
  } else {
    Put(bmp, W, 4);
    Put(bmp, static_cast<uint32_t>(top_down ? -H : H), 4);
    Put(bmp, 1, 2);
    Put(bmp, static_cast<uint32_t>(bits), 2);
    Put(bmp, rle ? static_cast<uint32_t>(rle) : header_size == 124 ? 3 : 0, 4);  // BI_RLE8, BI_RLE4, BI_BITFIELDS
    Put(bmp, static_cast<uint32_t>(pixels.size()), 4);
    Put(bmp, 2835, 4);
    Put(bmp, 2835, 4);
    Put(bmp, static_cast<uint32_t>(colours), 4);
    Put(bmp, 0, 4);
    if (header_size == 124) {
      if (bits == 16)
        for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu, 0u}) Put(bmp, mask, 4);
      else
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put(bmp, mask, 4);
      Put(bmp, 0x73524742, 4);  // 'sRGB'
      // The 74 bytes written so far grow with zeros to 138, so that the pixels start at the
      // `offset` already recorded near the front.
      bmp.resize(14 + header_size, 0);
    }
  }
  bmp.insert(bmp.end(), palette.begin(), palette.end());
  bmp.insert(bmp.end(), pixels.begin(), pixels.end());
  return bmp;
}

Bytes Rgb565Rgba() {
  Bytes out;
  // Rounds to the nearest 8-bit value: a five-bit 3 gives (765 + 15) / 31 = 25. A decoder that
  // repeats the high bits instead gets 24, which the tolerance of 1 in the table admits.
  const auto widen = [](int v, int bits) { return static_cast<uint8_t>((v * 255 + ((1 << bits) - 1) / 2) / ((1 << bits) - 1)); };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = Source(x, y);
      out.insert(out.end(), {widen(p.r >> 3, 5), widen(p.g >> 2, 6), widen(p.b >> 3, 5), 255});
    }
  return out;
}

// ---- TGA

// `type` 1 (palette), 2 (colour), 3 (grey), +8 for RLE; `bits` 8, 16, 24, 32.
Bytes Tga(int type, int bits, bool top) {
  // The remainder by 8 strips the RLE flag, so type 10 is treated as type 2.
  const bool mapped = type % 8 == 1;
  Bytes tga = {0, static_cast<uint8_t>(mapped ? 1 : 0), static_cast<uint8_t>(type)};
  Put(tga, 0, 2);
  Put(tga, mapped ? 16 : 0, 2);
  tga.push_back(mapped ? 24 : 0);
  Put(tga, 0, 2);
  Put(tga, 0, 2);
  Put(tga, W, 2);
  Put(tga, H, 2);
  tga.push_back(static_cast<uint8_t>(bits));
  tga.push_back(static_cast<uint8_t>((top ? 0x20 : 0) | (bits == 32 ? 8 : bits == 16 ? 1 : 0)));
  if (mapped)
    for (int i = 0; i < 16; ++i) {
      const Rgba p = PaletteEntry(i, 16);
      tga.insert(tga.end(), {p.b, p.g, p.r});
    }
  for (int row = 0; row < H; ++row) {
    const int y = top ? row : H - 1 - row;
    for (int x = 0; x < W; ++x) {
      // The coded file is larger than the plain one, five bytes a pixel against four at 32 bits,
      // but no packet crosses a row.
      if (type >= 9) tga.push_back(0);  // a raw packet of one pixel
      const Rgba p = Source(x, y);
      if (mapped) tga.push_back(static_cast<uint8_t>(IndexAt(x, y, 16)));
      else if (type % 8 == 3) tga.push_back(Grey(x, y));
      else if (bits == 16) Put(tga, static_cast<uint32_t>(0x8000 | (p.r >> 3) << 10 | (p.g >> 3) << 5 | p.b >> 3), 2);
      else tga.insert(tga.end(), {p.b, p.g, p.r});
      if (bits == 32) tga.push_back(p.a);
    }
  }
  return tga;
}

Bytes Rgb555Rgba() {
  Bytes out;
  const auto widen = [](int v) { return static_cast<uint8_t>((v * 255 + 15) / 31); };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = Source(x, y);
      out.insert(out.end(), {widen(p.r >> 3), widen(p.g >> 3), widen(p.b >> 3), 255});
    }
  return out;
}

// ---- DDS

Bytes DdsHeader(uint32_t flags, const char* four_cc, uint32_t bits, const uint32_t masks[4]) {
  // Signature and header fill 128 bytes, and the pixel data starts right after them. `four_cc` and
  // `masks` may each be null, which leaves their fields zero; when given, four elements of each
  // are read.
  Bytes dds = {'D', 'D', 'S', ' '};
  Put(dds, 124, 4);
  Put(dds, 0x1 | 0x2 | 0x4 | 0x1000, 4);
  Put(dds, H, 4);
  Put(dds, W, 4);
  Put(dds, 0, 4);
  Put(dds, 0, 4);
  Put(dds, 1, 4);
  dds.resize(dds.size() + 44, 0);
  Put(dds, 32, 4);
  Put(dds, flags, 4);
  for (int i = 0; i < 4; ++i) dds.push_back(four_cc ? static_cast<uint8_t>(four_cc[i]) : 0);
  Put(dds, bits, 4);
  for (int i = 0; i < 4; ++i) Put(dds, masks ? masks[i] : 0, 4);
  Put(dds, 0x1000, 4);
  dds.resize(128, 0);
  return dds;
}

Bytes DdsArgb() {
  const uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  Bytes dds = DdsHeader(0x41, nullptr, 32, masks);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = Source(x, y);
      dds.insert(dds.end(), {p.b, p.g, p.r, p.a});
    }
  return dds;
}

// Blocks of 4 x 4 in two colours that 5-6-5 holds exactly (and two alpha
// levels for DXT5), so that the compression loses nothing.
Rgba BlockColour(int bx, int by, bool second) {
  // The channels are in 5-6-5 units here, and the return widens them by repeating the high bits,
  // so that the shifts in `pack` recover them exactly. Red is r in one colour and 31 - r in the
  // other, which can never be equal, so the two colours of a block differ.
  const int r = second ? 31 - bx * 3 % 32 : bx * 3 % 32, g = (by * 9 + (second ? 20 : 0)) % 64, b = second ? 8 : 24;
  return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4), static_cast<uint8_t>(b << 3 | b >> 2),
          static_cast<uint8_t>(second ? 255 : 64)};
}
bool SecondInBlock(int x, int y) { return (x + y) % 3 == 0; }

Bytes Dxt(bool dxt5, Bytes* rgba) {
  Bytes dds = DdsHeader(0x4, dxt5 ? "DXT5" : "DXT1", 0, nullptr);
  rgba->clear();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba p = BlockColour(x / 4, y / 4, SecondInBlock(x, y));
      rgba->insert(rgba->end(), {p.r, p.g, p.b, dxt5 ? p.a : uint8_t{255}});
    }
  // Rounding up gives 10 x 6 blocks. The last column holds one real pixel column and the last row
  // three real rows; texels beyond the edge follow the pattern too but are not in `rgba`.
  for (int by = 0; by < (H + 3) / 4; ++by)
    for (int bx = 0; bx < (W + 3) / 4; ++bx) {
      if (dxt5) {
        dds.insert(dds.end(), {64, 255});  // alpha0 < alpha1: six-level mode, index 0 and 1 the two levels
        // Three bits a texel, the first texel lowest, make 48 bits, written as four bytes and then
        // two. Index 1 selects 255, the alpha of the second colour.
        uint64_t indices = 0;
        for (int i = 0; i < 16; ++i)
          if (SecondInBlock(bx * 4 + i % 4, by * 4 + i / 4)) indices |= uint64_t{1} << (3 * i);
        Put(dds, static_cast<uint32_t>(indices), 4);
        Put(dds, static_cast<uint32_t>(indices >> 32), 2);
      }
      const auto pack = [](Rgba c) { return static_cast<uint32_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3); };
      uint32_t c0 = pack(BlockColour(bx, by, false)), c1 = pack(BlockColour(bx, by, true));
      bool swapped = false;
      // Block (0, 0) packs to 0x0018 and 0xFA88 and is swapped, so its first texel, which has the
      // second colour, takes index 0. The comparison with `swapped` below flips the indices to
      // match. Block columns 0 to 5 are swapped, 6 to 9 are not.
      if (c0 < c1) {  // four-colour mode needs colour 0 above colour 1
        std::swap(c0, c1);
        swapped = true;
      }
      Put(dds, c0, 2);
      Put(dds, c1, 2);
      uint32_t indices = 0;
      for (int i = 0; i < 16; ++i)
        if (SecondInBlock(bx * 4 + i % 4, by * 4 + i / 4) != swapped) indices |= 1u << (2 * i);
      Put(dds, indices, 4);
    }
  return dds;
}

// ---- through ImageMagick

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Converted(const std::string& dir, const Bytes& png, const std::string& options, const std::string& out) {
  const std::string source = dir + "/variant-source.png", target = dir + "/" + out;
  // The stream is a temporary that dies at the end of this statement, which flushes and closes the
  // file before the command reads it. The name is fixed, so calls that share a directory must not
  // overlap.
  std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const std::string command = "convert '" + source + "' " + options + " '" + target + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return ReadAll(target);
}

}  // namespace

std::vector<uint8_t> NoisePng(int width, int height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  Put(header, static_cast<uint32_t>(width), 4, true);
  Put(header, static_cast<uint32_t>(height), 4, true);
  header.insert(header.end(), {1, 3, 0, 0, 0});
  Chunk(png, "IHDR", header);
  Chunk(png, "PLTE", {250, 200, 10, 20, 40, 220});
  Bytes raw;
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < (width + 7) / 8; ++x) {
      // Unsigned arithmetic wraps, as this generator needs. The top byte is used because the low
      // bits of such a sequence repeat after few steps.
      state = state * 1103515245u + 12345u;
      raw.push_back(static_cast<uint8_t>(state >> 24));
    }
  }
  return Ended(png, raw);
}

std::vector<uint8_t> DamagedPalettePng() {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Chunk(png, "IHDR", {0, 0, 0, 4, 0, 0, 0, 4, 8, 3, 0, 0, 0});
  // Chunk computes correct CRCs for this file too, so the damage shows only when the pixel data is
  // inflated.
  Chunk(png, "PLTE", {250, 200, 10, 20, 40, 220});
  // A zlib header, then a block of the reserved type 3.
  Chunk(png, "IDAT", {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
  Chunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> DecodeRgba(const std::vector<uint8_t>& bytes, int* width, int* height) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  // On failure `width` and `height` keep the values the caller gave them.
  if (!pixels) return {};
  std::vector<uint8_t> out(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  if (width) *width = w;
  if (height) *height = h;
  return out;
}

int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // 256 is above any difference of two bytes, so unequal sizes exceed a tolerance of up to 255.
  // Two empty pictures compare as 0.
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

std::vector<PictureVariant> PictureVariants(const std::string& scratch_dir) {
  using V = LoaderVerdict;
  const Bytes rgba = Rgba8(false), rgb = Rgba8(true);
  // An entry left without a tolerance gets 0. The encoder's arguments and the expected pixels have
  // to describe the same picture: Png(3, 4) goes with IndexedRgba(16), as 4 bits index 16 entries.
  // The verdict does not affect the pixels; refused and misread entries also carry the correct
  // ones.
  std::vector<PictureVariant> v = {
      {"png-8-rgb.png", "an 8-bit RGB PNG", V::kReads, Png(2, 8), rgb},
      {"png-8-rgba.png", "an 8-bit RGBA PNG", V::kReads, Png(6, 8), rgba},
      {"png-8-rgba-interlaced.png", "an interlaced 8-bit RGBA PNG", V::kReads, Png(6, 8, true), rgba},
      {"png-8-rgb-key.png", "an 8-bit RGB PNG", V::kReads, Png(2, 8, false, true), KeyedRgba(rgb, false)},
      {"png-8-grey.png", "an 8-bit grey PNG", V::kReads, Png(0, 8), GreyRgba(8, false)},
      {"png-8-grey-key.png", "an 8-bit grey PNG", V::kReads, Png(0, 8, false, true), KeyedRgba(GreyRgba(8, false), true)},
      {"png-8-grey-alpha.png", "an 8-bit grey and alpha PNG", V::kReads, Png(4, 8), GreyRgba(8, true)},
      {"png-8-palette.png", "an 8-bit palette PNG", V::kReads, Png(3, 8), IndexedRgba(256)},
      {"png-16-rgb.png", "a 16-bit RGB PNG", V::kRefuses, Png(2, 16), rgb},
      {"png-16-rgba.png", "a 16-bit RGBA PNG", V::kRefuses, Png(6, 16), rgba},
      {"png-16-grey.png", "a 16-bit grey PNG", V::kRefuses, Png(0, 16), GreyRgba(8, false)},
      {"png-16-grey-alpha.png", "a 16-bit grey and alpha PNG", V::kRefuses, Png(4, 16), GreyRgba(8, true)},
      {"png-4-grey.png", "a 4-bit grey PNG", V::kRefuses, Png(0, 4), GreyRgba(4, false)},
      {"png-2-grey.png", "a 2-bit grey PNG", V::kRefuses, Png(0, 2), GreyRgba(2, false)},
      {"png-1-grey.png", "a 1-bit grey PNG", V::kRefuses, Png(0, 1), GreyRgba(1, false)},
      {"png-4-palette.png", "a 4-bit palette PNG", V::kMisreads, Png(3, 4), IndexedRgba(16)},
      {"png-2-palette.png", "a 2-bit palette PNG", V::kRefuses, Png(3, 2), IndexedRgba(4)},
      {"png-1-palette.png", "a 1-bit palette PNG", V::kMisreads, Png(3, 1), IndexedRgba(2)},
      {"bmp-24.bmp", "a 24-bit BMP", V::kReads, Bmp(24), rgb},
      {"bmp-24-top-down.bmp", "a top-down 24-bit BMP", V::kReads, Bmp(24, true), rgb},
      {"bmp-24-os2.bmp", "a 24-bit BMP", V::kReads, Bmp(24, false, 0, true), rgb},
      {"bmp-32.bmp", "a 32-bit BMP", V::kReads, Bmp(32), rgb},
      {"bmp-32-alpha.bmp", "a 32-bit BMP", V::kReads, Bmp(32, false, 0, false, true), rgba},
      {"bmp-16.bmp", "a 16-bit BMP", V::kReads, Bmp(16), Rgb565Rgba(), 1},
      {"bmp-8.bmp", "an 8-bit palette BMP", V::kReads, Bmp(8), IndexedRgba(256)},
      {"bmp-8-rle.bmp", "an 8-bit RLE BMP", V::kReads, Bmp(8, false, 1), IndexedRgba(256)},
      {"bmp-4-rle.bmp", "a 4-bit RLE BMP", V::kReads, Bmp(4, false, 2), IndexedRgba(16)},
      {"bmp-4.bmp", "a 4-bit palette BMP", V::kMisreads, Bmp(4), IndexedRgba(16)},
      {"bmp-1.bmp", "a 1-bit palette BMP", V::kMisreads, Bmp(1), IndexedRgba(2)},
      {"tga-24.tga", "a 24-bit colour TGA", V::kReads, Tga(2, 24, true), rgb},
      {"tga-32.tga", "a 32-bit colour TGA", V::kReads, Tga(2, 32, true), rgba},
      {"tga-32-rle.tga", "a 32-bit colour RLE TGA", V::kReads, Tga(10, 32, true), rgba},
      {"tga-8-grey.tga", "an 8-bit grey TGA", V::kReads, Tga(3, 8, true), GreyRgba(8, false)},
      {"tga-24-bottom-up.tga", "a bottom-up 24-bit colour TGA", V::kReads, Tga(2, 24, false), rgb},
      {"tga-32-rle-bottom-up.tga", "a bottom-up 32-bit colour RLE TGA", V::kReads, Tga(10, 32, false), rgba},
      {"tga-8-grey-bottom-up.tga", "a bottom-up 8-bit grey TGA", V::kReads, Tga(3, 8, false), GreyRgba(8, false)},
      {"tga-8-palette.tga", "an 8-bit palette TGA", V::kMisreads, Tga(1, 8, true), IndexedRgba(16)},
      {"tga-16.tga", "a 16-bit colour TGA", V::kRefuses, Tga(2, 16, true), Rgb555Rgba(), 1},
      {"dds-argb.dds", "a 32-bit RGB and alpha DDS", V::kReads, DdsArgb(), rgba},
  };
  Bytes dxt_pixels;
  Bytes dxt1 = Dxt(false, &dxt_pixels);
  // The entry takes its own copy of `dxt_pixels`, which matters because the next Dxt call clears
  // and refills that vector.
  v.push_back({"dds-dxt1.dds", "a DXT1 DDS", V::kReads, dxt1, dxt_pixels, 2});
  Bytes dxt5 = Dxt(true, &dxt_pixels);
  v.push_back({"dds-dxt5.dds", "a DXT5 DDS", V::kReads, dxt5, dxt_pixels, 2});
  Bytes ppm = {'P', '6', '\n'};
  const std::string size = std::to_string(W) + " " + std::to_string(H) + "\n255\n";
  ppm.insert(ppm.end(), size.begin(), size.end());
  for (size_t i = 0; i < rgb.size(); i += 4) ppm.insert(ppm.end(), {rgb[i], rgb[i + 1], rgb[i + 2]});
  v.push_back({"pnm.ppm", "a PNM", V::kRefuses, ppm, rgb});

  // Made by ImageMagick: their pixels are what stb_image decodes.
  struct Made {
    const char* file;
    const char* name;
    V loader;
    const char* options;
    int tolerance;
  };
  const Made made[] = {
      {"jpeg-420.jpg", "a baseline colour JPEG", V::kReads, "-alpha off -quality 95 -sampling-factor 4:2:0", 40},
      {"jpeg-444.jpg", "a baseline colour JPEG", V::kReads, "-alpha off -quality 95 -sampling-factor 4:4:4", 8},
      {"jpeg-grey.jpg", "a baseline grey JPEG", V::kReads, "-alpha off -colorspace Gray -quality 95", 8},
      {"jpeg-progressive.jpg", "a progressive colour JPEG", V::kReads, "-alpha off -quality 95 -interlace JPEG", 40},
      {"jpeg-cmyk.jpg", "a baseline CMYK JPEG", V::kRefuses, "-alpha off -colorspace CMYK -quality 95", 8},
      {"gif.gif", "a GIF", V::kRefuses, "-alpha off", 0},
  };
  for (const Made& m : made) {
    // The expected pixels come from the converted file itself, so compression loss is already in
    // them and the tolerance only covers differences between decoders. A failed conversion still
    // adds its entry, with empty `bytes`.
    Bytes bytes = Converted(scratch_dir, Png(6, 8), m.options, m.file);
    v.push_back({m.file, m.name, m.loader, bytes, DecodeRgba(bytes), m.tolerance});
  }
  return v;
}
