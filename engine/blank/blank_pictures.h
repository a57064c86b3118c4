// The sizes of pictures for the engine without a device: measured (not
// decoded) from their headers by the picture decoder the player uses
// (engine/picture_decoding.h), so that the device-less engine and the
// authoring tool's check take the pictures the player takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/picture_decoding.h"

// False when `data` holds no picture the decoder reads (of any size).
bool MeasurePicture(const void* data, size_t length, int* width, int* height);

// MeasurePicture, and false too for a picture the player's loader does not
// take (more than kLargestPicturePixels or a side over kLargestPictureSide).
bool MeasureLoadablePicture(const void* data, size_t length, int* width, int* height);
