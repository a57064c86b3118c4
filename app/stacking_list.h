// The stacking list (slot ZOMK_SL): the elements whose sprites are raised
// above all others, the last listed on top; and the table of each such
// element's sprites, which the effects fill as they create them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object_list.h"

// Element ids of the list; other values are empty entries.
enum StackedElement : int {
  kStackLogo = 1,
  kStackFont1 = 2,       // the 61 glyph sprites, in glyph order
  kStackFont2 = 3,
  kStackBorder = 4,      // top, bottom, right, left
  kStackAnim = 5,        // animation 1
  kStackBobAnim = 6,     // animation 2
  kStackSign = 7,
  kStackTrainerBar = 8,
  kStackGfx1 = 9,        // picture sprites 1 to 5: 9 to 13
  kStackGfx5 = 13,
};

constexpr int kStackingListEntries = 10;

struct StackingList {
  int32_t element_id[kStackingListEntries] = {};
};

extern StackingList stacking_list;

// Each element's sprites in the order they are raised, indexed by element
// id (index 0 unused). An element without sprites has an empty list.
extern std::vector<Handle> element_sprites[kStackGfx5 + 1];

// Called by an effect for each sprite it creates that the list can raise.
void AddElementSprite(int element_id, Handle sprite);

void ReadStackingList();

// The listed elements in the order they are raised: valid ids only, each
// at its first position.
std::vector<int> StackingOrder(const StackingList& list);

// Raises the listed elements' sprites with set_draw_order (sprite, 1), in
// the list's order and, within an element, in the order of its sprites.
void ApplyStackingList(const StackingList& list, int (*set_draw_order)(Handle sprite, int where));
