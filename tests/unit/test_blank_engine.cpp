// The device-less engine: pictures measured from their own headers, never
// reading outside their bytes, and the draws of a frame taken through the
// engine's own sprite pass.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "engine/blank/blank_engine.h"
#include "engine/blank/blank_pictures.h"
#include "engine/render_pipeline.h"
#include "engine/textures_sprites.h"
#include "tests/support/pictures.h"

namespace {

TEST(BlankPictures, APictureIsMeasuredAndNoPictureIsNot) {
  const std::string png = TestPicture(5, 3);
  int width = 0, height = 0;
  ASSERT_TRUE(MeasurePicture(png.data(), png.size(), &width, &height));
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  EXPECT_FALSE(MeasurePicture(png.data(), 20, &width, &height)) << "cut inside its header";
  EXPECT_FALSE(MeasurePicture("not a picture", 13, &width, &height));
}

// A paletted PNG is read on past its header (for a transparency chunk);
// a chunk that claims 2^31 - 1 bytes moved stb_image's pointer past the
// end of the address space on 32 bits, back before the data (a picture
// high in memory, as a template's payload is).
TEST(BlankPictures, AChunkLongerThanTheDataEndsTheMeasuring) {
  const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                         0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 4, 8, 3, 0, 0, 0, 0, 0, 0, 0,
                         0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't'};
  std::vector<uint8_t> memory(1 << 22);  // a block of its own, high in the address space
  std::memcpy(memory.data(), png, sizeof png);
  int width = 0, height = 0;
  EXPECT_FALSE(MeasurePicture(memory.data(), sizeof png, &width, &height));
}

// The pass cuts an animated sprite's frames from its strip as the device's
// engine does, template values and all: a running animation offset by
// 2^31 - 1 frames (a bob field's random frame of a template's count) stays
// on the strip.
TEST(BlankEngine, RenderWorldDrawsThroughTheSpritePass) {
  ResetBlankEngine();
  const std::string strip = TestPicture(64, 32);
  const Handle plain = LoadSpriteFromMemory(strip.data(), static_cast<int>(strip.size()));
  const Handle chosen = LoadSpriteFromMemory(strip.data(), static_cast<int>(strip.size()));
  const Handle running = LoadSpriteFromMemory(strip.data(), static_cast<int>(strip.size()));
  ASSERT_TRUE(SetSpriteAnimation(chosen, 8, 0, 16, 16));
  ASSERT_TRUE(SetSpriteAnimation(running, 8, 30, 16, 16));
  ASSERT_TRUE(SetSpriteFrame(running, 1));
  DrawSprite(plain, 0, 0, 255);
  DrawSpriteEx(chosen, 0, 0, 255, 5);
  DrawSpriteEx(running, 0, 0, 255, INT_MAX);
  RenderWorld();
  ASSERT_EQ(blank_engine.pass_draws.size(), 3u);
  EXPECT_TRUE(blank_engine.pass_draws[0].whole);
  const PixelRect five = blank_engine.pass_draws[1].source;
  EXPECT_EQ((std::vector<int>{five.left, five.top, five.right, five.bottom}), (std::vector<int>{16, 16, 32, 32}));
  const PixelRect wrapped = blank_engine.pass_draws[2].source;  // 1 + 2^31 - 1 wraps to frame 2
  EXPECT_EQ(blank_engine.pass_draws[2].sprite, running);
  EXPECT_EQ((std::vector<int>{wrapped.left, wrapped.top}), (std::vector<int>{32, 0}));
  EXPECT_EQ(SpriteFrame(running), 2) << "the engine's own step, once a frame";
}

}  // namespace
