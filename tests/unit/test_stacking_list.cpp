// The stacking list: which elements' sprites are raised, and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <vector>

#include "app/stacking_list.h"
#include "tests/support/test_block.h"

namespace {

// The sprite list as SetDrawOrder (sprite, 1) leaves it: the sprite moves to
// the end. Handles are plain numbers here.
std::list<Handle> sprite_list;
std::vector<Handle> raised;

int FakeSetDrawOrder(Handle sprite, int where) {
  raised.push_back(sprite);
  if (where != 1) return 0;
  sprite_list.remove(sprite);
  sprite_list.push_back(sprite);
  return 1;
}

// Sprites in creation order, as the start-up makes them: logo, GFX1 to GFX5,
// sign, two animations, then the 61 glyphs of font 1 and of font 2.
void CreateSprites() {
  for (auto& sprites : element_sprites) sprites.clear();
  sprite_list.clear();
  raised.clear();
  Handle next = 1;
  const auto create = [&](int element_id) {
    sprite_list.push_back(next);
    AddElementSprite(element_id, next++);
  };
  create(kStackLogo);
  for (int id = kStackGfx1; id <= kStackGfx5; ++id) create(id);
  create(kStackSign);
  create(kStackAnim);
  create(kStackBobAnim);
  for (int g = 0; g < 61; ++g) create(kStackFont1);
  for (int g = 0; g < 61; ++g) create(kStackFont2);
}

std::vector<Handle> Sprites(int element_id) { return element_sprites[element_id]; }

std::vector<Handle> Concat(std::initializer_list<std::vector<Handle>> parts) {
  std::vector<Handle> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(StackingList, ReadFromTheSlotRaisesFont1ThenPicture1ThenTheLogo) {
  TestBlock block;
  block.PutInt(SlotId::ZOMK_SL, 8, 2);
  block.PutInt(SlotId::ZOMK_SL, 12, 9);
  block.PutInt(SlotId::ZOMK_SL, 16, 1);
  block.PutInt(SlotId::ZOMK_SL, 48, 5);  // reserved: not an entry
  block.Use();
  ReadStackingList();
  CreateSprites();
  const std::vector<Handle> before(sprite_list.begin(), sprite_list.end());

  ApplyStackingList(stacking_list, FakeSetDrawOrder);

  const std::vector<Handle> expected_raised = Concat({Sprites(kStackFont1), Sprites(kStackGfx1), Sprites(kStackLogo)});
  EXPECT_EQ(raised, expected_raised);
  // Unlisted sprites keep their creation order, under the listed ones.
  std::vector<Handle> expected_list;
  for (Handle h : before)
    if (std::find(expected_raised.begin(), expected_raised.end(), h) == expected_raised.end())
      expected_list.push_back(h);
  expected_list.insert(expected_list.end(), expected_raised.begin(), expected_raised.end());
  EXPECT_EQ(std::vector<Handle>(sprite_list.begin(), sprite_list.end()), expected_list);
}

TEST(StackingList, RepeatedIdKeepsItsFirstPlaceAndOtherValuesAreEmpty) {
  struct Case {
    std::vector<int32_t> ids;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{5, 1, 5}, {5, 1}},
      {{0, 7, -1, 14, 13, 7, 100, 6}, {7, 13, 6}},
      {{3, 3, 3, 3, 3, 3, 3, 3, 3, 2}, {3, 2}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    StackingList list;
    std::copy(c.ids.begin(), c.ids.end(), list.element_id);
    EXPECT_EQ(StackingOrder(list), c.order);
  }
  CreateSprites();
  StackingList list;
  list.element_id[0] = kStackAnim;
  list.element_id[1] = kStackLogo;
  list.element_id[2] = kStackAnim;
  ApplyStackingList(list, FakeSetDrawOrder);
  EXPECT_EQ(raised, Concat({Sprites(kStackAnim), Sprites(kStackLogo)}));
  EXPECT_EQ(sprite_list.back(), Sprites(kStackLogo).front()) << "the logo stays on top";
}

}  // namespace
