// Captured frames against kept reference frames: the half-size picture the
// fixtures are kept at, and how far two pictures of one size lie apart.
// Platform-free.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/wine/harness.h"

// Each pixel the rounded mean of a 2 x 2 block (an odd last row or column
// is left out).
Image HalfSize(const Image& image);

void WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

struct FrameDifference {
  bool same_size = false;
  int pixels = 0;
  int largest = 0;          // the largest difference of one channel
  int largest_x = 0, largest_y = 0;
  int beyond_near = 0;      // pixels with a channel further apart than kNearChannel
  double mean = 0.0;        // the mean difference of a channel
};

// A channel this close counts as the same picture: filtering that rounds
// the other way, a blend computed in another order.
constexpr int kNearChannel = 2;

FrameDifference CompareFrames(const Image& reference, const Image& captured);
// Every channel of every pixel within kNearChannel of the reference's.
bool WithinTolerance(const FrameDifference& difference);
std::string Describe(const FrameDifference& difference);

// MARQUEE_WRITE_REFERENCE_FRAMES=1: the fixtures are written anew from this
// build instead of compared (only for a change meant to alter what is
// drawn; say why in its commit).
bool WritingReferenceFrames();
// Writes `picture` to the fixture at `path` when writing, else expects it
// within the tolerance of the fixture's.
void ExpectLikeReference(const Image& picture, const std::string& path);
