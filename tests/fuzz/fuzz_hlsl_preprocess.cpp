// An effect text of fuzzed bytes through the tokenizer and the preprocessor (directives, macro expansion).
#include "tests/fuzz/hlsl_front.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunHlslFront(data, size, HlslPhase::kPreprocess);
  return 0;
}
