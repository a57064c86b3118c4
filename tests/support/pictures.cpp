/*
 * Makes small picture files for tests, on disk or in memory. The functions that write to disk
 * build a vector of 0xAARRGGBB pixels and go through WritePixelsPng, which reorders the bytes for
 * stb_image_write. The in-memory pictures give the encoder a callback that appends to a string,
 * while the RLE BMP, the DDS and the bare PNG header are put together by hand. GlyphColour and
 * GlyphOfColour are inverses for indices 0 to 60, and WriteFontPng paints with the first.
 */
#include "tests/support/pictures.h"

#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// `argb` must hold width * height pixels, because the encoder reads that many from the buffer
// built here.
void WritePixelsPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rgba;
  rgba.reserve(argb.size() * 4);
  for (uint32_t p : argb) {
    rgba.push_back(static_cast<uint8_t>(p >> 16));
    rgba.push_back(static_cast<uint8_t>(p >> 8));
    rgba.push_back(static_cast<uint8_t>(p));
    rgba.push_back(static_cast<uint8_t>(p >> 24));
  }
  stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
}

std::string PngHeader(int width, int height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  const auto word = [&](uint32_t v) {
    for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<char>(v >> shift));
  };
  word(13);
  png += "IHDR";
  word(static_cast<uint32_t>(width));
  word(static_cast<uint32_t>(height));
  // The explicit length 5 keeps the zero bytes, at which a plain literal would end. They complete
  // the 13 bytes of header data announced above.
  png += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
  word(0);                                           // the CRC, which nothing checks
  return png;
}

std::string TestPicture(int width, int height, uint32_t argb) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(argb >> shift));
  std::string png;
  // The encoder takes a plain function pointer, so the lambda captures nothing and the string
  // travels through the context argument.
  stbi_write_png_to_func([](void* out, void* bytes, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), static_cast<size_t>(size));
  }, &png, width, height, 4, rgba.data(), width * 4);
  return png;
}

std::string TestPictureAs(const std::string& format, int width, int height, uint32_t argb) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(argb >> shift));
  std::string file;
  const auto append = [](void* out, void* bytes, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), static_cast<size_t>(size));
  };
  // A format other than these three returns an empty string. JPEG is lossy and drops the alpha, so
  // its pixels may differ slightly from `argb`.
  if (format == "bmp") stbi_write_bmp_to_func(append, &file, width, height, 4, rgba.data());
  if (format == "tga") stbi_write_tga_to_func(append, &file, width, height, 4, rgba.data());
  if (format == "jpg") stbi_write_jpg_to_func(append, &file, width, height, 4, rgba.data(), 90);
  return file;
}

namespace {

void Put(std::vector<uint8_t>& b, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> RunLengthBmp(int bits, int width, int height, const std::vector<uint8_t>& codes) {
  std::vector<uint8_t> b = {'B', 'M'};
  // File header, info header and four palette entries: the codes start at byte 70. They are copied
  // as given, so the caller supplies the end-of-row and end-of-bitmap codes, and the first coded
  // row is the bottom one.
  const uint32_t offset = 14 + 40 + 4 * 4;
  Put(b, offset + static_cast<uint32_t>(codes.size()), 4);
  Put(b, 0, 4);
  Put(b, offset, 4);
  Put(b, 40, 4);
  Put(b, static_cast<uint32_t>(width), 4);
  Put(b, static_cast<uint32_t>(height), 4);
  Put(b, 1, 2);
  Put(b, static_cast<uint32_t>(bits), 2);
  Put(b, bits == 8 ? 1 : 2, 4);  // BI_RLE8, BI_RLE4
  Put(b, static_cast<uint32_t>(codes.size()), 4);
  Put(b, 0, 4);
  Put(b, 0, 4);
  Put(b, 4, 4);  // palette entries
  Put(b, 0, 4);
  for (uint32_t c : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) Put(b, c, 4);  // as BGRX bytes
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

std::vector<uint8_t> DdsPicture(int width, int height, uint32_t flags, const char* four_cc, uint32_t bits,
                                std::vector<uint32_t> masks, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> d = {'D', 'D', 'S', ' '};
  Put(d, 124, 4);
  Put(d, 0x1007, 4);
  Put(d, static_cast<uint32_t>(height), 4);
  Put(d, static_cast<uint32_t>(width), 4);
  Put(d, 0, 4);
  Put(d, 0, 4);
  Put(d, 1, 4);
  d.resize(d.size() + 44, 0);
  Put(d, 32, 4);
  Put(d, flags, 4);
  uint32_t code = 0;
  // Copying into an integer that Put then writes low byte first keeps the four characters in order
  // on a little-endian machine.
  if (four_cc) std::memcpy(&code, four_cc, 4);
  Put(d, code, 4);
  Put(d, bits, 4);
  // Missing masks become zero and extra ones are cut, so the header keeps its length and the
  // pixels start at byte 128.
  masks.resize(4, 0);
  for (uint32_t m : masks) Put(d, m, 4);
  Put(d, 0x1000, 4);
  d.resize(d.size() + 16, 0);
  d.insert(d.end(), pixels.begin(), pixels.end());
  return d;
}

void WriteSolidPng(const std::string& path, int width, int height, uint32_t argb) {
  WritePixelsPng(path, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb));
}

uint32_t GlyphColour(int index) {
  // Red alone tells the indices apart. Index 5 gives 55, 235, 60, or 0x37EB3C. Up to index 71 red
  // stays within its byte; beyond that it would spill over.
  const uint32_t r = 40 + 3 * static_cast<uint32_t>(index);
  const uint32_t g = 250 - 3 * static_cast<uint32_t>(index);
  const uint32_t b = index % 2 ? 60 : 200;
  return r << 16 | g << 8 | b;
}

int GlyphOfColour(uint32_t rgb) {
  // The match is exact over all 32 bits, so the caller has to clear the alpha first: 0xFF37EB3C
  // gives -1.
  for (int i = 0; i < 61; ++i)
    if (GlyphColour(i) == rgb) return i;
  return -1;
}

void WriteFontPng(const std::string& path, int cell, int columns, int rows) {
  const int width = cell * columns, height = cell * rows;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // Cells count along rows: with cells of 8 and 16 columns, pixel (20, 9) lies in cell 1 * 16 + 2
  // = 18.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | GlyphColour(y / cell * columns + x / cell);
  WritePixelsPng(path, width, height, pixels);
}

void WriteStripPng(const std::string& path, int frame_width, int frame_height, const std::vector<uint32_t>& argb) {
  const int width = frame_width * static_cast<int>(argb.size());
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * frame_height);
  for (int y = 0; y < frame_height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = argb[static_cast<size_t>(x / frame_width)];
  WritePixelsPng(path, width, frame_height, pixels);
}

void WriteHalvesPng(const std::string& path, int width, int height, uint32_t top_argb, uint32_t bottom_argb,
                    bool left_right) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // With `left_right` the first colour fills the left side. An odd size gives the extra line to
  // the second colour: width 5 splits into 2 and 3.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = (left_right ? x < width / 2 : y < height / 2) ? top_argb : bottom_argb;
  WritePixelsPng(path, width, height, pixels);
}
