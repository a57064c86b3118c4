#include "engine/blank/blank_pictures.h"

#include <algorithm>
#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

uint32_t Le32(const stbi_uc* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; }

// A DDS file's size from its header (magic, header size, flags, height,
// width).
bool MeasureDds(const stbi_uc* bytes, size_t length, int* width, int* height) {
  if (length < 128 || bytes[0] != 'D' || bytes[1] != 'D' || bytes[2] != 'S' || bytes[3] != ' ') return false;
  const uint32_t h = Le32(bytes + 12), w = Le32(bytes + 16);
  if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// The picture's bytes through stb_image's reader callbacks, which stop a
// skip at the end of the data. Read from memory directly, stb_image moves
// its pointer by a chunk's length unchecked: on 32 bits a length near 2^31
// wraps the pointer back before the data, and the next read goes anywhere.
struct PictureBytes {
  const unsigned char* data;
  size_t length;
  size_t at;
};

int ReadBytes(void* user, char* out, int size) {
  PictureBytes& bytes = *static_cast<PictureBytes*>(user);
  const size_t count = std::min(static_cast<size_t>(std::max(size, 0)), bytes.length - bytes.at);
  std::memcpy(out, bytes.data + bytes.at, count);
  bytes.at += count;
  return static_cast<int>(count);
}

void SkipBytes(void* user, int count) {
  PictureBytes& bytes = *static_cast<PictureBytes*>(user);
  if (count > 0) bytes.at += std::min(static_cast<size_t>(count), bytes.length - bytes.at);
}

int AtEnd(void* user) {
  const PictureBytes& bytes = *static_cast<PictureBytes*>(user);
  return bytes.at >= bytes.length;
}

}  // namespace

bool MeasurePicture(const void* data, size_t length, int* width, int* height) {
  if (!data || length == 0 || length > INT_MAX) return false;
  if (MeasureDds(static_cast<const stbi_uc*>(data), length, width, height)) return true;
  PictureBytes bytes{static_cast<const unsigned char*>(data), length, 0};
  const stbi_io_callbacks callbacks{ReadBytes, SkipBytes, AtEnd};
  int channels = 0;
  if (!stbi_info_from_callbacks(&callbacks, &bytes, width, height, &channels)) return false;
  return *width > 0 && *height > 0;
}

bool MeasureLoadablePicture(const void* data, size_t length, int* width, int* height) {
  return MeasurePicture(data, length, width, height) &&
         static_cast<int64_t>(*width) * *height <= kLargestPicturePixels;
}
