// The trainer menu over the engine stand-in: its texts, the three input
// modes, and a menu whose settings name more entries than its text holds.
#include <gtest/gtest.h>

#include <cstring>

#include "app/element_timers.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "effects/show_frame.h"
#include "effects/text/trainer.h"
#include "engine/input.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_block.h"

namespace {

// A menu of `count` entries from `text` ("FIRST\r\n...SECOND\r\n..."),
// with a 64 x 16 bar drawn in both passes when `bar` is set.
void MakeMenu(int count, const std::string& text, int input_mode, bool bar = false) {
  // Engine, host and timers are globals shared by the tests, so each menu starts by clearing what
  // the one before it left.
  ResetBlankEngine();
  ResetFakeHost();
  for (ElementTimer& timer : element_timers) timer = ElementTimer{};
  const std::string picture = TestPicture(320, 192);
  // The 320 x 192 picture holds 10 columns and 6 rows of 32 x 32 glyphs.
  font1 = BuildGlyphSet(picture.data(), static_cast<int>(picture.size()), 32, 32, 10, 6, 5, 6);
  // Static, so that the bytes outlive this call while the menu runs; the assignment below wipes an
  // earlier menu's fields.
  static TestBlock block;
  block = TestBlock{};
  // Thirteen consecutive fields from offset 8 on; input_mode, the twelfth, lands at 8 + 4 * 11 =
  // 52. The mouse test depends on the 50 and the 30 here for its row positions.
  const int32_t fields[] = {count, 20, 100, 50, 100, 100, 20, 30, 0, 1, 0, input_mode, 1};
  for (int i = 0; i < 13; ++i) block.PutInt(SlotId::ZOMK_TR, 8 + 4 * i, fields[i]);
  block.PutInt(SlotId::ZOMK_TR, 88, static_cast<int32_t>(text.size()));
  std::memcpy(block.bytes.data() + LayoutOf(SlotId::ZOMK_TR).block_offset + 92, text.data(), text.size());
  if (bar) {
    const std::string picture = TestPicture(64, 16);
    block.PutInt(SlotId::ZOMK_TR, 76, 1);   // bar_pass_select: both passes
    block.PutInt(SlotId::ZOMK_TR, 84, 40);  // bar_x
    block.PutInt(SlotId::ZOMK_TB, 8, static_cast<int32_t>(picture.size()));
    block.PutBytes(SlotId::ZOMK_TB, 12, std::vector<uint8_t>(picture.begin(), picture.end()));
  }
  block.Use();
  // A fresh menu drops the cursor, selection and latches of the last one. LoadTrainer reads the
  // block, so it must come after Use.
  trainer_menu = TrainerMenu{};
  LoadTrainer();
}

// The callers here keep the default time, so the clock stands still from frame to frame and only
// input changes the menu.
void Frame(uint32_t now = 1000) {
  ClearLetterBatch();
  UpdateTrainer(now, 1.0f);
}

// The second frame lets the menu see the key released, so the next tap counts as a new press. A
// selection lasts one frame and is gone when this returns; tests that look at one hold the key
// themselves.
void Tap(int key) {
  fake_host.keys[key] = 0x80;
  Frame();
  fake_host.keys[key] = 0;
  Frame();
}

TEST(TrainerText, PiecesAndTheEntriesTexts) {
  EXPECT_EQ(SplitTrainerText("ONE\r\nTWO\r\n", 20), (std::vector<std::string>{"ONE", "TWO", ""}));
  EXPECT_EQ(SplitTrainerText("LONG ENTRY TEXT\r\nX", 4), (std::vector<std::string>{"LONG", "X"}));
  EXPECT_TRUE(SplitTrainerText("", 20).empty());
  // Two entries but only three pieces: the second entry's second text is
  // empty; six entries named over three pieces are cut to three.
  MakeMenu(2, "A\r\nB\r\nC", 0);
  // An entry's second text is the piece at entry count + index: 2 + 0 gives "C", 2 + 1 lies past
  // the three pieces.
  EXPECT_EQ(trainer_menu.entries[0].second_text, "C");
  EXPECT_EQ(trainer_menu.entries[1].second_text, "");
  MakeMenu(6, "A\r\nB\r\nC", 0);
  EXPECT_EQ(trainer_menu.entry_count, 3);
  MakeMenu(0, "A\r\nB", 0);
  Tap(kKeyEnter);
  EXPECT_EQ(trainer_menu.selected_entry, -1);
}

TEST(Trainer, CursorKeysWrapAndEnterSwitchesTheText) {
  MakeMenu(6, "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\na\r\nb\r\nc\r\nd\r\ne\r\nZ", 0);
  Tap(kKeyUp);
  EXPECT_EQ(trainer_menu.cursor, 5) << "up from the first entry";
  Tap(kKeyDown);
  EXPECT_EQ(trainer_menu.cursor, 0) << "down from the last";
  Tap(kKeyUp);
  fake_host.keys[kKeyEnter] = 0x80;
  Frame();
  EXPECT_EQ(trainer_menu.selected_entry, 5);
  EXPECT_EQ(trainer_menu.entries[5].state, 1);
  // Glyphs are numbered from the space, code 32, so 'Z' is glyph 58. Entry 5 is the menu's last
  // and its second text is piece 6 + 5 = 11, "Z", which makes that the last letter.
  EXPECT_EQ(trainer_menu.letters.back().sprite, font1.glyphs['Z' - 32].sprite) << "the second text shows";
  Frame();
  EXPECT_EQ(trainer_menu.selected_entry, -1) << "held, it activates once";
}

TEST(Trainer, FunctionKeysActivateTheirEntriesOnly) {
  MakeMenu(3, "A\r\nB\r\nC\r\nX\r\nY\r\nZ", 2);
  const int keys[] = {kKeyF1, kKeyF1 + 1, kKeyF1 + 2, kKeyF1 + 3, kKeyF12};
  // The menu has three entries, so the fourth function key and F12 find none and select nothing.
  const int selected[] = {0, 1, 2, -1, -1};
  for (int i = 0; i < 5; ++i) {
    fake_host.keys[keys[i]] = 0x80;
    Frame();
    EXPECT_EQ(trainer_menu.selected_entry, selected[i]) << i;
    fake_host.keys[keys[i]] = 0;
    Frame();
  }
}

TEST(Trainer, AHeldClickActivatesOnceAndOnlyInTheForegroundWindow) {
  MakeMenu(3, "AAA\r\nBBB\r\nCCC\r\nX\r\nY\r\nZ", 1);
  show.window_mouse_x = 110;
  // The third row starts at 50 + 2 * 30 = 110, and 5 more puts the pointer inside it.
  show.window_mouse_y = 50 + 2 * 30 + 5;  // over the third entry
  fake_host.buttons[0] = 0x80;
  input.mouse_present = true;
  input.mouse_buttons[0] = 0x80;
  Frame();
  EXPECT_EQ(trainer_menu.cursor, 2);
  EXPECT_EQ(trainer_menu.selected_entry, 2);
  Frame();
  EXPECT_EQ(trainer_menu.selected_entry, -1) << "latched while held";
  // The frame with the button up releases the latch. The host's own button stays down throughout,
  // so it is the input state that decides here.
  input.mouse_buttons[0] = 0;
  Frame();
  input.mouse_buttons[0] = 0x80;
  fake_host.focused = false;
  Frame();
  EXPECT_EQ(trainer_menu.selected_entry, -1) << "not the foreground window";
  // The button is still down from the unfocused frame, and the click counts now: a press ignored
  // for want of focus does not set the latch.
  fake_host.focused = true;
  Frame();
  EXPECT_EQ(trainer_menu.selected_entry, 2);
}

TEST(Trainer, ABarIsQueuedInTheLatePassWithAlpha0WhenTheTextGivesNoPieces) {
  struct Case {
    const char* name;
    int count;
    const char* text;
    std::vector<int> alphas;  // of the bar's draws: early pass, then late
  };
  const Case cases[] = {
      {"a running menu, both passes", 2, "A\r\nB", {255, 255}},
      {"no pieces: the menu never runs, its bar still comes, unseen", 2, "", {0}},
      {"no entries: no bar", 0, "A\r\nB", {}},
      {"no entries and no pieces: no bar", 0, "", {}},
  };
  for (const Case& c : cases) {
    MakeMenu(c.count, c.text, 0, true);
    ASSERT_NE(trainer_menu.bar, 0u) << c.name;
    // Drops anything drawn while loading, so that only this frame's draws are counted.
    blank_engine.draws.clear();
    Frame();
    // The late pass is a call of its own after the update, which gives the order of the expected
    // alphas.
    DrawTrainerBar(1000);
    std::vector<int> alphas;
    for (const BlankDraw& draw : blank_engine.draws)
      if (draw.sprite == trainer_menu.bar) {
        alphas.push_back(draw.alpha);
        EXPECT_EQ(draw.x, 40) << c.name;
      }
    EXPECT_EQ(alphas, c.alphas) << c.name;
  }
}

}  // namespace
