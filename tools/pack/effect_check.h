// The effect sources of a block compiled with the player's own effect
// compiler (hlsl), each for the role the player gives it: the
// pixel-shader layer (ZOMK_SH), the object effect (ZOMK_VS), the object's
// texture shader (ZOMK_3T of kind 1) and the raster effect (ZOMK_ND). The
// build and patch commands refuse a source that does not compile; `check`
// shows the results.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/template_slots.h"

struct EffectCheck {
  SlotId slot;
  std::string where;  // the field, "ZOMK_SH.source" or "ZOMK_SH.source (tide.fx)"; compiler messages are named by it
  std::string role;   // "the pixel-shader layer"
  std::string source;
  bool compiles = false;
  std::string listing;      // "ZOMK_SH.source:3:5: error: message", the line and a caret, per message
  std::string first_error;  // "ZOMK_SH.source:3:5: message"
  int techniques = 0;
  int parameters = 0;
  // What will not work as the author may think: no parameter the player
  // feeds is declared, the technique the player selects is missing, and
  // the compiler's own warnings.
  std::vector<std::string> warnings;
};

// Every effect source the player compiles from `block`, in block order:
// ZOMK_SH when its source_length is above 0, ZOMK_VS when it holds a
// source, ZOMK_3T when its kind is 1 and its data_length above 0, and
// ZOMK_ND when it holds a text. `files` names the file each source came
// from by "TAG.field" (a manifest's), which its messages name too.
std::vector<EffectCheck> CheckEffects(const uint8_t* block, const std::map<std::string, std::string>& files = {});

// The names of the parameters the player sets on an effect in the role of
// `slot`'s effect, and the technique it selects ("" for a texture shader).
const std::vector<std::string>& FedParameters(SlotId slot);
const char* SelectedTechnique(SlotId slot);
