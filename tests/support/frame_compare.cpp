/*
 * Measures how far two PNG frames lie apart, per pixel and per block of pixels. Both are loaded as
 * three channels, checked for equal size, then walked once for the pixel figures and averaged by
 * block for the coarse one. A failed comparison leaves the figures at zero and gives its reason in
 * words, which the description then returns instead.
 */
#include "tests/support/frame_compare.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The average of each channel over each block (blocks at the right and
// bottom edges may be smaller).
std::vector<double> BlockAverages(const unsigned char* rgb, int width, int height) {
  // Rounded up so the edge blocks count: a width of 40 gives (40 + 15) / 16 = 3 columns, the last
  // 8 pixels wide.
  const int columns = (width + kFrameBlock - 1) / kFrameBlock, rows = (height + kFrameBlock - 1) / kFrameBlock;
  std::vector<double> sums(static_cast<size_t>(columns) * rows * 3, 0.0);
  std::vector<int> counts(static_cast<size_t>(columns) * rows, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t block = static_cast<size_t>(y / kFrameBlock) * columns + x / kFrameBlock;
      ++counts[block];
      for (int c = 0; c < 3; ++c) sums[block * 3 + c] += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
    }
  // Three sums in a row belong to one block, so i / 3 finds its count, which is at least 1.
  for (size_t i = 0; i < sums.size(); ++i) sums[i] /= counts[i / 3];
  return sums;
}

}  // namespace

EngineFrameDifference CompareEngineFrames(const std::string& expected_png, const std::string& actual_png) {
  EngineFrameDifference d;
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
  unsigned char* a = stbi_load(expected_png.c_str(), &w1, &h1, &n, 3);
  unsigned char* b = stbi_load(actual_png.c_str(), &w2, &h2, &n, 3);
  if (!a || !b) {
    d.why = std::string("cannot read ") + (!a ? expected_png : actual_png);
  } else if (w1 != w2 || h1 != h2) {
    d.why = "sizes differ: " + std::to_string(w1) + "x" + std::to_string(h1) + " and " + std::to_string(w2) + "x" +
            std::to_string(h2);
  } else {
    // Example: in a 2 x 2 frame one pixel differs by 30 in red alone. Then mean is 30 / 12 = 2.5,
    // over_16 is 0.25, over_64 is 0, largest is 30 and block is 30 / 4 = 7.5.
    d.compared = true;
    d.width = w1;
    d.height = h1;
    const long pixels = static_cast<long>(w1) * h1;
    double sum = 0;
    long over_16 = 0, over_64 = 0;
    for (long i = 0; i < pixels; ++i) {
      int largest = 0;
      for (int c = 0; c < 3; ++c) {
        const int diff = std::abs(a[i * 3 + c] - b[i * 3 + c]);
        sum += diff;
        largest = diff > largest ? diff : largest;
      }
      over_16 += largest > 16;
      over_64 += largest > 64;
      d.largest = largest > d.largest ? largest : d.largest;
    }
    d.mean = sum / (pixels * 3.0);
    d.over_16 = static_cast<double>(over_16) / pixels;
    d.over_64 = static_cast<double>(over_64) / pixels;
    const std::vector<double> blocks_a = BlockAverages(a, w1, h1), blocks_b = BlockAverages(b, w1, h1);
    for (size_t i = 0; i < blocks_a.size(); ++i) d.block = std::max(d.block, std::fabs(blocks_a[i] - blocks_b[i]));
  }
  // Reached on every path; a picture that failed to load is null, which the free accepts.
  stbi_image_free(a);
  stbi_image_free(b);
  return d;
}

std::string DescribeEngineFrames(const EngineFrameDifference& d) {
  if (!d.compared) return d.why;
  char text[240];
  std::snprintf(text, sizeof text,
                "mean %.2f, %.2f%% of pixels off by more than 16, %.2f%% by more than 64, largest %d, block %.1f", d.mean,
                d.over_16 * 100, d.over_64 * 100, d.largest, d.block);
  return text;
}
