// Comparing two captured frames (PNG files) of the same show drawn by two
// engines: how far their pixels lie apart, as figures a test holds to its
// tolerance.
#pragma once

#include <string>

struct EngineFrameDifference {
  bool compared = false;   // both read, of one size
  std::string why;         // when not
  int width = 0, height = 0;
  double mean = 0;         // mean absolute difference of the channels, 0..255
  double over_16 = 0;      // share of pixels whose largest channel difference is above 16
  double over_64 = 0;      // ... above 64
  int largest = 0;          // the largest channel difference of any pixel
  // The largest difference of a block's average colour (kFrameBlock pixels
  // square, one channel): edges drawn a fraction of a pixel apart hardly
  // move it, a thing drawn in one frame and missing from the other does.
  double block = 0;
};

constexpr int kFrameBlock = 16;

EngineFrameDifference CompareEngineFrames(const std::string& expected_png, const std::string& actual_png);
std::string DescribeEngineFrames(const EngineFrameDifference& d);
