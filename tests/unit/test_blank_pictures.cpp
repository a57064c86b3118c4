// The device-less engine's picture sizes: measured from the picture's own
// header, never reading outside its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/blank/blank_pictures.h"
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

}  // namespace
