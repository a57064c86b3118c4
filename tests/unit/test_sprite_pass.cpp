// The sprite pass: list order, queue order within a sprite, frame choice
// and the one animation step per pass, template values past 2^31 and
// requests for no sprite of the list, with the device calls recorded.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/sprite_pass.h"
#include "engine/textures_sprites.h"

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

SpriteRecord& Animated(ObjectList<SpriteRecord>& sprites, int frames, float speed, int per_row) {
  SpriteRecord& s = sprites.Append();
  s.animated = 1;
  s.last_frame = LastFrameOf(frames);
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
  ObjectList<SpriteRecord> sprites;
  SpriteRecord& plain = sprites.Append();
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
  ObjectList<SpriteRecord> sprites;
  SpriteRecord& b = sprites.Append();
  SpriteRecord& a = sprites.Append();
  SpriteRecord& idle = sprites.Append();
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
  ObjectList<SpriteRecord> sprites;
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
  ObjectList<SpriteRecord> sprites;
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
  ObjectList<SpriteRecord> sprites;
  SpriteRecord& s = Animated(sprites, 3, 120, 3);
  s.frame = 2;
  AdvanceAnimation(s, 1.0f / 60);
  EXPECT_EQ(s.frame, 0);
  s.anim_dir = -1;
  AdvanceAnimation(s, 1.0f / 60);
  EXPECT_EQ(s.frame, 2);
  // A slower animation waits for its ticks (6 2/3 a frame: no pass ends on
  // the bound, where the 32-bit player's wider x87 sum of 1/60 s ticks
  // lies a rounding above a 64-bit one's).
  SpriteRecord& slow = Animated(sprites, 8, 9, 8);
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
  // Template values may sum past 2^31 (the bob field's offset is a random
  // frame of the template's own count); no sum leaves the strip.
  const Case cases[] = {{8, 0, 3, 3}, {8, 5, 3, 1}, {8, 6, 8, 7}, {8, 7, 8, 1}, {8, 0, 1000001, 2},
                        {1, 0, 5, 0}, {0, 0, 5, 0}, {2, 1, 1, 1}, {8, 1, INT_MAX, 2}, {8, 7, INT_MAX, 1},
                        {INT_MIN, 1, INT_MAX, 1}, {8, 0, -3, 0}, {0, -1, 0, 0},
                        {INT_MAX, INT_MAX - 1, INT_MAX, 1}, {INT_MAX, INT_MAX - 2, INT_MAX, INT_MAX - 1}};
  for (const Case& c : cases) {
    SpriteRecord s;
    s.last_frame = LastFrameOf(c.frames);
    s.frame = c.frame;
    EXPECT_EQ(RunningFrame(s, c.offset), c.expected) << c.frames << " frames, " << c.frame << " + " << c.offset;
  }
}

// A chosen frame outside the strip shows the strip's nearest end; a row
// far down a strip of template sizes lies past 2^31 and is cut to the
// largest place there is.
TEST(SpritePass, ChosenFramesStayOnTheStripAndFarRowsDoNotWrap) {
  ObjectList<SpriteRecord> sprites;
  SpriteRecord& s = Animated(sprites, 8, 0, 4);
  std::vector<SpriteDrawRequest> queue;
  Queue(queue, s, 0, 100);
  Queue(queue, s, 1, -5);
  Recorder recorder;
  RunSpritePass(sprites, queue, 1.0f / 60, RecordInto(recorder));
  ASSERT_EQ(recorder.draws.size(), 2u);
  EXPECT_EQ(recorder.draws[0].source.left, 48) << "frame 7: column 3";
  EXPECT_EQ(recorder.draws[0].source.top, 16) << "frame 7: row 1";
  EXPECT_EQ(recorder.draws[1].source.left, 0);
  EXPECT_EQ(recorder.draws[1].source.top, 0);

  SpriteRecord tall;
  tall.frames_per_row = 2;
  tall.frame_w = 64;
  tall.frame_h = 1 << 20;
  const PixelRect far = FrameRectangle(tall, INT_MAX);  // row 2^30 - 1
  EXPECT_EQ(far.left, 64);
  EXPECT_EQ(far.right, 128);
  EXPECT_EQ(far.top, INT_MAX);
  EXPECT_EQ(far.bottom, INT_MAX);
  const PixelRect near = FrameRectangle(tall, 5);
  EXPECT_EQ(near.top, 2 << 20);
  EXPECT_EQ(near.bottom, 3 << 20);

  // Either side of the sizes worked out in 32 bits: the same places.
  struct Case {
    int per_row, width, height, frame;
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {4, 32767, 32767, 4 * 32767 + 3, 3 * 32767, 32767 * 32767, 4 * 32767, 32768 * 32767},
      {4, 32768, 32767, 4 * 32767 + 3, 3 * 32768, 32767 * 32767, 4 * 32768, 32768 * 32767},
      {4, 32767, 32767, 4 * 32768 + 3, 3 * 32767, 32768 * 32767, 4 * 32767, 32769 * 32767},
      {4, 32767, 65536, 4 * 32768 + 3, 3 * 32767, INT_MAX, 4 * 32767, INT_MAX},
      {40000, 16, 16, 32768, 32768 * 16, 0, 32769 * 16, 16},
      {1, 16, -16, 3, 0, -48, 16, -64},
  };
  for (const Case& c : cases) {
    SpriteRecord strip;
    strip.frames_per_row = c.per_row;
    strip.frame_w = c.width;
    strip.frame_h = c.height;
    const PixelRect place = FrameRectangle(strip, c.frame);
    EXPECT_EQ(place.left, c.left) << c.width << " x " << c.height << ", frame " << c.frame;
    EXPECT_EQ(place.top, c.top) << c.width << " x " << c.height << ", frame " << c.frame;
    EXPECT_EQ(place.right, c.right) << c.width << " x " << c.height << ", frame " << c.frame;
    EXPECT_EQ(place.bottom, c.bottom) << c.width << " x " << c.height << ", frame " << c.frame;
  }
}

// The step past the last frame wraps to frame 0 also when the last frame
// is 2^31 - 1 (a count of -2^31 counted as a 32-bit program counts it).
TEST(SpritePass, AnAnimationOfTheLargestCountWrapsAtItsEnd) {
  ObjectList<SpriteRecord> sprites;
  SpriteRecord& s = Animated(sprites, INT_MIN, 120, 4);
  ASSERT_EQ(s.last_frame, INT_MAX);
  s.frame = INT_MAX;
  AdvanceAnimation(s, 1.0f / 60);
  EXPECT_EQ(s.frame, 0);
}

// A request whose handle is no sprite of the list is dropped: the pass
// does not trust every path that queues to have looked it up.
TEST(SpritePass, ARequestForAnUnknownSpriteIsDroppedUndrawn) {
  ObjectList<SpriteRecord> sprites;
  SpriteRecord& known = sprites.Append();
  SpriteRecord stray;  // a record of no list, numbered as the list's first
  stray.pass_index = 0;
  std::vector<SpriteDrawRequest> queue;
  Queue(queue, known, 1);
  Queue(queue, stray, 2);
  queue.emplace_back().sprite = 0;
  Queue(queue, known, 3);
  Recorder recorder;
  RunSpritePass(sprites, queue, 1.0f / 60, RecordInto(recorder));
  ASSERT_EQ(recorder.draws.size(), 2u);
  EXPECT_EQ(recorder.draws[0].x, 1);
  EXPECT_EQ(recorder.draws[1].x, 3);
  EXPECT_TRUE(queue.empty());
}

TEST(SpritePass, AFrameOfNoWidthDrawsNothingAndOneWiderThanTheTextureHasARowToItself) {
  ObjectList<SpriteRecord> sprites;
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
