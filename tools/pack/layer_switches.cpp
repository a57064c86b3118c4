/*
 * Switches layers off in a template block by overwriting the 32-bit fields that a single table
 * lists under each layer's name. The list of valid names is drawn from that same table, so a layer
 * added there is both accepted and switched. Names are checked before the first write, so a call
 * that fails leaves the block as it was.
 */
#include "tools/pack/layer_switches.h"

#include <algorithm>
#include <cstring>

#include "app/template_slots.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/near_names.h"

namespace {

struct Switch {
  std::string name;
  SlotId slot;
  uint32_t offset;  // of the field that leaves the layer off
  uint32_t value;   // its value then
};

// Animation 2 lends its picture to the bobs: it is moved far off the screen
// rather than emptied, so that the bobs stay.
constexpr uint32_t kFarOff = static_cast<uint32_t>(-1000000);

// Built once, on the first call. A layer may have several rows under one name: animation2 has two,
// and both of its fields are written.
const std::vector<Switch>& Switches() {
  static const std::vector<Switch> switches = [] {
    std::vector<Switch> s = {{"logo", SlotId::ZOMK_L0, 8, 0}, {"sign", SlotId::ZO_SIGN, 8, 0},
                             {"animation1", SlotId::ZOMK_AN, 8, 0}, {"animation2", SlotId::ZOANIM2, 12, kFarOff},
                             {"animation2", SlotId::ZOANIM2, 16, kFarOff}, {"bobs", SlotId::ZO_ANMP, 72, 0},
                             {"scroller1", SlotId::ZOMK_S1, 32, 0}, {"scroller2", SlotId::ZOMK_S2, 32, 0},
                             {"pager", SlotId::ZOMK_PG, 56, 0}, {"trainer", SlotId::ZOMK_TR, 44, 0},
                             {"background", SlotId::ZOMK_BG, 8, 0}, {"border", SlotId::ZOMK_BO, 8, 0},
                             {"object3d", SlotId::ZOMK_3D, 20, 0}, {"shader", SlotId::ZOMK_SH, 8, 0},
                             {"overlay", SlotId::ZOMK_OV, 12, 0}, {"music", SlotId::ZOMK_MU, 12, 0}};
    // Counts on the five picture slots having consecutive ids: picture3 is ZOMK_G1 + 2.
    for (int n = 1; n <= 5; ++n)
      s.push_back({"picture" + std::to_string(n), static_cast<SlotId>(static_cast<int>(SlotId::ZOMK_G1) + n - 1), 8, 0});
    // The three rasters share one slot, 28 bytes apart: the offsets come to 16, 44 and 72.
    for (int n = 1; n <= 3; ++n)  // the raster's `enabled`, a float: 0.0
      s.push_back({"raster" + std::to_string(n), SlotId::ZOMK_RZ, static_cast<uint32_t>(8 + 28 * (n - 1) + 8), 0});
    return s;
  }();
  return switches;
}

}  // namespace

// Keeps the table's order and lists animation2 once, though it has two rows.
const std::vector<std::string>& LayerNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Switch& s : Switches())
      if (std::find(out.begin(), out.end(), s.name) == out.end()) out.push_back(s.name);
    return out;
  }();
  return names;
}

std::vector<std::string> LayerList(const std::string& comma_separated) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at <= comma_separated.size()) {
    // With no further comma, find gives npos, which min cuts to the string's size; `at` then
    // passes the size and the loop ends.
    const size_t end = std::min(comma_separated.find(',', at), comma_separated.size());
    // Empty pieces are dropped, so "a,,b" gives a and b. Spaces stay part of a name.
    if (end > at) names.push_back(comma_separated.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

Result<bool> SwitchLayersOff(std::vector<uint8_t>& block, const std::vector<std::string>& only,
                             const std::vector<std::string>& without) {
  for (const std::vector<std::string>* list : {&only, &without})
    for (const std::string& name : *list)
      if (std::find(LayerNames().begin(), LayerNames().end(), name) == LayerNames().end()) {
        const std::string near = NearestName(name, LayerNames());
        std::string known;
        for (const std::string& n : LayerNames()) known += (known.empty() ? "" : ", ") + n;
        return Result<bool>::Fail("no layer \"" + name + "\"" + (near.empty() ? "" : " (did you mean " + near + "?)") +
                                  "; the layers: " + known);
      }
  const auto named = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (const Switch& s : Switches()) {
    // `without` wins over `only`: a layer named in both goes off.
    const bool off = named(without, s.name) || (!only.empty() && s.name != "music" && !named(only, s.name));
    if (off) WriteInt32LE(block.data() + LayoutOf(s.slot).block_offset + s.offset, s.value);
  }
  return Result<bool>::Ok(true);
}
