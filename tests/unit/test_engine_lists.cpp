// The engine's bookkeeping that needs no device: object lists and their
// handles, and the device-reset list. (The draw queues across unshown
// frames need the device: tests/wine/test_engine_2d.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device_resources.h"
#include "engine/object_list.h"

namespace {

// The id is the only content a record carries, so a list's order can be read back as plain
// numbers.
struct Item {
  int id = 0;
};

// Walks the records from first to last, so comparing the result checks the list's order as well as
// its contents.
std::vector<int> Ids(const ObjectList<Item>& list) {
  std::vector<int> ids;
  for (const Item& item : list.records) ids.push_back(item.id);
  return ids;
}

TEST(ObjectList, HandlesAreAddressesThatStayValidAcrossMovesAndFailOnceRemoved) {
  ObjectList<Item> list;
  Item& a = list.Append();
  a.id = 1;
  Item& b = list.Append();
  b.id = 2;
  Item& c = list.Append();
  c.id = 3;
  // The handles are taken before any move. Finding the same addresses through them later shows
  // that reordering relinks records and does not copy them to new places.
  const Handle ha = HandleOf(a), hb = HandleOf(b), hc = HandleOf(c);
  EXPECT_EQ(list.Find(hb), &b);
  EXPECT_EQ(list.Find(0), nullptr);
  EXPECT_EQ(list.Find(ha + 1), nullptr) << "an address inside a record is not a handle";
  int outside = 0;
  EXPECT_EQ(list.Find(reinterpret_cast<Handle>(&outside)), nullptr);

  // The order starts as 1, 2, 3. Moving a to the end gives 2, 3, 1, then moving c to the start
  // gives 3, 2, 1.
  list.MoveToEnd(&a);
  EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 1}));
  list.MoveToStart(&c);
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(list.Find(ha), &a);
  EXPECT_EQ(list.Find(hc), &c);

  // Looking b up just before its removal matters: a lookup that remembered its latest hit would
  // otherwise go on answering for hb after the record is gone.
  EXPECT_EQ(list.Find(hb), &b) << "b is the last record found when it goes";
  EXPECT_EQ(list.FindShared(hc), &c);
  list.Remove(&b);
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 1}));
  EXPECT_EQ(list.Find(hb), nullptr);
  EXPECT_EQ(list.FindShared(hb), nullptr);
  list.Remove(&b);  // no longer there: nothing happens
  list.MoveToEnd(&b);
  EXPECT_EQ(Ids(list), (std::vector<int>{3, 1}));
}

std::string steps;
void Lose(void* name) { steps += "lose " + *static_cast<std::string*>(name) + ";"; }
void Restore(void* name) { steps += "restore " + *static_cast<std::string*>(name) + ";"; }

TEST(DeviceResources, EveryResourceIsLostOnceAndRestoredInOrder) {
  std::string font = "font", target = "target";
  RegisterDeviceResource(Lose, Restore, &font);
  RegisterDeviceResource(Lose, Restore, &target);
  EXPECT_EQ(DeviceResourceCount(), 2);
  LoseDeviceResources();
  LoseDeviceResources();  // a device still lost at the next frame
  RestoreDeviceResources();
  EXPECT_EQ(steps, "lose font;lose target;restore font;restore target;");
}

}  // namespace
