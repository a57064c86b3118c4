// The music feeder's work, natively: the program's own feeding code on a
// fake sound stream, filling half after half of the shipped theme as a
// play cursor would leave them, and the looks at the cursor between fills.
// Prints the thread CPU time it takes and its share of one core while the
// music plays in real time. Asserts nothing.
#include <time.h>

#include <cstdio>
#include <vector>

#include "app/music.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_music.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace

int main() {
  const std::vector<uint8_t> module = ShippedModule();
  ResetFakeHost();
  music = LoadMusic(module.data(), static_cast<int32_t>(module.size()));
  if (!music) {
    std::fprintf(stderr, "the shipped module does not load\n");
    return 1;
  }
  constexpr double kHalfSeconds = kMusicHalfBytes / 4 / 44100.0;
  constexpr int kPasses = 5;
  int fills = 0;
  PlayMusic(music);
  const double start = ThreadSeconds();
  // Until the song's end has been heard and the loop rule has started it
  // again, kPasses times.
  for (int half = 1; fake_host.stream_plays <= kPasses; ++half) {
    fake_host.stream_cursor = half % 2 ? 4 : kMusicHalfBytes + 4;
    Feed();
    ++fills;
    ApplyMusicLoopRule();
  }
  const double fill_seconds = ThreadSeconds() - start;
  StopMusic();

  // Looks that find no half to fill: the cursor stays in the half playing.
  PlayMusic(music);
  fake_host.stream_cursor = 4;
  Feed();
  constexpr int kLooks = 1000000;
  const double looks_start = ThreadSeconds();
  for (int i = 0; i < kLooks; ++i) Feed();
  const double look_seconds = (ThreadSeconds() - looks_start) / kLooks;
  FreeMusic(music);

  const double per_fill = fill_seconds / fills;
  std::printf("shipped theme, %d passes: %d fills of %.3f s of sound, %.3f ms CPU each\n", kPasses, fills,
              kHalfSeconds, per_fill * 1e3);
  std::printf("a look at the cursor: %.1f ns; 100 looks a second\n", look_seconds * 1e9);
  std::printf("feeding thread's share of one core while the music plays: %.3f %%\n",
              (per_fill / kHalfSeconds + look_seconds * 100) * 100);
  return 0;
}
