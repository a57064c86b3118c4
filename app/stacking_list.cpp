/*
 * Collects sprites per element id and later raises them in the slot's order, so sprites must be
 * registered before ApplyStackingList runs.
 */
#include "app/stacking_list.h"

#include <algorithm>

#include "app/template_slots.h"

StackingList stacking_list;
std::vector<Handle> element_sprites[kStackGfx5 + 1];

void AddElementSprite(int element_id, Handle sprite) {
  // Keeps the index inside the table; a sprite with another id is dropped.
  if (element_id < kStackLogo || element_id > kStackGfx5) return;
  element_sprites[element_id].push_back(sprite);
}

void ReadStackingList() {
  SlotCursor cursor(SlotId::ZOMK_SL);
  for (int32_t& id : stacking_list.element_id) id = cursor.NextInt();
}

std::vector<int> StackingOrder(const StackingList& list) {
  std::vector<int> order;
  for (int32_t id : list.element_id) {
    if (id < kStackLogo || id > kStackGfx5) continue;
    // Entries 7, 2, 7, 0 give the order 7, 2.
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  }
  return order;
}

void ApplyStackingList(const StackingList& list, int (*set_draw_order)(Handle sprite, int where)) {
  for (int id : StackingOrder(list))
    for (Handle sprite : element_sprites[id]) set_draw_order(sprite, 1);
}
