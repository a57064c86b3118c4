/*
 * Halves captured frames and holds them against PNG fixtures, or rewrites those fixtures when the
 * environment asks for it. In compare mode ExpectLikeReference loads the fixture, CompareFrames
 * gathers the figures, WithinTolerance judges them and Describe words the failure. Nothing on that
 * path halves the picture, so it must arrive at the fixture's size.
 */
#include "tests/wine/reference_frames.h"

#include <cstdio>
#include <cstdlib>

#include <stb/stb_image_write.h>

Image HalfSize(const Image& image) {
  Image half;
  half.width = image.width / 2;
  half.height = image.height / 2;
  half.rgb.resize(static_cast<size_t>(half.width) * half.height * 3);
  const auto at = [&](int x, int y, int c) {
    return static_cast<int>(image.rgb[(static_cast<size_t>(y) * image.width + x) * 3 + c]);
  };
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                        at(2 * x + 1, 2 * y + 1, c);
        // Adding 2 before the division rounds to the nearest value, halves upward: 10, 10, 11, 11
        // sum to 42, and 44 / 4 gives 11 where 42 / 4 would give 10. The largest sum, 1020, gives
        // 255, so the cast loses nothing.
        half.rgb[(static_cast<size_t>(y) * half.width + x) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return half;
}

void WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
}

FrameDifference CompareFrames(const Image& reference, const Image& captured) {
  FrameDifference d;
  d.same_size = reference.width == captured.width && reference.height == captured.height;
  // The loop below indexes both pictures by the reference's size, so unequal sizes must leave
  // here. beyond_near is then still 0, which is why WithinTolerance tests same_size too.
  if (!d.same_size) return d;
  d.pixels = reference.width * reference.height;
  long long total = 0;
  for (int i = 0; i < d.pixels; ++i) {
    int pixel_largest = 0;
    for (int c = 0; c < 3; ++c) {
      const int apart = std::abs(reference.rgb[static_cast<size_t>(i) * 3 + c] - captured.rgb[static_cast<size_t>(i) * 3 + c]);
      total += apart;
      if (apart > pixel_largest) pixel_largest = apart;
    }
    // A pixel counts once, by its worst channel: differences of 1, 2, 3 count it, 2, 2, 2 do not.
    if (pixel_largest > kNearChannel) ++d.beyond_near;
    // Strictly greater, so among equal differences the first in row order keeps its coordinates.
    if (pixel_largest > d.largest) {
      d.largest = pixel_largest;
      d.largest_x = i % reference.width;
      d.largest_y = i / reference.width;
    }
  }
  // Two empty pictures of one size have no pixels to divide by.
  d.mean = d.pixels ? static_cast<double>(total) / (3.0 * d.pixels) : 0.0;
  return d;
}

bool WithinTolerance(const FrameDifference& d) { return d.same_size && d.beyond_near == 0; }

std::string Describe(const FrameDifference& d) {
  if (!d.same_size) return "the frames differ in size";
  char text[200];
  std::snprintf(text, sizeof text,
                "largest channel difference %d at (%d, %d) of the half-size frame; %d of %d pixels more than %d "
                "apart; mean difference %.3f",
                d.largest, d.largest_x, d.largest_y, d.beyond_near, d.pixels, kNearChannel, d.mean);
  return text;
}

bool WritingReferenceFrames() {
  const char* value = std::getenv("MARQUEE_WRITE_REFERENCE_FRAMES");
  return value && std::string(value) == "1";
}

void ExpectLikeReference(const Image& picture, const std::string& path) {
  if (WritingReferenceFrames()) {
    WriteRgbPng(path, picture.width, picture.height, picture.rgb);
    // ImageMagick packs it a third smaller than stb_image_write.
    Shell("convert '" + path + "' -define png:compression-level=9 -define png:compression-filter=5 "
          "-define png:compression-strategy=1 '" + path + "'");
    return;
  }
  const Image reference = LoadPng(path);
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_FALSE(reference.empty()) << path << " is missing (MARQUEE_WRITE_REFERENCE_FRAMES=1 writes it)";
  const FrameDifference difference = CompareFrames(reference, picture);
  EXPECT_TRUE(WithinTolerance(difference)) << Describe(difference);
}
