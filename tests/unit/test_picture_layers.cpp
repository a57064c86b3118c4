// The picture layers over the engine stand-in: the bob field's groups and
// re-entry, the sign's movements, the border's tiles, the background's and
// the border's scroll remainders, and the opening animation's tracking.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "effects/picture/animations.h"
#include "effects/picture/background_border.h"
#include "effects/picture/bob_field.h"
#include "effects/picture/sign.h"
#include "effects/text/letter_batch.h"
#include "engine/background_images.h"
#include "engine/textures_sprites.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_block.h"

namespace {

Handle BlankSprite(int width, int height) {
  const std::string picture = TestPicture(width, height);
  return LoadSpriteFromMemory(picture.data(), static_cast<int>(picture.size()));
}

void FreshShow() {
  ResetBlankEngine();
  ResetFakeHost();
  show = ShowFrame{};
  for (ElementTimer& timer : element_timers) timer = ElementTimer{};
  screen_width = 800;
  screen_height = 600;
}

// ZO_ANMP's fields, in slot order from offset 8.
TestBlock BobSlot(int count, float speed_x, float speed_y, int motion = 0) {
  TestBlock block;
  const int32_t ints[] = {0, 0, motion, 0, count, 0, 0, 800, 600};
  for (int i = 0; i < 9; ++i) block.PutInt(SlotId::ZO_ANMP, 8 + 4 * i, ints[i]);
  int32_t bits;
  std::memcpy(&bits, &speed_x, 4);
  block.PutInt(SlotId::ZO_ANMP, 44, bits);
  std::memcpy(&bits, &speed_y, 4);
  block.PutInt(SlotId::ZO_ANMP, 48, bits);
  block.PutInt(SlotId::ZO_ANMP, 72, 1);  // enabled
  return block;
}

void UseBobPicture() {
  animation2 = Animation{};
  animation2.sprite = BlankSprite(16, 16);
  animation2.scale_x_percent = animation2.scale_y_percent = 100;
  animation2.alpha = 255;
  animation2.frame_count = 4;
  bob_field = BobField{};
}

TEST(BobField, SixGroupsFromTheBackToTheFront) {
  FreshShow();
  UseBobPicture();
  TestBlock block = BobSlot(6, 3.0f, 0.0f);
  block.Use();
  BuildBobField();
  ASSERT_EQ(bob_field.bobs.size(), 6u);
  const float speeds[] = {0.5f, 0.6f, 0.75f, 1.0f, 1.5f, 3.0f};
  const float depths[] = {20.0f, 40.7f, 60.0f, 76.6f, 89.3f, 97.3f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(bob_field.bobs[i].vx, speeds[i], 1e-5) << i;
    EXPECT_NEAR(bob_field.bobs[i].scale_x, depths[i], 0.05) << i;
    EXPECT_EQ(bob_field.bobs[i].vy, 0.0f);
  }
  // Motion 3: the picture's own scale, the speeds still by group.
  UseBobPicture();
  TestBlock own = BobSlot(6, 3.0f, 0.0f, 3);
  own.Use();
  BuildBobField();
  EXPECT_EQ(bob_field.bobs[0].scale_x, 100.0f);
  EXPECT_NEAR(bob_field.bobs[0].vx, 0.5f, 1e-5);
}

TEST(BobField, ABobThatLeavesComesBackOnTheFarSide) {
  struct Case {
    float vx, vy, x, y;
    float x_after, y_after;  // NAN: a random place along that edge
  };
  const Case cases[] = {
      {1.0f, 0.0f, 800.5f, 100.0f, -32.0f, NAN},   // out on the right, back at the left margin
      {-1.0f, 0.0f, -32.5f, 100.0f, 832.0f, NAN},  // out on the left
      {0.0f, 1.0f, 100.0f, 600.5f, NAN, -32.0f},   // out at the bottom, back at the top margin
      {0.0f, -1.0f, 100.0f, -32.5f, NAN, 632.0f},  // out at the top (above the margin)
  };
  for (const Case& c : cases) {
    FreshShow();
    UseBobPicture();
    TestBlock block = BobSlot(1, 0.0f, 0.0f);
    block.Use();
    BuildBobField();
    Bob& b = bob_field.bobs[0];
    b.vx = c.vx;
    b.vy = c.vy;
    b.x = c.x - c.vx;
    b.y = c.y - c.vy;
    ClearLetterBatch();
    UpdateBobField(1000, 1.0f);
    if (!std::isnan(c.x_after)) {
      EXPECT_EQ(b.x, c.x_after) << c.vx << "," << c.vy;
    }
    if (!std::isnan(c.y_after)) {
      EXPECT_EQ(b.y, c.y_after) << c.vx << "," << c.vy;
    }
    EXPECT_EQ(letter_batch.entries.size(), 1u);
  }
}

// A wobbling bob sits at the sine of its phase times the wobble, rounded:
// whole degrees within a turn (read from a table), fractions, a phase past
// the table and below zero; over frames in which the phases move by a
// whole and by a fractional step.
TEST(BobField, AWobbleIsTheSineOfItsPhaseWholeDegreesOrNot) {
  const float phases[] = {0.0f, -0.0f, 1.0f, 90.0f, 359.0f, -359.0f, 358.5f, 400.0f, -180.0f, 45.25f, 1e-30f, -7.0f};
  const int count = static_cast<int>(std::size(phases));
  FreshShow();
  UseBobPicture();
  TestBlock block = BobSlot(count, 0.0f, 0.0f, 2);
  block.PutInt(SlotId::ZO_ANMP, 52, 10);          // wobble_x
  block.PutInt(SlotId::ZO_ANMP, 56, 12);          // wobble_y
  block.PutInt(SlotId::ZO_ANMP, 60, 0x40000000);  // wobble_speed_x 2.0
  block.PutInt(SlotId::ZO_ANMP, 64, 0x3F400000);  // wobble_speed_y 0.75
  block.Use();
  BuildBobField();
  ASSERT_EQ(bob_field.bobs.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    bob_field.bobs[i].x = 100.0f + static_cast<float>(i);
    bob_field.bobs[i].y = 50.0f;
    bob_field.bobs[i].phase_x = phases[i];
    bob_field.bobs[i].phase_y = -phases[i];
  }
  constexpr float kRadians = 3.14159265f / 180.0f;
  for (int frame = 0; frame < 3; ++frame) {
    const std::vector<Bob> before = bob_field.bobs;
    ClearLetterBatch();
    UpdateBobField(1000, 1.0f);
    ASSERT_EQ(letter_batch.entries.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const Bob& b = before[i];
      const float ox = std::sin(b.phase_x * kRadians) * 10.0f;
      const float oy = std::sin(b.phase_y * kRadians) * 12.0f;
      EXPECT_EQ(letter_batch.entries[i].x, std::lround(b.x + ox)) << "phase " << b.phase_x << ", frame " << frame;
      EXPECT_EQ(letter_batch.entries[i].y, std::lround(b.y + oy)) << "phase " << b.phase_y << ", frame " << frame;
    }
  }
}

TEST(BobField, CountsPastTheRecordsAreCutAndZeroOrOffBuildsNothing) {
  FreshShow();
  UseBobPicture();
  TestBlock huge = BobSlot(2147483647, 1.0f, 1.0f);
  huge.Use();
  BuildBobField();
  EXPECT_EQ(bob_field.bobs.size(), static_cast<size_t>(kMaxBobs));
  UseBobPicture();
  TestBlock none = BobSlot(0, 1.0f, 1.0f);
  none.Use();
  BuildBobField();
  EXPECT_FALSE(bob_field.built);
  ClearLetterBatch();
  UpdateBobField(1000, 1.0f);
  EXPECT_TRUE(letter_batch.entries.empty());
  // A count below six: each bob a group of its own.
  UseBobPicture();
  TestBlock few = BobSlot(3, 6.0f, 0.0f);
  few.Use();
  BuildBobField();
  EXPECT_NEAR(bob_field.bobs[2].vx, 1.5f, 1e-5);
}

// A 40 x 20 sign resting at (100, 100) on an 800 x 600 screen.
void MakeSign(int in_mode, int out_mode) {
  FreshShow();
  sign = Sign{};
  sign.picture_length = 1;
  sign.sprite = BlankSprite(40, 20);
  sign.x = sign.y = 100.0f;
  sign.in_mode = in_mode;
  sign.out_mode = out_mode;
  PrepareSign();
}

// Frames of the sign until its movement ends (or 200 frames); the frames
// it took.
int RunSign(bool exit, int* mode) {
  for (int f = 1; f <= 200; ++f) {
    DrawSign(1000, 1.0f, exit ? 1 : 0);
    if (*mode < 0) return f;
  }
  return -1;
}

TEST(Sign, EntrancesAndExitsReachTheirPlaces) {
  struct Case {
    int mode;
    float start_x, start_y;  // where the entrance starts
    int in_frames;           // frames to come to rest at 5 pixels a frame
    float out_x, out_y;      // where the exit ends
  };
  const Case cases[] = {
      {2, 100, -20, 25, 100, -20},   // from above, out upwards
      {3, -40, 100, 29, -40, 100},   // from the left, out to the left
      {4, 100, 620, 105, 100, 620},  // from below, out downwards
      {5, 840, 100, 149, 840, 100},  // from the right, out to the right
  };
  for (const Case& c : cases) {
    MakeSign(c.mode, c.mode);
    EXPECT_EQ(sign.x, c.start_x) << c.mode;
    EXPECT_EQ(sign.y, c.start_y) << c.mode;
    EXPECT_EQ(RunSign(false, &sign.in_mode), c.in_frames) << c.mode;
    EXPECT_EQ(sign.x, 100.0f);
    EXPECT_EQ(sign.y, 100.0f);
    EXPECT_GT(RunSign(true, &sign.out_mode), 0) << c.mode;
    EXPECT_EQ(sign.x, c.out_x) << c.mode;
    EXPECT_EQ(sign.y, c.out_y) << c.mode;
  }
  // Fading in at 2 a frame, out at 5.
  MakeSign(1, 1);
  EXPECT_EQ(RunSign(false, &sign.in_mode), 128);
  EXPECT_EQ(blank_engine.draws.back().alpha, 255);
  element_timers[kTimerSign].fade_alpha = 255.0f;  // what the exit request sets
  EXPECT_EQ(RunSign(true, &sign.out_mode), 52);
  // Mode 0 stays, and counts as gone at once; a mode past 5 leaves as 0.
  for (int out : {0, 9}) {
    MakeSign(0, out);
    DrawSign(1000, 1.0f, 1);
    EXPECT_EQ(sign.out_mode, -2) << out;
    EXPECT_EQ(blank_engine.draws.back().alpha, 255) << out;
  }
}

TEST(Sign, AnExitBeforeTheStartTimeWaitsAndThenRunsWithTheEntrance) {
  MakeSign(2, 3);
  element_timers[kTimerSign].start_ms = 2000;
  DrawSign(1500, 1.0f, 1);
  EXPECT_TRUE(blank_engine.draws.empty());
  EXPECT_EQ(sign.x, 100.0f);
  DrawSign(2500, 1.0f, 1);
  EXPECT_EQ(sign.x, 90.0f) << "leaving to the left";
  EXPECT_EQ(sign.y, -15.0f) << "while still coming down";
}

TEST(Sign, ItsExitTakesNoLongerThanTheWaitItAnnounces) {
  // Every entrance, stopped half way or not begun, with every exit.
  for (int in = 0; in <= 5; ++in)
    for (int out = 0; out <= 5; ++out) {
      MakeSign(in, out);
      for (int f = 0; f < 10; ++f) DrawSign(1000, 1.0f, 0);
      element_timers[kTimerSign].fade_alpha = 255.0f;  // what the exit request sets
      const double wait = SignExitWaitMs(1000);
      const int frames = RunSign(true, &sign.out_mode);
      ASSERT_GT(frames, 0) << in << " " << out;
      const double took = (frames - 1) * 1000.0 / 60.0;  // from the frame of the request
      EXPECT_LE(took, wait) << in << " " << out;
      EXPECT_LE(wait, 3.0 * took + 40.0) << in << " " << out << ": not much more than it takes";
    }
  // Up 120 pixels at 5 a frame at the slowest: 400 ms, after the 500 ms to
  // its start; a start days away is waited for 30 s at most.
  MakeSign(0, 2);
  element_timers[kTimerSign].start_ms = 2000;
  EXPECT_DOUBLE_EQ(SignExitWaitMs(1500), 900.0);
  element_timers[kTimerSign].start_ms = 1500 + 2000000000u;
  EXPECT_DOUBLE_EQ(SignExitWaitMs(1500), 30400.0);
  // A damaged resting place counts twice the screen and the sign across:
  // 1680 pixels at 5 a frame.
  for (float x : {2147483648.0f, -1e30f, std::nanf("")}) {
    MakeSign(0, 3);
    sign.x = x;
    EXPECT_DOUBLE_EQ(SignExitWaitMs(1000), 1680.0 / 5.0 * 1000.0 / 60.0) << x;
  }
  // Gone, or none: nothing to wait for.
  MakeSign(0, 2);
  sign.out_mode = -1;
  EXPECT_EQ(SignExitWaitMs(1000), 0.0);
  MakeSign(0, 2);
  sign.sprite = 0;
  EXPECT_EQ(SignExitWaitMs(1000), 0.0);
}

TEST(Border, TilesAlongEveryEdgeAndAStepOfZeroDrawsNone) {
  struct Case {
    int32_t tile_step;
    std::vector<int> top_x;   // where the top edge's tiles stand
    std::vector<int> left_y;  // where the left edge's tiles stand
  };
  // An 800 x 600 screen: a tile every step up to the last that starts on it.
  const Case cases[] = {
      {128, {0, 128, 256, 384, 512, 640, 768}, {0, 128, 256, 384, 512}},
      {200, {0, 200, 400, 600, 800}, {0, 200, 400, 600}},
      {1000, {0}, {0}},
      {0, {}, {}},
      {-5, {}, {}},
  };
  for (const Case& c : cases) {
    FreshShow();
    border = Border{};
    const std::string picture = TestPicture(128, 16);
    TestBlock block;
    const int32_t fields[] = {static_cast<int32_t>(picture.size()), 100, 100, c.tile_step, 16, 5, 6, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 13; ++i) block.PutInt(SlotId::ZOMK_BO, 8 + 4 * i, fields[i]);
    block.PutBytes(SlotId::ZOMK_BO, 60, std::vector<uint8_t>(picture.begin(), picture.end()));
    block.Use();
    LoadBorder();
    ASSERT_NE(border.sprites[0], 0u) << c.tile_step;
    DrawBorder(DrawPass::Late, 1000);
    std::vector<int> top_x, bottom_x, left_y, right_y;
    // Top and bottom along x at y 0 and 16 above the bottom; right and left
    // along y at x 16 before the right edge and 0.
    const int across[4] = {0, 600 - 16, 800 - 16, 0};
    std::vector<int>* along[4] = {&top_x, &bottom_x, &right_y, &left_y};
    for (const BlankDraw& draw : blank_engine.draws)
      for (int k = 0; k < 4; ++k) {
        if (draw.sprite != border.sprites[k]) continue;
        along[k]->push_back(k < 2 ? draw.x : draw.y);
        EXPECT_EQ(k < 2 ? draw.y : draw.x, across[k]) << "edge " << k;
      }
    EXPECT_EQ(top_x, c.top_x) << c.tile_step;
    EXPECT_EQ(bottom_x, c.top_x) << c.tile_step;
    EXPECT_EQ(left_y, c.left_y) << c.tile_step;
    EXPECT_EQ(right_y, c.left_y) << c.tile_step;
  }
}

TEST(Scrolling, TenthsOfAPixelCarryTheirRemainders) {
  struct Case {
    int32_t tenths;
    std::vector<int> steps;  // whole pixels per frame at 60 frames per second
  };
  const Case cases[] = {{5, {0, 1, 0, 1}}, {-5, {0, -1, 0, -1}}, {25, {2, 3, 2, 3}}, {0, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    float fraction = 0.0f;
    std::vector<int> steps;
    for (int f = 0; f < 4; ++f) steps.push_back(ScrollStep(c.tenths, 1.0f, fraction));
    EXPECT_EQ(steps, c.steps) << c.tenths;
  }
  // The engine's own remainder: 0.4 twice moves 0 and then 1 pixel.
  float remainder = 0.0f;
  EXPECT_EQ(ScrollPixels(0.4f, remainder), 0);
  EXPECT_EQ(ScrollPixels(0.4f, remainder), 1);
  EXPECT_EQ(ScrollPixels(NAN, remainder), 0);
  EXPECT_EQ(ReduceShift(805, 800), 5);
  EXPECT_EQ(ReduceShift(-1605, 800), -5);
}

TEST(Background, StretchedToTheScreenAndScrolledByWholePixels) {
  FreshShow();
  TestBlock block;
  const std::string picture = TestPicture(320, 200);
  block.PutInt(SlotId::ZOMK_BG, 8, static_cast<int32_t>(picture.size()));
  block.PutInt(SlotId::ZOMK_BG, 12, 5);
  block.PutInt(SlotId::ZOMK_BG, 16, -5);
  std::memcpy(block.bytes.data() + LayoutOf(SlotId::ZOMK_BG).block_offset + 20, picture.data(), picture.size());
  block.Use();
  background = Background{};
  ReadBackgroundSlot();
  CreateBackground();
  ASSERT_NE(background.image, 0u);
  EXPECT_EQ(TextureWidth(background.texture), 800);
  EXPECT_EQ(TextureHeight(background.texture), 600);
  const BlankBackground* b = BlankBackgroundOf(background.image);
  EXPECT_EQ(b->visible, 1);
  EXPECT_EQ(b->right, 800);
  for (int f = 0; f < 10; ++f) ScrollBackground();
  EXPECT_EQ(b->scrolled_x, 5) << "left by one pixel every second frame";
  EXPECT_EQ(b->scrolled_y, -5) << "and down likewise";
}

// An eight-frame opening animation; `frame` is where the engine's pass left it.
void MakeOpening(int fade_layers) {
  FreshShow();
  animation1 = Animation{};
  animation1.sprite = BlankSprite(64, 16);
  animation1.opening = 1;
  animation1.frame_count = 8;
  animation1.frame_delay_ms = 10;
  SetSpriteAnimation(animation1.sprite, 8, 10, 8, 16);
  show.fade_layers_on_exit = fade_layers;
}

void EngineFrame(int frame) { BlankSpriteOf(animation1.sprite)->frame = frame; }

TEST(Animations, TheOpeningHoldsItsLastFrameAndPlaysBack) {
  MakeOpening(0);
  EngineFrame(3);
  EXPECT_FALSE(TrackOpening(0).opening_finished);
  EngineFrame(7);
  EXPECT_TRUE(TrackOpening(0).opening_finished);
  EngineFrame(0);  // the engine ran on past the end
  TrackOpening(0);
  EXPECT_EQ(SpriteFrame(animation1.sprite), 7) << "held on its last frame";
  ReverseAnimation1();
  EXPECT_EQ(BlankSpriteOf(animation1.sprite)->direction, -1);
  EngineFrame(4);
  EXPECT_FALSE(TrackOpening(1).played_back);
  EngineFrame(0);
  EXPECT_TRUE(TrackOpening(1).played_back);

  // With the layers fading, the played-back event comes in exit state 4.
  MakeOpening(1);
  ReverseAnimation1();
  EngineFrame(0);
  EXPECT_FALSE(TrackOpening(1).played_back);
  EXPECT_TRUE(TrackOpening(4).played_back);
}

TEST(Animations, PassingTheEndBetweenTwoTrackingsCountsAsReachingIt) {
  MakeOpening(0);
  EngineFrame(6);
  TrackOpening(0);
  EngineFrame(0);  // two steps in one frame: 6, 7, 0
  EXPECT_TRUE(TrackOpening(0).opening_finished);
  EXPECT_EQ(SpriteFrame(animation1.sprite), 7);
  ReverseAnimation1();
  EngineFrame(1);
  TrackOpening(1);
  EngineFrame(7);  // backwards past the first frame: 1, 0, 7
  EXPECT_TRUE(TrackOpening(1).played_back);

  // An opening that plays backwards passes its end going from its first
  // frame to its last.
  MakeOpening(0);
  animation1.direction = -1;
  SetSpriteAnimDirection(animation1.sprite, -1);
  EngineFrame(0);
  EXPECT_FALSE(TrackOpening(0).opening_finished);
  EngineFrame(6);  // 0, 7, 6
  EXPECT_TRUE(TrackOpening(0).opening_finished);
  EXPECT_EQ(SpriteFrame(animation1.sprite), 7) << "held on its last frame";
  EngineFrame(3);
  TrackOpening(0);
  EXPECT_EQ(SpriteFrame(animation1.sprite), 7);
}

TEST(Animations, ThePlayBackWaitCountsTheFramesOfThePictureAndTheirSpeed) {
  struct Case {
    const char* name;
    int picture_width, frame_width, frame_count, speed, opening;
    double ms, frames;
    int reverse_on_exit = 1;
  };
  const Case cases[] = {
      {"8 frames at 10 a second: 7 steps", 64, 8, 8, 10, 1, 700.0, 7.0},
      {"100 frames at 2 a second", 800, 8, 100, 2, 1, 49500.0, 99.0},
      {"faster than the frames: a step a frame", 64, 8, 8, 400, 1, 7.0 * 2.5, 7.0},
      {"a negative speed steps every frame", 64, 8, 8, -5, 1, 0.0, 7.0},
      {"2^31 - 1 frames named, 8 in the picture", 64, 8, 2147483647, 10, 1, 700.0, 7.0},
      {"a frame wider than the picture: one a row", 64, 100, 8, 10, 1, 0.0, 0.0},
      {"frames of no width show nothing", 64, 0, 8, 10, 1, 0.0, 0.0},
      {"a speed of 0 does not play back", 64, 8, 8, 0, 1, 0.0, 0.0},
      {"an ordinary animation is not played back", 64, 8, 8, 10, 0, 0.0, 0.0},
      {"nor one the exit does not play back", 64, 8, 8, 10, 1, 0.0, 0.0, 0},
  };
  for (const Case& c : cases) {
    MakeOpening(0);
    animation1.sprite = BlankSprite(c.picture_width, 16);
    animation1.frame_width = c.frame_width;
    animation1.frame_height = 16;
    animation1.frame_count = c.frame_count;
    animation1.frame_delay_ms = c.speed;
    animation1.opening = c.opening;
    animation1.reverse_on_exit = c.reverse_on_exit;
    const ExitWait wait = Animation1PlayBackWait();
    EXPECT_DOUBLE_EQ(wait.ms, c.ms) << c.name;
    EXPECT_DOUBLE_EQ(wait.frames, c.frames) << c.name;
  }
}

TEST(Animations, AnOpeningThatCannotRunIsFinishedAtOnceAndNeedsNoPlayBack) {
  MakeOpening(0);
  animation1.frame_delay_ms = 0;
  EXPECT_TRUE(TrackOpening(0).opening_finished);
  EXPECT_EQ(Animation1CanPlayBack(), 0) << "the exit does not wait for it";
  EXPECT_FALSE(TrackOpening(0).opening_finished) << "once";
}

}  // namespace
