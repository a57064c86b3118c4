// An effect text of fuzzed bytes through the tokenizer, the preprocessor,
// the parser and the checker (names, types, conversions, overloads).
#include "tests/fuzz/hlsl_front.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunHlslFront(data, size, HlslPhase::kCheck);
  return 0;
}
