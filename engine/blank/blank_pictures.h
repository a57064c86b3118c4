// The sizes of pictures for the engine without a device: any PNG, JPEG,
// BMP, TGA, GIF, PSD, HDR or PNM file is measured (not decoded) with
// stb_image, Debian's libstb; a DDS file, which the device's loader reads
// too, by its header.
#pragma once

#include <cstddef>
#include <cstdint>

// False when `data` holds no picture this can read.
bool MeasurePicture(const void* data, size_t length, int* width, int* height);

// The most pixels of a picture the player's texture loader takes. It
// decodes a picture at 4 bytes a pixel, keeps a copy, and a sprite goes
// once more through a 32-bit PNG of it, all inside a 32-bit process of
// 2 GB. Measured under Wine: 8192 x 7680 loads as a sprite (1.1 GB at its
// peak), 8192 x 8160 and more never do, and between the two it depends on
// what else the process holds.
constexpr int64_t kLargestPicturePixels = int64_t{8192} * 7680;

// MeasurePicture, and false too for a picture the player's loader does not
// take (more than kLargestPicturePixels).
bool MeasureLoadablePicture(const void* data, size_t length, int* width, int* height);
