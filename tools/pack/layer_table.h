// What each layer of an intro will show, as `check` prints it: one row per
// layer with the slots it comes from, whether it is on, off (the author
// left it off) or at fault (something the author switched on will not
// appear), and why. The rows are read from the program-wide records the
// player's own start-up filled (startup_run.h), from the slots' fields, and
// from the effect compiler for the effect layers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/pack/startup_run.h"

enum class LayerState { kOn, kOff, kFault };

struct LayerRow {
  std::string layer;  // "logo", "scroller 1"
  std::string slots;  // "ZOMK_L0", "ZOMK_S1 ZOMK_TX"
  LayerState state = LayerState::kOff;
  std::string why;
};

struct LayerTable {
  std::vector<LayerRow> rows;
  std::vector<std::string> warnings;  // what shows, but not as the author may think
  std::vector<std::string> listings;  // the compiler's listings of the effects that do not compile
  std::vector<std::string> notes;     // what the build stored otherwise than the files give it
  // From when every layer that is on has come in and faded in, and the
  // show's own fade from black is over: seconds from the program's start.
  double lit_seconds = 0;
  int faults() const;
};

// Call once, right after RunPlayerStartUp on the same block.
// `files`: the file each effect source came from (Manifest::files).
LayerTable DescribeLayers(const uint8_t* block, const StartUpRun& run,
                          const std::map<std::string, std::string>& files = {});

// The table as text: a header line, the rows in columns, then the
// warnings, the notes and the listings.
std::string FormatLayerTable(const LayerTable& table);

// The table as JSON: "passes", "faults", "lit_seconds", "layers" (each
// "layer", "slots", "state", "why"), "warnings", "notes" and "listings".
std::string FormatLayerJson(const LayerTable& table);
