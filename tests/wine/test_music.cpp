// The music through the capture tool (its music.wav against the music
// library's own render of the module, natively) and through the real
// player's DirectSound output, recorded by ALSA's file plugin in the test
// prefix's home.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/manifests.h"
#include "tests/support/test_music.h"
#include "tests/wine/harness.h"

namespace {

constexpr long kRate = 44100;
constexpr size_t kHalfSamples = 51200;  // one stream half, both channels

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

uint32_t LE(const std::vector<char>& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

// The samples of the capture's music.wav, after checking that it is 16-bit
// stereo PCM at 44,100 Hz.
std::vector<int16_t> ReadWav(const std::string& path) {
  const std::vector<char> bytes = ReadBytes(path);
  if (bytes.size() < 44) {
    ADD_FAILURE() << path << " is missing or short";
    return {};
  }
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(LE(bytes, 20, 2), 1u) << "PCM";
  EXPECT_EQ(LE(bytes, 22, 2), 2u) << "channels";
  EXPECT_EQ(LE(bytes, 24, 4), 44100u) << "rate";
  EXPECT_EQ(LE(bytes, 34, 2), 16u) << "bits";
  EXPECT_EQ(LE(bytes, 40, 4), bytes.size() - 44) << "data length";
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// The frames of the recording at which the stream started playing.
std::vector<long> MusicStarts(const CaptureRun& run) {
  std::istringstream line(run.Report("music_starts"));
  size_t count = 0;
  line >> count;
  std::vector<long> starts(count);
  for (long& start : starts) line >> start;
  return starts;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& samples, long from_frame, long to_frame) {
  const size_t from = std::min(samples.size(), static_cast<size_t>(from_frame) * 2);
  const size_t to = std::min(samples.size(), static_cast<size_t>(to_frame) * 2);
  return std::vector<int16_t>(samples.begin() + from, samples.begin() + to);
}

// The render as long as `length` samples: cut, or padded with silence.
std::vector<int16_t> Fit(std::vector<int16_t> render, size_t length) {
  render.resize(length, 0);
  return render;
}

size_t CountNonZero(const std::vector<int16_t>& samples) {
  size_t count = 0;
  for (int16_t s : samples) count += s != 0;
  return count;
}

std::string MusicManifest(const TempDir& dir, const std::vector<uint8_t>& module) {
  std::ofstream(dir.File("music.mod"), std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  return SettingsManifest(ShowSettings{}) + "\n[ZOMK_MU]\nmodule_file = \"music.mod\"\n";
}

TEST(MusicCapture, TheShippedIntroSoundsAsTheLibraryRendersItsModule) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunCapture(dir, Win32Dir() + "/marquee.exe", {"stop 300"});
  const std::vector<int16_t> wav = ReadWav(run.out_dir + "/music.wav");
  EXPECT_EQ(wav.size(), 2u * kRate * 300 / 60) << "the recording spans the run's virtual time";
  const std::vector<long> starts = MusicStarts(run);
  ASSERT_EQ(starts.size(), 1u) << run.Report("music_starts");
  EXPECT_NEAR(starts[0], kRate * 3 / 2, kRate / 20) << "the music starts after the 1.5 s pre-roll";
  EXPECT_EQ(CountNonZero(Slice(wav, 0, starts[0])), 0u);
  const std::vector<int16_t> played = Slice(wav, starts[0], static_cast<long>(wav.size() / 2));
  EXPECT_LE(LargestDifference(played, Fit(RenderModule(ShippedModule(), 12), played.size())), kDitherReach)
      << "sample for sample, but for the library's dither";
}

// A song that jumps back, whose order list ends, or that asks for speed 0
// plays on without a gap and is never started again: the recording is the
// library's endless render from the music's one start.
class MusicCaptureSongEnd : public testing::TestWithParam<SongEnd> {};

TEST_P(MusicCaptureSongEnd, PlaysOnWithoutAGapOrARestart) {
  REQUIRE_WINE();
  TempDir dir;
  const std::vector<uint8_t> module = TestModule(GetParam());
  const CaptureRun run = RunCapture(dir, BuildTemplate(dir, MusicManifest(dir, module)), {"stop 900"});
  const std::vector<int16_t> wav = ReadWav(run.out_dir + "/music.wav");
  const std::vector<long> starts = MusicStarts(run);
  ASSERT_EQ(starts.size(), 1u) << run.Report("music_starts");
  const std::vector<int16_t> played = Slice(wav, starts[0], static_cast<long>(wav.size() / 2));
  ASSERT_GT(played.size(), 2 * static_cast<size_t>(SongSeconds(module) * kRate) * 2) << "two plays of the song";
  EXPECT_LE(LargestDifference(played, Fit(RenderModule(module, 24), played.size())), kDitherReach);
}

INSTANTIATE_TEST_SUITE_P(Endings, MusicCaptureSongEnd,
                         testing::Values(SongEnd::Loops, SongEnd::OrderListEnds, SongEnd::SpeedZero),
                         [](const testing::TestParamInfo<SongEnd>& info) { return SongEndName(info.param); });

TEST(MusicCapture, NothingToPlayIsSilenceWithoutAFeeder) {
  REQUIRE_WINE();
  struct Case {
    const char* what;
    std::vector<uint8_t> module;  // empty: no module in the slot
    std::vector<std::string> script;
  };
  const std::vector<Case> cases = {
      {"empty slot", {}, {"stop 120"}},
      {"garbage module", GarbageModule(), {"stop 120"}},
      {"the buffer fails", TestModule(SongEnd::Loops), {"stop 120", "fail CreateSoundBuffer"}},
      {"no sound object", TestModule(SongEnd::Loops), {"stop 120", "fail DirectSoundCreate8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string manifest =
        c.module.empty() ? SettingsManifest(ShowSettings{}) : MusicManifest(dir, c.module);
    const CaptureRun run = RunCapture(dir, BuildTemplate(dir, manifest), c.script);
    EXPECT_EQ(run.Report("end"), "frames") << "the show runs on";
    EXPECT_EQ(run.Report("music_starts"), "0");
    EXPECT_EQ(run.Report("music_feeders"), "0");
    const std::vector<int16_t> wav = ReadWav(run.out_dir + "/music.wav");
    EXPECT_EQ(wav.size(), 2u * kRate * 120 / 60);
    EXPECT_EQ(CountNonZero(wav), 0u);
  }
}

// ---- the real player's output

// The mono mix of float stereo.
std::vector<double> MonoOfFloats(const std::vector<char>& bytes) {
  std::vector<float> samples(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  std::vector<double> mono(samples.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = (samples[2 * i] + samples[2 * i + 1]) / 2.0;
  return mono;
}

// The render at another rate, by linear interpolation, as a mono mix.
std::vector<double> MonoAtRate(const std::vector<int16_t>& render, double rate) {
  std::vector<double> mono(render.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = (render[2 * i] + render[2 * i + 1]) / 65536.0;
  std::vector<double> out(static_cast<size_t>(mono.size() * rate / kRate));
  for (size_t i = 0; i < out.size(); ++i) {
    const double at = i * kRate / rate;
    const size_t k = static_cast<size_t>(at);
    const double f = at - k;
    out[i] = k + 1 < mono.size() ? mono[k] * (1 - f) + mono[k + 1] * f : 0;
  }
  return out;
}

double Correlation(const std::vector<double>& a, size_t a_at, const std::vector<double>& b, size_t b_at, size_t n) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += a[a_at + i] * b[b_at + i];
    aa += a[a_at + i] * a[a_at + i];
    bb += b[b_at + i] * b[b_at + i];
  }
  return ab / std::sqrt(aa * bb + 1e-30);
}

struct Match {
  double worst = -1;  // the lowest block correlation
  long drift = 0;     // the largest distance of a block's best lag from the first block's
};

// Blocks of 0.5 s of the render against the recording: the first block's
// best lag is sought near the recording's first sound, every later one
// within 50 frames of where the first puts it.
Match MatchBlocks(const std::vector<double>& recording, size_t sound_at, const std::vector<double>& render,
                  double rate, int blocks) {
  Match match{2, 0};
  const size_t n = static_cast<size_t>(rate / 2);
  long base = 0;
  for (int block = 0; block < blocks; ++block) {
    const long from = block * static_cast<long>(n);
    const long centre = block == 0 ? static_cast<long>(sound_at) : base + from;
    const long span = block == 0 ? static_cast<long>(rate / 10) : 50;
    double best = -2;
    long best_lag = 0;
    for (long lag = std::max(0L, centre - span); lag <= centre + span; ++lag) {
      if (static_cast<size_t>(lag) + n > recording.size() || static_cast<size_t>(from) + n > render.size()) break;
      const double c = Correlation(recording, lag, render, from, n);
      if (c > best) best = c, best_lag = lag;
    }
    if (block == 0) base = best_lag;
    match.worst = std::min(match.worst, best);
    match.drift = std::max(match.drift, std::labs(best_lag - from - base));
  }
  return match;
}

TEST(MusicPlayer, ItsDirectSoundOutputCarriesTheModule) {
  REQUIRE_WINE();
  TempDir dir;
  const std::vector<uint8_t> module = ShippedModule();
  const std::string sound_file = WineHome() + "/sound.raw";
  std::filesystem::remove(sound_file);
  constexpr double kMixerRate = 48000;  // Wine's mixer, measured
  constexpr int kBlocks = 8;            // 4 s of music
  std::vector<double> recording;
  size_t sound_at = 0;
  {
    Player player(PatchedPlayer(dir, MusicManifest(dir, module)), TestScreen());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    for (;;) {
      recording = MonoOfFloats(ReadBytes(sound_file));
      sound_at = 0;
      while (sound_at < recording.size() && std::fabs(recording[sound_at]) < 1e-3) ++sound_at;
      if (sound_at + (kBlocks + 1) * kMixerRate / 2 < recording.size()) break;
      ASSERT_LT(std::chrono::steady_clock::now(), until)
          << "the sound file holds " << recording.size() << " frames, sound from " << sound_at;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  const Match match = MatchBlocks(recording, sound_at, MonoAtRate(RenderModule(module, 12), kMixerRate),
                                  kMixerRate, kBlocks);
  std::printf("the player's output: %d blocks of 0.5 s at %.0f Hz, lowest correlation %.4f, drift %ld frames\n",
              kBlocks, kMixerRate, match.worst, match.drift);
  EXPECT_GT(match.worst, 0.95) << "every half second of the output correlates with the render";
  EXPECT_LE(match.drift, 2) << "at the mixer's rate, without a gap or a repeat";
}

}  // namespace
