// An effect text of fuzzed bytes through the tokenizer, the preprocessor and the parser.
#include "tests/fuzz/hlsl_front.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunHlslFront(data, size, HlslPhase::kParse);
  return 0;
}
