// The picture formats stb_image does not read, decoded by our own code:
// DDS and run-length coded BMP, and the check of the JPEG files stb_image
// must not be given. Inside engine/picture_decoding only.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/picture_decoding.h"

bool IsDds(const uint8_t* data, size_t length);
bool MeasureDds(const uint8_t* data, size_t length, int* width, int* height);
bool DecodeDds(const uint8_t* data, size_t length, DecodedPicture* out);

// A BMP file whose pixels are run-length coded (BI_RLE8, BI_RLE4).
bool IsRunLengthBmp(const uint8_t* data, size_t length);
bool MeasureRunLengthBmp(const uint8_t* data, size_t length, int* width, int* height);
bool DecodeRunLengthBmp(const uint8_t* data, size_t length, DecodedPicture* out);

// False for a JPEG file with a Huffman table of more than 256 codes,
// which stb_image must not be given; true for any other file.
bool JpegTablesFit(const uint8_t* data, size_t length);

// A size within kLargestPictureSide and kLargestPicturePixels.
bool PictureSizeAllowed(int64_t width, int64_t height);
// Room for `count` pixels (all 0) in the picture; false when the memory
// cannot be had.
bool ReservePixels(DecodedPicture& picture, size_t count);
