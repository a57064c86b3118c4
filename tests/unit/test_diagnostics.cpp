// The diagnostics lines built from a known state, and the captions.
#include <gtest/gtest.h>

#include <climits>

#include "app/diagnostics.h"

namespace {

TEST(Diagnostics, LinesShowTheStateWithTheirLabelsAndFormats) {
  PrepareCaptions();
  DiagnosticsValues v;
  v.version_x100 = 67;
  v.fade_mode = -1;
  v.speed_factor = 1.0f;
  v.exit_fade = 255.0f;
  v.measured_fps = 60;
  v.screen_width = 800;
  v.object_effect_length = 1234;
  v.var_1 = 0.5f;
  v.light_x = 99.6f;
  v.light_z = -100.0f;
  v.module_length = 4242;
  v.pager_text_length = 342;
  v.position_speed = 2.0f;
  v.pager_mode = 3;
  v.pager_active = 1;
  v.pager_enabled = 1;
  v.delays[0] = 0;
  v.delays[2] = 1500;
  v.sign_out_mode = -1;
  v.on_top = 1;
  v.follower_thread = 77;
  const std::vector<DiagnosticsLine> lines = DiagnosticsLines(v);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0].text, "Marquee diagnostics 0.67    Intro Mode: -1    Speed:1.00    Fade:255.00");
  EXPECT_EQ(lines[1].x, 730);
  EXPECT_EQ(lines[1].text, "FPS 60");
  EXPECT_EQ(lines[2].text, "Object effect chars: 1234");
  EXPECT_EQ(lines[3].text, "SL 1 = 0.50  SL 2 = 0.00  SL 3 = 0.00  MOpt = 0  Mx = 0  My = 0");
  EXPECT_EQ(lines[4].text, "Shadow = 0     Light [ 100 , 0 ,  , -100 ]      Music type: 0  -  Lenght: 4242");
  EXPECT_EQ(lines[5].text,
            "Pager: TXT 342bytes  Pos = 2  Scale = 0  Rota = 0  Trans = 0   Pager Mode = 3   Active = 1 - 1");
  EXPECT_EQ(lines[9].text,
            "Timer: Anim1=0 ,Anim2=0 ,Scroller1=1500 ,Scroller2=0 ,Pager=0 ,Logo=0 ,Border=0 ,Sign=0");
  EXPECT_EQ(lines[10].text, "Sign IN 0     Sign OUT -1     ESC0");
  EXPECT_EQ(lines[12].y, 500) << "line 13 comes before 14 and 15 though it lies lower";
  EXPECT_EQ(lines[12].text, " onTop 1    MovWin 0");
  EXPECT_EQ(lines[14].text, "ThreadID: 77   Maus=0");
  const int ys[] = {1, 1, 20, 40, 60, 90, 120, 140, 160, 200, 220, 260, 500, 275, 290};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(lines[i].y, ys[i]) << i;
}

TEST(Diagnostics, TheFrameRateStandsInFromTheRightOfAnyWidth) {
  DiagnosticsValues v;
  v.screen_width = 800;
  EXPECT_EQ(DiagnosticsLines(v)[1].x, 730);
  v.screen_width = INT_MIN + 10;  // a template's width: 70 in from it would wrap round to the right
  EXPECT_EQ(DiagnosticsLines(v)[1].x, INT_MIN);
}

TEST(Diagnostics, AHugeFloatPrintsInFull) {
  DiagnosticsValues v;
  v.exit_fade = 3.0e38f;
  v.light_x = 3.0e38f;
  const std::vector<DiagnosticsLine> lines = DiagnosticsLines(v);
  EXPECT_NE(lines[0].text.find("Fade:300000000"), std::string::npos);
  EXPECT_NE(lines[4].text.find("Light [ 30000000"), std::string::npos);
}

TEST(Diagnostics, CaptionsComeBackFromTheirScrambledForm) {
  EXPECT_EQ(UnscrambleCaption("Sfvtwkj$gkglrruzngv"), "Marquee diagnostics");
  EXPECT_EQ(UnscrambleCaption(""), "");
}

}  // namespace
