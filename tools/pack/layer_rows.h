// Inside the layer table (layer_table.h): the helpers its row makers
// share, and the row makers of the text layers (layer_rows_text.cpp) and
// the shader layers and rasters (layer_rows_effects.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/template_slots.h"
#include "tools/pack/layer_table.h"

struct EffectCheck;

void AddRow(LayerTable& table, std::string layer, std::string slots, LayerState state, std::string why);

// "1.5 s", "0.25 s".
std::string Seconds(int64_t ms);
// ", from 1.5 s, fading in" for a timed element that waits or fades in.
std::string StartOf(int timer);
// "320 x 100"
std::string Size(int width, int height);
// The slot as the block holds it, and a payload's used bytes.
const uint8_t* SlotIn(const uint8_t* block, SlotId id);
struct PayloadBytes {
  const uint8_t* data;
  uint32_t size;
};
PayloadBytes UsedPayload(const uint8_t* block, SlotId id);
// Why a picture of `size` bytes gave nothing: it does not decode, or has
// more pixels than the player's loader takes.
std::string NoPicture(const PayloadBytes& picture);

void AddTextRows(LayerTable& table);
// Run over the finished rows: faults and warnings the rows' own reading
// leaves out (pictures the loader misreads, placements, animation strips).
void AddPlayerChecks(LayerTable& table, const uint8_t* block);
void AddEffectRows(LayerTable& table, const uint8_t* block, const std::vector<EffectCheck>& effects);
