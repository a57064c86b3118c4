/*
 * Lets stb_image_write lay out the PNG while zlib compresses: EncodePng stores the level, stb
 * calls ZlibCompress through the macro, and the finished buffer is copied into a vector.
 */
#include "tools/png_encoding.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// stb's hook has no way to carry zlib's level from EncodePng, so it travels here, one per thread
// to keep parallel encodings apart.
thread_local int zlib_level = kPngSmallest;  // of the file being written

// stb_image_write's own deflate compresses poorly; zlib's is used instead.
unsigned char* ZlibCompress(unsigned char* data, int size, int* out_size, int) {
  uLongf room = compressBound(static_cast<uLong>(size));
  // Must come from malloc, because stb releases it with its default STBIW_FREE, which is free().
  auto* out = static_cast<unsigned char*>(std::malloc(room));
  if (!out) return nullptr;
  if (compress2(out, &room, data, static_cast<uLong>(size), zlib_level) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *out_size = static_cast<int>(room);
  return out;
}

}  // namespace

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
// Has to be defined before the include, or stb compiles in its own deflate.
#define STBIW_ZLIB_COMPRESS ZlibCompress
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int channels, int stride, int level) {
  zlib_level = level;
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(pixels, stride, width, height, channels, &size);
  if (!png) return {};
  std::vector<uint8_t> out(png, png + size);
  STBIW_FREE(png);
  return out;
}
