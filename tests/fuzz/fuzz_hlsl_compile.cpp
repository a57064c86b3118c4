// An effect text of fuzzed bytes through the whole compiler: CompileEffect
// (every technique's shaders in their own profiles), then CompileShader of
// each function with a body (the first four) in the profile that the
// input's first byte picks. The rest of the input is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hlsl/compiler.h"
#include "tests/fuzz/hlsl_front.h"

namespace {

constexpr const char* kProfiles[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0", "ps_1_4",
                                     "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0", "tx_1_0"};
constexpr size_t kProfileCount = sizeof(kProfiles) / sizeof(kProfiles[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* profile = kProfiles[data[0] % kProfileCount];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  hlsl::CompileEffect(text);
  for (const std::string& entry : HlslFunctionNames(text, 4)) hlsl::CompileShader(text, entry, profile);
  return 0;
}
