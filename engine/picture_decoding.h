// Pictures from image files held in memory, decoded the same way by the
// player and by the authoring tool's check: PNG, JPEG, BMP, TGA, GIF (its
// first picture), PSD, HDR, PIC and PNM through stb_image (Debian's
// libstb), and, of our own, BMP with run-length coding (4 and 8 bits) and
// DDS (DXT1 to DXT5, RGB and RGBA of any masks in 8 to 32 bits, luminance
// with or without alpha, alpha alone; a cube map's first face). The
// picture's first level only. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The most pixels a picture may have: the player holds a decoded picture
// at 4 bytes a pixel twice over (decoded, then in its texture) inside a
// 32-bit process of 2 GB. Measured under Wine with the platform's loader,
// which held one copy more: 8192 x 7680 loaded as a sprite (1.1 GB at its
// peak), 8192 x 8160 and more never did.
constexpr int64_t kLargestPicturePixels = int64_t{8192} * 7680;
// The longest side.
constexpr int kLargestPictureSide = 16384;

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, the top row first
  bool has_alpha = false;      // the file gives alpha (else every pixel is opaque)
  bool out_of_memory = false;  // not decoded because memory could not be had
};

// The picture's size from its header alone, whatever it is; false when
// this reads no such picture.
bool PictureHeaderSize(const void* data, size_t length, int* width, int* height);
// The same, and false too when the picture is too large to decode.
bool PictureSize(const void* data, size_t length, int* width, int* height);

// False, with `out` left empty, when the data is no picture this reads,
// it is damaged, or too large; or, with `out_of_memory`, when the memory
// for decoding it cannot be had.
bool DecodePicture(const void* data, size_t length, DecodedPicture* out);
