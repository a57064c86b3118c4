// Music for the tests: small ProTracker modules with synthesized samples,
// and reference renders by the music library (libopenmpt through its
// ModPlug-compatible layer) with the player's settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a test module's song ends: it jumps back to its first order (B00);
// its order list runs out; or it asks for speed 0 (F00) near its end,
// which stops the song in some players and is passed over in others.
enum class SongEnd { Loops, OrderListEnds, SpeedZero };
std::string SongEndName(SongEnd end);

// Two patterns of 16 rows (about 1.9 s in all): a low tone in the first,
// a high one in the second, a noise hit at the start of each.
std::vector<uint8_t> TestModule(SongEnd end);

// The shipped intro's module, content/music/marquee-theme.mod.
std::vector<uint8_t> ShippedModule();

// Bytes that no module loader takes.
std::vector<uint8_t> GarbageModule();

// 16-bit stereo samples at 44,100 Hz as the music library renders the
// module with the player's settings and master volume, read in stream
// halves of 102,400 bytes; at most `halves` of them, fewer when the song
// ends first (the last one padded with silence).
std::vector<int16_t> RenderModule(const std::vector<uint8_t>& module, int halves);

// The seconds one play of the song lasts, as the library reckons it.
double SongSeconds(const std::vector<uint8_t>& module);

// The library dithers its output with noise of its own, seeded anew in
// every process: each sample lies within 1 of the exact mix, so two
// renders of the same module lie within 2 of each other.
constexpr int kDitherReach = 2;
// The largest difference between two sample sequences of one length
// (65,536 for sequences of different lengths).
int LargestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b);
// The root mean square of the samples.
double Loudness(const std::vector<int16_t>& samples);
