// Pictures brought into a form the player's loader reads: a picture the
// loader reads as it is (picture_forms.h) keeps its bytes; one it refuses
// or draws wrongly is decoded as the player decodes it
// (engine/picture_decoding.h) and stored as a PNG of 8-bit channels, RGB,
// or RGBA when any pixel is not opaque.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/result.h"

struct PreparedPicture {
  std::vector<uint8_t> bytes;
  std::string converted;  // what was done ("a 16-bit RGBA PNG, which ... : stored as ..."), or empty
  std::string warning;    // kept as it is although its reading was not measured, or empty
};

// Fails with the reason when the picture is neither read by the loader nor
// one this tool can decode.
Result<PreparedPicture> PreparePicture(std::vector<uint8_t> bytes);
