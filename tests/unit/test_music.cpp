// The music's feeding, end and restart with a fake sound stream, against
// libmodplug's own render of the same module; what plays when there is
// nothing to play; the shipped module.
#include <gtest/gtest.h>

#include <cstring>

#include "app/music.h"
#include "tests/support/test_block.h"
#include "tests/support/test_music.h"
#include "tests/support/fake_host.h"
#include "tools/content/marquee_theme.h"

namespace {

constexpr uint32_t kHalf = kMusicHalfBytes;
constexpr size_t kHalfSamples = kHalf / 2;
constexpr long kFrameRate = 44100;

// One half of the stream as samples.
std::vector<int16_t> StreamHalf(int half) {
  std::vector<int16_t> samples(kHalfSamples);
  std::memcpy(samples.data(), fake_host.stream.data() + half * kHalf, kHalf);
  return samples;
}

// The render's `index`-th half, silence past its end.
std::vector<int16_t> RenderedHalf(const std::vector<int16_t>& render, size_t index) {
  std::vector<int16_t> samples(kHalfSamples, 0);
  for (size_t i = 0; i < kHalfSamples && index * kHalfSamples + i < render.size(); ++i)
    samples[i] = render[index * kHalfSamples + i];
  return samples;
}

// The play cursor moves to `cursor`, and the feeder looks.
void CursorTo(uint32_t cursor) {
  fake_host.stream_cursor = cursor;
  Feed();
}

class Music : public testing::Test {
 protected:
  void SetUp() override { ResetFakeHost(); }
  void TearDown() override {
    FreeMusic(music);
    music = 0;
  }
  Handle Load(const std::vector<uint8_t>& module) {
    music = LoadMusic(module.data(), static_cast<int32_t>(module.size()));
    return music;
  }
};

TEST_F(Music, EachHalfIsFilledOnceThePlayCursorHasLeftIt) {
  const std::vector<uint8_t> module = TestModule(SongEnd::Loops);
  const std::vector<int16_t> render = RenderModule(module, 4);
  ASSERT_NE(Load(module), 0u);
  PlayMusic(music);
  EXPECT_TRUE(music_output.playing);
  EXPECT_TRUE(music_output.feeder_running);
  EXPECT_TRUE(fake_host.stream_playing);
  EXPECT_EQ(fake_host.stream_cursor, 0u);
  EXPECT_EQ(StreamHalf(0), RenderedHalf(render, 0));

  struct Step {
    uint32_t cursor;
    int failing_locks;
    int filled_half;  // -1: none
    size_t rendered_half;
  };
  const Step steps[] = {
      {0, 0, 1, 1},             // the second half is filled at the first look
      {60000, 0, -1, 0},        // the first half still plays
      {kHalf, 0, -1, 0},        // exactly at the middle: neither half has been left
      {kHalf + 4, 1, -1, 0},    // the first half is left, but its lock fails ...
      {kHalf + 8, 0, 0, 2},     // ... and is tried again at the next look
      {2 * kHalf - 4, 0, -1, 0},
      {4, 0, 1, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.cursor);
    fake_host.failing_locks = step.failing_locks;
    const int locks = fake_host.locks;
    CursorTo(step.cursor);
    if (step.filled_half < 0)
      EXPECT_EQ(fake_host.locks, locks);
    else
      EXPECT_EQ(StreamHalf(step.filled_half), RenderedHalf(render, step.rendered_half));
  }
}

TEST_F(Music, StopEndsTheFeederAndFreeingClosesTheStream) {
  ASSERT_NE(Load(TestModule(SongEnd::Loops)), 0u);
  PlayMusic(music);
  StopMusic();
  EXPECT_FALSE(music_output.playing);
  EXPECT_FALSE(music_output.feeder_running);
  EXPECT_EQ(fake_host.feed, nullptr);
  EXPECT_FALSE(fake_host.stream_playing);
  EXPECT_EQ(MusicPosition(music), 0);

  const Handle freed = music;
  FreeMusic(music);
  EXPECT_FALSE(IsMusic(freed));
  EXPECT_FALSE(fake_host.stream_open);
  PlayMusic(freed);
  EXPECT_EQ(fake_host.feeder_starts, 1);
}

// A song that ends, by its order list or by speed 0, is heard to its end
// and then plays again from its first order.
class MusicSongEnd : public Music, public testing::WithParamInterface<SongEnd> {};

TEST_P(MusicSongEnd, IsHeardToItsEndAndPlaysAgainFromTheTop) {
  const std::vector<uint8_t> module = TestModule(GetParam());
  const std::vector<int16_t> render = RenderModule(module, 40);
  ASSERT_LT(render.size(), 40 * kHalfSamples) << "the song ends";
  ASSERT_NE(Load(module), 0u);
  PlayMusic(music);
  CursorTo(0);

  size_t heard = 0;  // halves the cursor has left
  for (int look = 0; look < 40 && fake_host.stream_plays == 1; ++look) {
    CursorTo(heard % 2 == 0 ? kHalf + 4 : 4);
    ++heard;
    ApplyMusicLoopRule();
  }
  ASSERT_EQ(fake_host.stream_plays, 2) << "the song started again";

  // Of the song only its last fade (100 ms at most) may go unheard, and no
  // more than a half of silence after it is heard before the restart.
  const size_t heard_samples = heard * kHalfSamples;
  size_t unheard_sound = 0;
  for (size_t i = heard_samples; i < render.size(); ++i) unheard_sound += render[i] != 0;
  EXPECT_LE(unheard_sound / 2, kFrameRate / 10);
  EXPECT_LT(heard_samples, static_cast<size_t>(LastSound(render)) + kHalfSamples);

  EXPECT_EQ(StreamHalf(0), RenderedHalf(render, 0));
  EXPECT_TRUE(fake_host.stream_playing);
  EXPECT_EQ(MusicPosition(music), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, MusicSongEnd, testing::Values(SongEnd::OrderListEnds, SongEnd::SpeedZero),
                         [](const testing::TestParamInfo<SongEnd>& info) { return SongEndName(info.param); });

TEST_F(Music, NothingToPlayStaysSilentWithoutAFeeder) {
  const std::vector<uint8_t> module = TestModule(SongEnd::Loops);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t length;
    bool sound_output;
    bool feeder_can_start;
    bool loads;
  };
  const Case cases[] = {
      {"empty slot", module, 0, true, true, false},
      {"negative length", module, -1, true, true, false},
      {"garbage", GarbageModule(), 2000, true, true, false},
      {"no sound output", module, static_cast<int32_t>(module.size()), false, true, false},
      {"feeder cannot start", module, static_cast<int32_t>(module.size()), true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFakeHost();
    fake_host.sound_output = c.sound_output;
    fake_host.feeder_can_start = c.feeder_can_start;
    TestBlock block;
    block.PutInt(SlotId::ZOMK_MU, 12, c.length);
    block.PutBytes(SlotId::ZOMK_MU, 16, c.bytes);
    block.Use();
    ReadMusicSlot();
    StartMusic();
    ApplyMusicLoopRule();
    EXPECT_EQ(music != 0, c.loads);
    EXPECT_EQ(fake_host.stream_open, c.loads) << "a module that does not load leaves no stream";
    EXPECT_EQ(fake_host.feeder_starts, 0);
    EXPECT_FALSE(music_output.playing);
    EXPECT_FALSE(music_output.feeder_running);
    EXPECT_FALSE(fake_host.stream_playing);
    FreeMusic(music);
    music = 0;
  }
}

TEST(ShippedMusic, IsWhatItsGeneratorWritesAndItsSongEnds) {
  const std::vector<uint8_t> shipped = ShippedModule();
  EXPECT_EQ(shipped, WriteMod(MarqueeTheme())) << "run marquee-make-music content/music/marquee-theme.mod";
  const std::vector<int16_t> render = RenderModule(shipped, 200);
  const double seconds = static_cast<double>(render.size()) / 2 / kFrameRate;
  EXPECT_GT(seconds, 40);
  EXPECT_LT(seconds, 70) << "the order list ends";
}

}  // namespace
