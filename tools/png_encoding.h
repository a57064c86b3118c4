// PNG files written by the tools: the authoring tool's converted pictures
// and the capture tool's frames. stb_image_write (Debian's libstb) lays out
// the file, zlib compresses it. Platform-free.
#pragma once

#include <cstdint>
#include <vector>

// zlib's levels: the smallest file, and zlib's own default (what the
// capture tool's frames were written with before).
constexpr int kPngSmallest = 9;
constexpr int kPngDefault = 6;

// A PNG of `channels` (3: RGB, 4: RGBA) 8-bit channels a pixel, rows top
// first, `stride` bytes apart; empty when it cannot be made.
std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int channels, int stride,
                               int level = kPngSmallest);
