// The music's feeding and its endless play with a fake sound stream,
// against the music library's own render of the same module; what plays
// when there is nothing to play; the shipped module.
#include <gtest/gtest.h>

#include <cmath>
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
  EXPECT_LE(LargestDifference(StreamHalf(0), RenderedHalf(render, 0)), kDitherReach);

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
      EXPECT_LE(LargestDifference(StreamHalf(step.filled_half), RenderedHalf(render, step.rendered_half)), kDitherReach);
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

// Whatever ends its song (a jump back, the end of its order list, speed
// 0), the music plays on for ever without a gap and without a restart:
// after one play of the song it is back at its first order.
class MusicSongEnd : public Music, public testing::WithParamInterface<SongEnd> {};

TEST_P(MusicSongEnd, PlaysOnWithoutAGapFromItsFirstOrderAgain) {
  const std::vector<uint8_t> module = TestModule(GetParam());
  constexpr int kHalves = 12;
  const std::vector<int16_t> render = RenderModule(module, kHalves);
  ASSERT_EQ(render.size(), kHalves * kHalfSamples) << "the song plays on";
  ASSERT_NE(Load(module), 0u);
  PlayMusic(music);
  CursorTo(0);

  std::vector<int16_t> heard = StreamHalf(0);
  for (int half = 1; half < kHalves; ++half) {
    CursorTo(half % 2 == 1 ? 4 : kHalf + 4);
    ApplyMusicLoopRule();
    const std::vector<int16_t> filled = StreamHalf(half % 2);
    heard.insert(heard.end(), filled.begin(), filled.end());
  }
  EXPECT_EQ(fake_host.stream_plays, 1) << "nothing started the song again";
  EXPECT_LE(LargestDifference(heard, render), kDitherReach) << "the stream is the library's render";

  // One play on (the library gives the song's length to the millisecond),
  // the song sounds as it did from its start, past the first notes' 10 ms,
  // where the last ones still fade.
  const long play = std::lround(SongSeconds(module) * kFrameRate);
  const size_t fade = kFrameRate / 100 * 2, span = kFrameRate / 2 * 2;
  ASSERT_LT((play + kFrameRate / 1000) * 2 + fade + span, heard.size());
  const std::vector<int16_t> first(heard.begin() + fade, heard.begin() + fade + span);
  int closest = 65536;
  std::vector<int16_t> again;
  for (long frame = play - kFrameRate / 1000; frame <= play + kFrameRate / 1000 && closest > 2 * kDitherReach; ++frame) {
    again.assign(heard.begin() + frame * 2 + fade, heard.begin() + frame * 2 + fade + span);
    closest = std::min(closest, LargestDifference(first, again));
  }
  EXPECT_LE(closest, 2 * kDitherReach);
  EXPECT_GT(Loudness(again), 1000) << "not silence";
}

INSTANTIATE_TEST_SUITE_P(Endings, MusicSongEnd,
                         testing::Values(SongEnd::Loops, SongEnd::OrderListEnds, SongEnd::SpeedZero),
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

TEST(ShippedMusic, IsWhatItsGeneratorWritesAndLastsAMinuteAtItsOwnLoudness) {
  const std::vector<uint8_t> shipped = ShippedModule();
  EXPECT_EQ(shipped, WriteMod(MarqueeTheme())) << "run marquee-make-music content/music/marquee-theme.mod";
  const double seconds = SongSeconds(shipped);
  EXPECT_GT(seconds, 40);
  EXPECT_LT(seconds, 70);
  // Its first 30 s as loud (root mean square) as the theme has always
  // sounded in the player: 7,880 of 32,768.
  EXPECT_NEAR(Loudness(RenderModule(shipped, 52)), 7880, 80);
}

}  // namespace
