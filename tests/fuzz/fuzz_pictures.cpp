// A picture file of fuzzed bytes through the decoder the player and the
// authoring tool share (stb_image's formats, DDS, run-length BMP).
#include <cstddef>
#include <cstdint>

#include "engine/picture_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int width = 0, height = 0;
  PictureSize(data, size, &width, &height);
  DecodedPicture picture;
  if (DecodePicture(data, size, &picture) &&
      picture.argb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    __builtin_trap();
  return 0;
}
