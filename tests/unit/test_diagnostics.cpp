// The diagnostics lines built from a known state, the slot values they
// read, and the captions.
#include <gtest/gtest.h>

#include <climits>

#include "app/diagnostics.h"
#include "tests/support/test_block.h"

namespace {

TEST(Diagnostics, LinesShowTheStateWithTheirLabelsAndFormats) {
  PrepareCaptions();
  // Every value its own, so that a value shown in another's place shows.
  DiagnosticsValues v;
  // The version is held in hundredths, so 67 is shown as 0.67.
  v.version_x100 = 67;
  v.fade_mode = -1;
  v.speed_factor = 1.0f;
  v.exit_fade = 255.0f;
  v.measured_fps = 60;
  v.screen_width = 800;
  v.object_effect_length = 1234;
  v.var_1 = 0.5f;
  v.var_2 = -1.25f;
  v.var_3 = 3.0f;
  v.mouse_mode = 2;
  v.mouse_x = 31;
  v.mouse_y = -32;
  v.shadows = 1;
  // The light's position is shown in whole numbers, rounded and not cut: 99.6 gives 100 and 7.4
  // gives 7. The speeds below are treated the same way, 3.5 giving 4.
  v.light_x = 99.6f;
  v.light_y = 7.4f;
  v.light_z = -100.0f;
  v.module_length = 4242;
  v.pager_text_length = 342;
  v.position_speed = 2.0f;
  v.scale_speed = 3.5f;
  v.rotation_speed = -4.0f;
  v.transparency_speed = 5.0f;
  v.pager_mode = 3;
  v.pager_active = 1;
  v.pager_enabled = 6;
  v.exit_state = 4;
  v.fade_layers_on_exit = 1;
  // This is the number after "IntroXXX". The "Intro Mode" of the first line is another value,
  // which is why it reads -1 there and not 7.
  v.intro_mode = 7;
  v.anim1_length = 5000;
  // More than 32 bits can hold (the limit is 4294967295), so a handle printed through a 32-bit
  // format would show a different number.
  v.anim1_handle = 123456789012ull;
  v.anim2_length = 6000;
  v.anim2_handle = 55;
  // Gives 0, 101, 202 and so on to 707, so each place in the Timer line can be traced to its
  // index.
  for (int i = 0; i < 8; ++i) v.delays[i] = 100 * i + i;
  v.sign_in_mode = 3;
  v.sign_out_mode = -1;
  v.exit_requested = 1;
  v.gfx1_handle = 66;
  v.gfx1_scale_x = 150;
  v.gfx1_scale_y = 75;
  v.gfx1_alpha = 200;
  v.on_top = 1;
  v.drag_window = 8;
  v.overlay_x = 10;
  v.overlay_y = 11;
  v.overlay_w = 640;
  v.overlay_h = 480;
  v.main_x = -12;
  v.main_y = 13;
  v.follower_thread = 77;
  v.mouse_left = 9;
  const std::vector<DiagnosticsLine> lines = DiagnosticsLines(v);
  const char* const texts[] = {
      "Marquee diagnostics 0.67    Intro Mode: -1    Speed:1.00    Fade:255.00",
      "FPS 60",
      "Object effect chars: 1234",
      "SL 1 = 0.50  SL 2 = -1.25  SL 3 = 3.00  MOpt = 2  Mx = 31  My = -32",
      "Shadow = 1     Light [ 100 , 7 ,  , -100 ]      Music type: 0  -  Lenght: 4242",
      "Pager: TXT 342bytes  Pos = 2  Scale = 4  Rota = -4  Trans = 5   Pager Mode = 3   Active = 1 - 6",
      "Animsystem: 4    Mode:-1    Fade:255.00    special:1   IntroXXX 7",
      "Anim size: 5000   Handle:123456789012",
      "Bob  size: 6000  Handle:55",
      "Timer: Anim1=0 ,Anim2=101 ,Scroller1=202 ,Scroller2=303 ,Pager=404 ,Logo=505 ,Border=606 ,Sign=707",
      "Sign IN 3     Sign OUT -1     ESC1",
      "GFX1 66 X 150   y 75    trans 200",
      " onTop 1    MovWin 8",
      "Overlay  XPos: 10    YPos: 11   witdh: 640    Height: 480       Mainwin x: -12  y:13",
      "ThreadID: 77   Maus=9",
  };
  // Line 13 comes before 14 and 15 though it lies lower.
  const int xs[] = {0, 730, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The first two lines share the row at 1: the frame rate stands at the right end of it, 70 in
  // from the width of 800.
  const int ys[] = {1, 1, 20, 40, 60, 90, 120, 140, 160, 200, 220, 260, 500, 275, 290};
  // Must hold before the loop, which indexes lines up to 14.
  ASSERT_EQ(lines.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(lines[i].text, texts[i]) << "line " << i + 1;
    EXPECT_EQ(lines[i].x, xs[i]) << "line " << i + 1;
    EXPECT_EQ(lines[i].y, ys[i]) << "line " << i + 1;
  }
}

TEST(Diagnostics, TheSlotValuesAreReadAtTheirOffsets) {
  TestBlock block;
  // The object effect: its length (bounded by the text's NUL), the three
  // values and the mouse option.
  block.PutInt(SlotId::ZOMK_VS, 8, 9);
  // The stored length says 9, but the NUL comes after five letters, so the length read below is 5:
  // the smaller of the two counts.
  block.PutBytes(SlotId::ZOMK_VS, 36, {'A', 'B', 'C', 'D', 'E', 0, 'G'});
  block.PutFloat(SlotId::ZOMK_VS, 12, 1.25f);
  block.PutFloat(SlotId::ZOMK_VS, 16, 2.5f);
  block.PutFloat(SlotId::ZOMK_VS, 20, -3.75f);
  block.PutInt(SlotId::ZOMK_VS, 24, 2);
  block.PutInt(SlotId::ZOMK_VS, 28, 123);
  block.PutInt(SlotId::ZOMK_VS, 32, 456);
  // The 3D object's shadow switch and light position, with their
  // neighbours set apart.
  block.PutInt(SlotId::ZOMK_3D, 8, 1000);
  // A read four bytes off in either direction would give 1000 or 5 instead of 1. The light's three
  // floats at 72 to 80 are guarded the same way by 66 and 84.
  block.PutInt(SlotId::ZOMK_3D, 12, 1);
  block.PutInt(SlotId::ZOMK_3D, 16, 5);
  block.PutFloat(SlotId::ZOMK_3D, 68, 66.0f);
  block.PutFloat(SlotId::ZOMK_3D, 72, 11.0f);
  block.PutFloat(SlotId::ZOMK_3D, 76, 22.0f);
  block.PutFloat(SlotId::ZOMK_3D, 80, -33.0f);
  block.PutFloat(SlotId::ZOMK_3D, 84, 84.0f);
  // The music's length after its reserved field.
  block.PutInt(SlotId::ZOMK_MU, 8, 99);
  block.PutInt(SlotId::ZOMK_MU, 12, 4242);
  // CollectDiagnostics takes no argument and reads the block in use, so this has to come before
  // it.
  block.Use();
  const DiagnosticsValues v = CollectDiagnostics();
  EXPECT_EQ(v.object_effect_length, 5);
  EXPECT_EQ(v.var_1, 1.25f);
  EXPECT_EQ(v.var_2, 2.5f);
  EXPECT_EQ(v.var_3, -3.75f);
  EXPECT_EQ(v.mouse_mode, 2);
  EXPECT_EQ(v.mouse_x, 123);
  EXPECT_EQ(v.mouse_y, 456);
  EXPECT_EQ(v.shadows, 1);
  EXPECT_EQ(v.light_x, 11.0f);
  EXPECT_EQ(v.light_y, 22.0f);
  EXPECT_EQ(v.light_z, -33.0f);
  EXPECT_EQ(v.module_length, 4242);
}

TEST(Diagnostics, TheFrameRateStandsInFromTheRightOfAnyWidth) {
  DiagnosticsValues v;
  v.screen_width = 800;
  EXPECT_EQ(DiagnosticsLines(v)[1].x, 730);
  v.screen_width = INT_MIN + 10;  // a template's width: 70 in from it would wrap round to the right
  // INT_MIN + 10 - 70 lies 60 below the smallest int and would wrap to 2147483588, far to the
  // right. The position stops at INT_MIN instead.
  EXPECT_EQ(DiagnosticsLines(v)[1].x, INT_MIN);
}

// 3.0e38 is close to the largest float and has 39 digits before the point, so text space sized for
// ordinary values would not hold it. Only the leading digits are compared: floats of this size lie
// about 2e31 apart, and the lower digits are just those of the nearest one.
TEST(Diagnostics, AHugeFloatPrintsInFull) {
  DiagnosticsValues v;
  v.exit_fade = 3.0e38f;
  v.light_x = 3.0e38f;
  const std::vector<DiagnosticsLine> lines = DiagnosticsLines(v);
  EXPECT_NE(lines[0].text.find("Fade:300000000"), std::string::npos);
  EXPECT_NE(lines[4].text.find("Light [ 30000000"), std::string::npos);
}

TEST(Diagnostics, CaptionsComeBackFromTheirScrambledForm) {
  // Both texts are 19 characters long; the space, too, has a scrambled character of its own.
  EXPECT_EQ(UnscrambleCaption("Sfvtwkj$gkglrruzngv"), "Marquee diagnostics");
  EXPECT_EQ(UnscrambleCaption(""), "");
}

}  // namespace
