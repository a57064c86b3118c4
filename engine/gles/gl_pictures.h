// Pictures decoded for the second engine by stb_image (PNG, JPEG, BMP,
// TGA, GIF, PSD, HDR, PNM): 0xAARRGGBB words, top row first. A picture
// larger than 16,384 pixels a side or 2^26 pixels in all is refused before
// it is decoded. Private to the second engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

bool DecodePicture(const void* data, size_t length, DecodedPicture& picture);
// PNG of 0xAARRGGBB pixels (the capture mode's frames).
bool WritePng(const char* path, const uint32_t* pixels, int width, int height);
