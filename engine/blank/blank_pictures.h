// The sizes of pictures for the engine without a device: any PNG, JPEG,
// BMP, TGA, GIF, PSD, HDR or PNM file is measured (not decoded) with
// stb_image, Debian's libstb; a DDS file, which the device's loader reads
// too, by its header.
#pragma once

#include <cstddef>

// False when `data` holds no picture this can read.
bool MeasurePicture(const void* data, size_t length, int* width, int* height);
