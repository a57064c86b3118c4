// Music for the tests: small ProTracker modules with synthesized samples,
// and reference renders by libmodplug with the player's settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a test module's song ends: it jumps back to its first order (B00)
// and never ends; its order list runs out (the player reports pattern
// 255); or it stops itself with speed 0 (F00), the reads running dry with
// no 255.
enum class SongEnd { Loops, OrderListEnds, SpeedZero };
std::string SongEndName(SongEnd end);

// Two patterns of 16 rows (about 1.9 s in all): a low tone in the first,
// a high one in the second, a noise hit at the start of each.
std::vector<uint8_t> TestModule(SongEnd end);

// The shipped intro's module, content/music/marquee-theme.mod.
std::vector<uint8_t> ShippedModule();

// Bytes that no module loader takes.
std::vector<uint8_t> GarbageModule();

// 16-bit stereo samples at 44,100 Hz as libmodplug renders the module with
// the player's settings and master volume, read in stream halves of
// 102,400 bytes; at most `halves` of them, fewer when the song ends first
// (the last one padded with silence). Each render starts from a fresh
// mixer, as in a new process, and leaves one for the next load.
std::vector<int16_t> RenderModule(const std::vector<uint8_t>& module, int halves);

// Index of the last sample that is not 0, or -1.
long LastSound(const std::vector<int16_t>& samples);
