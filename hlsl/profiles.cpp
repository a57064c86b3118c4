/*
 * Keeps the limits of each shader profile as constant rows and offers two lookups over constant
 * data. A profile name leads to a pointer into the static table, so the result is never freed and
 * holds for the whole run. The swizzle test takes no profile, so the caller decides when its
 * restriction applies.
 */
#include "hlsl/profiles.h"

#include <cstring>

namespace hlsl {

namespace {

// name, stage, version, slots, texture slots, temps, constants, samplers,
// inputs, dependent reads, loops, swizzle, abs, sat, derivatives, texldl, sincos, counted loops
const Profile kProfiles[] = {
    {"vs_1_1", Stage::kVertex, 1, 1, 128, 0, 12, 96, 0, 16, 0, false, true, false, false, false, false, false},
    {"vs_2_0", Stage::kVertex, 2, 0, 256, 0, 12, 256, 0, 16, 0, false, true, false, false, false, false, true, true},
    {"vs_2_a", Stage::kVertex, 2, 1, 256, 0, 13, 256, 0, 16, 0, true, true, false, false, false, false, true, true},
    {"vs_3_0", Stage::kVertex, 3, 0, 512, 0, 32, 256, 4, 16, 0, true, true, true, true, false, true, true},
    {"ps_2_0", Stage::kPixel, 2, 0, 64, 32, 12, 32, 16, 8, 4, false, false, false, true, false, false, true},
    {"ps_2_a", Stage::kPixel, 2, 1, 512, 0, 22, 32, 16, 8, 0, true, true, false, true, true, false, true},
    {"ps_2_b", Stage::kPixel, 2, 1, 512, 0, 32, 32, 16, 8, 4, false, true, false, true, false, false, true},
    {"ps_3_0", Stage::kPixel, 3, 0, 512, 0, 32, 224, 16, 10, 0, true, true, true, true, true, true, true},
    {"tx_1_0", Stage::kTexture, 1, 0, 1 << 20, 0, 1 << 20, 1 << 20, 0, 2, 0, false, true, true, true, false, false, true},
};

}  // namespace

const Profile* FindProfile(const std::string& name) {
  std::string wanted = name;
  for (char& c : wanted) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // Runs after the lowering, so PS_1_4 matches too; the row handed back carries the name ps_2_0.
  if (wanted == "ps_1_1" || wanted == "ps_1_2" || wanted == "ps_1_3" || wanted == "ps_1_4") wanted = "ps_2_0";
  for (const Profile& p : kProfiles)
    if (wanted == p.name) return &p;
  return nullptr;
}

bool AllowedSwizzle(std::uint8_t* swizzle, std::uint8_t positions) {
  static const std::uint8_t kAllowed[][4] = {{0, 1, 2, 3}, {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3},
                                             {1, 2, 0, 3}, {2, 0, 1, 3}, {3, 2, 1, 0}};
  // The first row that agrees at the read positions wins. With swizzle {1, 1, 0, 3} and positions
  // 0b0011, the identity and the .x replicate fail and {1, 1, 1, 1} is written; with no positions
  // set, the identity fits.
  for (const auto& a : kAllowed) {
    bool fits = true;
    for (int p = 0; p < 4; ++p)
      if ((positions & (1 << p)) && a[p] != swizzle[p]) fits = false;
    if (fits) {
      std::memcpy(swizzle, a, 4);
      return true;
    }
  }
  return false;
}

}  // namespace hlsl
