// The shader profiles the compiler targets and the limits of each, from the
// Direct3D 9 shader model documentation (instruction slots, registers,
// dependent texture reads, flow control).
#pragma once

#include <cstdint>
#include <string>

#include "hlsl/ir.h"

namespace hlsl {

struct Profile {
  const char* name;
  Stage stage;
  int major, minor;               // the version token's numbers (ps_2_a and ps_2_b are 2.x)
  int instruction_slots;          // all instructions (ps_2_0: arithmetic only, see texture_slots)
  int texture_slots;              // ps_2_0: texture instructions counted apart; 0 = counted with the rest
  int temps;
  int float_constants;
  int samplers;
  int inputs;                     // vs: v#; ps_2_0: t# (colours apart); ps_3_0: v#
  int dependent_reads;            // ps_2_0: texture indirections; 0 = no limit
  bool loops;                     // real loops with dynamic exits (rep/break)
  bool arbitrary_swizzle;
  bool source_abs;                // the |x| source modifier
  bool saturate;                  // the _sat result modifier
  bool derivatives;               // dsx/dsy and texldd
  bool texldl;
  bool sincos;                    // sincos (2.0 form: two constant registers)
  bool counted_loops = false;     // rep with a count from an integer constant, no break (vs_2_0)
};

// ps_2_0's swizzles (the identity, the four replicates, .yzxw, .zxyw and
// .wzyx): one that fits the read positions is written whole into
// `swizzle`; false when none does.
bool AllowedSwizzle(std::uint8_t* swizzle, std::uint8_t positions);

// Null for an unknown profile. ps_1_1 .. ps_1_4 give ps_2_0.
const Profile* FindProfile(const std::string& name);

}  // namespace hlsl
