// Showing some layers alone or leaving some out: a copy of a block with the
// other layers switched off, each by the field that leaves it off (its
// picture's length 0, its `enabled` 0, ...). `preview`, `build` and `patch`
// write such copies for --only and --without (the live edit patches one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/result.h"

// The names --only and --without take: logo, picture1 .. picture5, sign,
// animation1, animation2, bobs, scroller1, scroller2, pager, trainer,
// background, border, object3d, shader, raster1 .. raster3, overlay, music.
const std::vector<std::string>& LayerNames();

// Switches off in `block` every layer named in `without` and, when `only`
// is not empty, every layer it does not name (the music stays unless
// `without` names it: --only chooses among the pictures). Fails with the
// name it does not know, and the nearest one.
Result<bool> SwitchLayersOff(std::vector<uint8_t>& block, const std::vector<std::string>& only,
                             const std::vector<std::string>& without);

// "pager,scroller1" as its names.
std::vector<std::string> LayerList(const std::string& comma_separated);
