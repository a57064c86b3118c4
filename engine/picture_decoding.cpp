#include "engine/picture_decoding.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/picture_codecs.h"

namespace {

// Whether an allocation of the picture being decoded failed (stb_image's
// own, and the pixels').
thread_local bool allocation_failed = false;

void* PictureMalloc(size_t size) {
  void* p = std::malloc(size);
  if (!p && size > 0) allocation_failed = true;
  return p;
}

void* PictureRealloc(void* old, size_t size) {
  void* p = std::realloc(old, size);
  if (!p && size > 0) allocation_failed = true;
  return p;
}

}  // namespace

// stb_image, private to this unit, without its SIMD paths so that every
// build (the 32-bit player, the authoring tool) decodes to the same bytes.
#define STBI_MALLOC PictureMalloc
#define STBI_REALLOC PictureRealloc
#define STBI_FREE std::free
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_SIMD
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
         width * height <= kLargestPicturePixels;
}

bool ReservePixels(DecodedPicture& picture, size_t count) {
  try {
    picture.argb.assign(count, 0);
    return true;
  } catch (const std::bad_alloc&) {
    picture.argb.clear();
    allocation_failed = true;
    return false;
  }
}

namespace {

// The picture's bytes through stb_image's reader callbacks, which stop a
// skip at the end of the data. Read from memory directly, stb_image moves
// its pointer by a chunk's length unchecked: on 32 bits a length near 2^31
// wraps the pointer back before the data, and the next read goes anywhere.
struct PictureBytes {
  const uint8_t* data;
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

constexpr stbi_io_callbacks kCallbacks{ReadBytes, SkipBytes, AtEnd};

bool StbMeasure(const uint8_t* data, size_t length, int* width, int* height, int* channels) {
  PictureBytes bytes{data, length, 0};
  if (length > INT_MAX || !JpegTablesFit(data, length) ||
      !stbi_info_from_callbacks(&kCallbacks, &bytes, width, height, channels))
    return false;
  // A top-down BMP gives its height negative, and stb_image's measure passes
  // it on as it stands (its decoding turns the rows and gives it positive).
  if (*height < 0 && *height != INT_MIN) *height = -*height;
  return *width > 0 && *height > 0;
}

stbi_uc* StbDecode(const uint8_t* data, size_t length, int* width, int* height, int* channels) {
  PictureBytes bytes{data, length, 0};
  return stbi_load_from_callbacks(&kCallbacks, &bytes, width, height, channels, 4);
}

}  // namespace

bool PictureHeaderSize(const void* data, size_t length, int* width, int* height) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  int w = 0, h = 0, channels = 0;
  bool measured;
  if (!bytes || length == 0)
    measured = false;
  else if (IsDds(bytes, length))
    measured = MeasureDds(bytes, length, &w, &h);
  else if (IsRunLengthBmp(bytes, length))
    measured = MeasureRunLengthBmp(bytes, length, &w, &h);
  else
    measured = StbMeasure(bytes, length, &w, &h, &channels);
  if (!measured) return false;
  *width = w;
  *height = h;
  return true;
}

bool PictureSize(const void* data, size_t length, int* width, int* height) {
  int w = 0, h = 0;
  if (!PictureHeaderSize(data, length, &w, &h) || !PictureSizeAllowed(w, h)) return false;
  *width = w;
  *height = h;
  return true;
}

bool DecodePicture(const void* data, size_t length, DecodedPicture* out) {
  *out = DecodedPicture{};
  allocation_failed = false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || length == 0) return false;
  bool decoded = false;
  if (IsDds(bytes, length)) {
    decoded = DecodeDds(bytes, length, out);
  } else if (IsRunLengthBmp(bytes, length)) {
    decoded = DecodeRunLengthBmp(bytes, length, out);
  } else {
    int width = 0, height = 0, channels = 0;
    if (!StbMeasure(bytes, length, &width, &height, &channels) || !PictureSizeAllowed(width, height)) return false;
    stbi_uc* rgba = StbDecode(bytes, length, &width, &height, &channels);
    if (rgba && PictureSizeAllowed(width, height)) {
      out->width = width;
      out->height = height;
      out->has_alpha = channels == 2 || channels == 4;
      const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
      if (!ReservePixels(*out, count)) {
        stbi_image_free(rgba);
        return false;
      }
      for (size_t i = 0; i < count; ++i) {
        const stbi_uc* p = rgba + i * 4;
        out->argb[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                       static_cast<uint32_t>(p[1]) << 8 | p[2];
      }
      decoded = true;
    }
    stbi_image_free(rgba);
  }
  if (!decoded) {
    *out = DecodedPicture{};
    out->out_of_memory = allocation_failed;
  }
  return decoded;
}
