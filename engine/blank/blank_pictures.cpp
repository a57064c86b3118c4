#include "engine/blank/blank_pictures.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

bool MeasurePicture(const void* data, size_t length, int* width, int* height) {
  if (!data || length == 0 || length > INT_MAX) return false;
  int channels = 0;
  if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(length), width, height, &channels))
    return false;
  return *width > 0 && *height > 0;
}

bool MeasureLoadablePicture(const void* data, size_t length, int* width, int* height) {
  return MeasurePicture(data, length, width, height) &&
         static_cast<int64_t>(*width) * *height <= kLargestPicturePixels;
}
