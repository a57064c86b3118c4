// The sprite pass: list order, queue order within a sprite, frame choice
// and the one animation step per pass, with the device calls recorded.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "engine/sprite_pass.h"

namespace {

struct DrawnRequest {
  const SpriteRecord* sprite;
  float x;
  bool whole;
  PixelRect source;
};

struct Recorder {
  std::vector<DrawnRequest> draws;
  int begins = 0, ends = 0;
  std::string calls;  // b begin, B src/dst blend, d draw, e end
};

SpritePassOutput RecordInto(Recorder& recorder) {
  SpritePassOutput output;
  output.context = &recorder;
  output.begin = [](void* c, SpriteRecord&) {
    ++static_cast<Recorder*>(c)->begins;
    static_cast<Recorder*>(c)->calls += "b ";
  };
  output.blend = [](void* c, SpriteRecord&, int src, int dst) {
    static_cast<Recorder*>(c)->calls += "B" + std::to_string(src) + "/" + std::to_string(dst) + " ";
  };
  output.end = [](void* c, SpriteRecord&) {
    ++static_cast<Recorder*>(c)->ends;
    static_cast<Recorder*>(c)->calls += "e ";
  };
  output.draw = [](void* c, SpriteRecord& sprite, const SpriteDrawRequest& request, const PixelRect* source) {
    static_cast<Recorder*>(c)->draws.push_back({&sprite, request.x, source == nullptr, source ? *source : PixelRect{}});
    static_cast<Recorder*>(c)->calls += "d ";
  };
  return output;
}

void Queue(std::vector<SpriteDrawRequest>& queue, const SpriteRecord& sprite, float x, int frame = 0) {
  SpriteDrawRequest& request = queue.emplace_back();
  request.sprite = HandleOf(sprite);
  request.x = x;
  request.frame = frame;
}

SpriteRecord& Animated(std::list<SpriteRecord>& sprites, int frames, float speed, int per_row) {
  SpriteRecord& s = sprites.emplace_back();
  s.animated = 1;
  s.last_frame = frames - 1;
  s.anim_speed = speed;
  s.frame_w = s.frame_h = 16;
  s.frames_per_row = per_row;
  return s;
}

// A batch is flushed only where the blend factors change: each sprite's
// run starts with its factors, and a request whose factors differ from the
// one before starts a new batch; a frame of no size draws nothing and so
// changes nothing.
TEST(SpritePass, GivesTheBlendFactorsOnlyWhereTheyChange) {
  std::list<SpriteRecord> sprites(2);
  SpriteRecord& plain = sprites.front();
  SpriteRecord& empty_frames = Animated(sprites, 4, 0.0f, 4);
  empty_frames.frame_w = 0;
  std::vector<SpriteDrawRequest> queue;
  const int factors[][2] = {{5, 6}, {5, 6}, {5, 2}, {5, 2}, {5, 6}, {2, 2}};
  for (const auto& f : factors) {
    Queue(queue, plain, 1);
    queue.back().src_blend = f[0];
    queue.back().dst_blend = f[1];
  }
  Queue(queue, empty_frames, 1);
  queue.back().src_blend = 1;
  Recorder recorder;
  RunSpritePass(sprites, queue, 1.0f / 60, RecordInto(recorder));
  EXPECT_EQ(recorder.calls, "b B5/6 d d B5/2 d d B5/6 d B2/2 d e b e ");
}

TEST(SpritePass, ListOrderFirstThenQueueOrderWithinASprite) {
  std::list<SpriteRecord> sprites(3);
  auto it = sprites.begin();
  SpriteRecord& b = *it++;
  SpriteRecord& a = *it++;
  SpriteRecord& idle = *it;
  std::vector<SpriteDrawRequest> queue;
  Queue(queue, a, 1);
  Queue(queue, a, 2);
  Queue(queue, b, 3);
  Queue(queue, a, 4);
  Recorder recorder;
  RunSpritePass(sprites, queue, 1.0f / 60, RecordInto(recorder));
  ASSERT_EQ(recorder.draws.size(), 4u);
  EXPECT_EQ(recorder.draws[0].sprite, &b);
  EXPECT_EQ(recorder.draws[1].x, 1);
  EXPECT_EQ(recorder.draws[2].x, 2);
  EXPECT_EQ(recorder.draws[3].x, 4);
  EXPECT_TRUE(recorder.draws[0].whole);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(recorder.begins, 2) << "a sprite without requests is not begun";
  EXPECT_EQ(recorder.ends, 2);
  (void)idle;
}

TEST(SpritePass, ChosenFrameOnAStrip) {
  std::list<SpriteRecord> sprites;
  SpriteRecord& s = Animated(sprites, 8, 0, 4);
  std::vector<SpriteDrawRequest> queue;
  Queue(queue, s, 0, 5);
  Recorder recorder;
  RunSpritePass(sprites, queue, 1.0f / 60, RecordInto(recorder));
  ASSERT_EQ(recorder.draws.size(), 1u);
  const PixelRect r = recorder.draws[0].source;
  EXPECT_EQ(r.left, 16);  // column 1
  EXPECT_EQ(r.top, 16);   // row 1
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  EXPECT_EQ(s.frame, 0) << "a chosen frame does not run the animation";
}

TEST(SpritePass, RunningAnimationStepsOncePerPass) {
  std::list<SpriteRecord> sprites;
  SpriteRecord& s = Animated(sprites, 8, 120, 8);  // a step whenever more than half a tick has passed
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<SpriteDrawRequest> queue;
    for (int i = 0; i < 3; ++i) Queue(queue, s, static_cast<float>(i));
    Recorder recorder;
    RunSpritePass(sprites, queue, 1.0f / 60, RecordInto(recorder));
    ASSERT_EQ(recorder.draws.size(), 3u);
    EXPECT_EQ(recorder.draws[0].source.left, 16 * pass);
    EXPECT_EQ(recorder.draws[1].source.left, 16 * (pass + 1));
    EXPECT_EQ(recorder.draws[2].source.left, 16 * (pass + 1));
    EXPECT_EQ(s.frame, pass + 1);
  }
}

TEST(SpritePass, AnimationWrapsAndRunsBackwards) {
  std::list<SpriteRecord> sprites;
  SpriteRecord& s = Animated(sprites, 3, 120, 3);
  s.frame = 2;
  AdvanceAnimation(s, 1.0f / 60);
  EXPECT_EQ(s.frame, 0);
  s.anim_dir = -1;
  AdvanceAnimation(s, 1.0f / 60);
  EXPECT_EQ(s.frame, 2);
  // A slower animation waits for its ticks.
  SpriteRecord& slow = Animated(sprites, 8, 10, 8);
  for (int pass = 0; pass < 6; ++pass) AdvanceAnimation(slow, 1.0f / 60);
  EXPECT_EQ(slow.frame, 0);
  AdvanceAnimation(slow, 1.0f / 60);
  EXPECT_EQ(slow.frame, 1);
}

TEST(SpritePass, RunningFrameWrapsByTheLastFrameIndex) {
  struct Case {
    int frames, frame, offset, expected;
  };
  // The offset is taken off by the last frame index while the frame is
  // past it; with fewer than two frames the answer is frame 0.
  const Case cases[] = {{8, 0, 3, 3}, {8, 5, 3, 1}, {8, 6, 8, 7}, {8, 7, 8, 1}, {8, 0, 1000001, 2},
                        {1, 0, 5, 0}, {0, 0, 5, 0}, {2, 1, 1, 1}};
  for (const Case& c : cases) {
    SpriteRecord s;
    s.last_frame = c.frames - 1;
    s.frame = c.frame;
    EXPECT_EQ(RunningFrame(s, c.offset), c.expected) << c.frames << " frames, " << c.frame << " + " << c.offset;
  }
}

TEST(SpritePass, AFrameOfNoWidthDrawsNothingAndOneWiderThanTheTextureHasARowToItself) {
  std::list<SpriteRecord> sprites;
  SpriteRecord& zero = Animated(sprites, 4, 30, 0);
  zero.frame_w = 0;
  SpriteRecord& wide = Animated(sprites, 4, 0, 0);  // a frame wider than the texture: one per row
  std::vector<SpriteDrawRequest> queue;
  Queue(queue, zero, 0, 2);
  Queue(queue, wide, 1, 2);
  Recorder recorder;
  RunSpritePass(sprites, queue, 1.0f / 60, RecordInto(recorder));
  ASSERT_EQ(recorder.draws.size(), 1u) << "a frame without width shows nothing";
  EXPECT_EQ(recorder.draws[0].sprite, &wide);
  EXPECT_EQ(recorder.draws[0].source.left, 0);
  EXPECT_EQ(recorder.draws[0].source.top, 32);
}

}  // namespace
