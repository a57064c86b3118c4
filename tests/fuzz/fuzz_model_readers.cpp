// A model file of fuzzed bytes through the 3DS and the B3D reader (the
// player's own; X files go to the platform's loader) and the authoring
// tool's X reader.
#include <cstddef>
#include <cstdint>

#include "models/model_readers.h"
#include "models/model_x.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Read3ds(data, size);
  ReadB3d(data, size);
  ReadX(data, size);
  DetectModelFormat(data, size);
  return 0;
}
