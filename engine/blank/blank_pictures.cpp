#include "engine/blank/blank_pictures.h"

#include <climits>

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

}  // namespace

bool MeasurePicture(const void* data, size_t length, int* width, int* height) {
  if (!data || length == 0 || length > INT_MAX) return false;
  if (MeasureDds(static_cast<const stbi_uc*>(data), length, width, height)) return true;
  int channels = 0;
  if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(length), width, height, &channels))
    return false;
  return *width > 0 && *height > 0;
}

bool MeasureLoadablePicture(const void* data, size_t length, int* width, int* height) {
  return MeasurePicture(data, length, width, height) &&
         static_cast<int64_t>(*width) * *height <= kLargestPicturePixels;
}
