#include "tools/pack/picture_convert.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/blank/blank_pictures.h"
#include "tools/pack/picture_forms.h"

namespace {

// stb_image_write's own deflate compresses poorly; zlib's is used instead.
unsigned char* ZlibCompress(unsigned char* data, int size, int* out_size, int) {
  uLongf room = compressBound(static_cast<uLong>(size));
  auto* out = static_cast<unsigned char*>(std::malloc(room));
  if (!out) return nullptr;
  if (compress2(out, &room, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *out_size = static_cast<int>(room);
  return out;
}

}  // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS ZlibCompress
#include <stb/stb_image_write.h>

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int channels) {
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(pixels, width * channels, width, height, channels, &size);
  if (!png) return {};
  std::vector<uint8_t> out(png, png + size);
  STBIW_FREE(png);
  return out;
}

Result<PreparedPicture> PreparePicture(std::vector<uint8_t> bytes) {
  using Out = Result<PreparedPicture>;
  const PictureForm form = ClassifyPicture(bytes.data(), bytes.size());
  if (form.loader == LoaderVerdict::kReads) return Out::Ok({std::move(bytes), "", ""});

  int width = 0, height = 0, channels = 0;
  const bool measured = bytes.size() <= INT_MAX &&
                        stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels);
  // A small file may stand for a huge picture: measured before it is decoded.
  if (measured && static_cast<int64_t>(width) * height > kLargestPicturePixels)
    return Out::Fail(form.Name() + " of " + std::to_string(width) + " x " + std::to_string(height) +
                     ", more pixels than the player's loader takes (" + std::to_string(kLargestPicturePixels) + ")");
  stbi_uc* rgba = measured ? stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                                   &channels, 4)
                           : nullptr;
  if (!rgba) {
    if (form.format.empty())
      return Out::Fail("not a picture: the player reads PNG, JPEG, BMP, TGA and DDS files");
    if (form.loader == LoaderVerdict::kNotMeasured)
      return Out::Ok({std::move(bytes), "",
                      form.Name() + ", which the player's loader was not measured to read: stored as it is"});
    return Out::Fail(form.Name() + ", which the player's loader " + form.how +
                     ", and which this tool cannot decode: save it as an 8-bit RGB or RGBA PNG");
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  bool opaque = true;
  for (size_t i = 0; i < pixels && opaque; ++i) opaque = rgba[4 * i + 3] == 255;
  std::vector<uint8_t> png;
  if (opaque) {
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) std::memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    png = EncodePng(rgb.data(), width, height, 3);
  } else {
    png = EncodePng(rgba, width, height, 4);
  }
  stbi_image_free(rgba);
  if (png.empty()) return Out::Fail(form.Name() + ": the converted picture could not be encoded");
  const std::string what = form.format.empty() ? "a picture" : form.Name();
  const std::string why = form.loader == LoaderVerdict::kNotMeasured
                              ? "which the player's loader was not measured to read"
                              : "which the player's loader " + form.how;
  std::string note = what + " (" + std::to_string(width) + " x " + std::to_string(height) + "), " + why +
                     ": stored as an 8-bit " + (opaque ? "RGB" : "RGBA") + " PNG of " + std::to_string(png.size()) +
                     " bytes";
  return Out::Ok({std::move(png), std::move(note), ""});
}
