/*
 * Turns decoded pictures into GL textures and 32-bit pixels into PNG files. The texture path works
 * on a copy, so the caller's decoded picture keeps its black pixels, and it returns null for an
 * empty picture before anything is allocated.
 */
#include "engine/gles/gl_pictures.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {
// Matched as a whole word, so a near black such as 0xFF000001 stays opaque.
constexpr uint32_t kOpaqueBlack = 0xFF000000;
}  // namespace

GlTexture* CreateGlPictureTexture(const DecodedPicture& picture, int mip_levels) {
  if (picture.width <= 0 || picture.height <= 0) return nullptr;
  std::vector<uint32_t> keyed(picture.argb);
  for (uint32_t& p : keyed)
    if (p == kOpaqueBlack) p = 0;
  GlTexture* texture = CreateGlTexture(picture.width, picture.height, kFormatA8R8G8B8, mip_levels, nullptr);
  if (!texture) return nullptr;
  // Bounded by the texture's own level count, because mip_levels may be 0.
  for (int level = 0; level < texture->levels; ++level)
    UploadGlLevel(*texture, level, keyed.data(), static_cast<size_t>(picture.width));
  return texture;
}

bool WritePng(const char* path, const uint32_t* pixels, int width, int height) {
  // Alpha is dropped.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[i * 3] = static_cast<unsigned char>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
  }
  return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
}
