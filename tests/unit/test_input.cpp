// Keys and mouse buttons as the program asks for them.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "tests/support/fake_host.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakeHost(); }
};

TEST_F(InputTest, HeldKeyIsDownOnEveryCallAndHitOnce) {
  fake_host.keys[kKeyEscape] = 0x80;
  EXPECT_EQ(KeyHit(kKeyEscape), 1);
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(KeyDown(kKeyEscape), 1);
    EXPECT_EQ(KeyHit(kKeyEscape), 0) << "one edge for all callers";
  }
  fake_host.keys[kKeyEscape] = 0;
  EXPECT_EQ(KeyDown(kKeyEscape), 0);
  EXPECT_EQ(KeyHit(kKeyEscape), 0) << "going up is no hit";
  fake_host.keys[kKeyEscape] = 0x80;
  EXPECT_EQ(KeyHit(kKeyEscape), 1) << "a new press after the release was seen";
}

TEST_F(InputTest, PressAndReleaseBetweenTwoCallsIsNotSeen) {
  EXPECT_EQ(KeyHit(kKeyF12), 0);
  // Down and up again between two KeyHit calls, though KeyDown read the
  // keyboard while it was down: KeyHit compares with what it saw itself.
  fake_host.keys[kKeyF12] = 0x80;
  EXPECT_EQ(KeyDown(kKeyF12), 1);
  fake_host.keys[kKeyF12] = 0;
  EXPECT_EQ(KeyHit(kKeyF12), 0) << "the press came and went between two calls";
  // Held over a call, then up and down again between two calls: still the
  // same press to KeyHit.
  fake_host.keys[kKeyF12] = 0x80;
  EXPECT_EQ(KeyHit(kKeyF12), 1);
  fake_host.keys[kKeyF12] = 0;
  EXPECT_EQ(KeyDown(kKeyF12), 0);
  fake_host.keys[kKeyF12] = 0x80;
  EXPECT_EQ(KeyHit(kKeyF12), 0) << "the release came and went between two calls";
  // A press that KeyDown saw first is still new to KeyHit.
  fake_host.keys[kKeyF12] = 0;
  EXPECT_EQ(KeyHit(kKeyF12), 0);
  fake_host.keys[kKeyF12] = 0x80;
  EXPECT_EQ(KeyDown(kKeyF12), 1);
  EXPECT_EQ(KeyHit(kKeyF12), 1);
}

TEST_F(InputTest, AnyKeyAndCodesOutsideTheTable) {
  EXPECT_EQ(KeyDown(-1), 0);
  fake_host.keys[kKeyDown] = 0x80;
  EXPECT_EQ(KeyDown(-1), 1);
  EXPECT_EQ(KeyDown(256), 0);
  EXPECT_EQ(KeyDown(-2), 0);
  EXPECT_EQ(KeyHit(-1), 0);
  EXPECT_EQ(KeyHit(300), 0);
}

TEST_F(InputTest, NoKeyboardReadsNothing) {
  fake_host.keyboard = false;
  std::fill(std::begin(fake_host.keys), std::end(fake_host.keys), 0x80);
  EXPECT_EQ(KeyDown(kKeyEscape), 0);
  EXPECT_EQ(KeyDown(-1), 0);
  EXPECT_EQ(KeyHit(kKeyEscape), 0);
}

TEST_F(InputTest, MouseButtonsComeFromTheFramesPoll) {
  fake_host.buttons[0] = 0x80;
  EXPECT_EQ(MouseDown(0), 0) << "not polled yet";
  PollInputDevices();
  EXPECT_EQ(MouseDown(0), 1);
  EXPECT_EQ(MouseUp(0), 0);
  EXPECT_EQ(MouseDown(1), 0);
  EXPECT_EQ(MouseUp(1), 1);
  fake_host.buttons[0] = 0;
  EXPECT_EQ(MouseDown(0), 1) << "until the next poll";

  fake_host.mouse = false;
  PollInputDevices();
  EXPECT_EQ(MouseDown(0), 0);
  EXPECT_EQ(MouseUp(0), 0) << "without a mouse neither is reported";
}

TEST_F(InputTest, DesktopMouseIsReadAtTheCall) {
  fake_host.cursor_x = 640;
  fake_host.cursor_y = -20;
  EXPECT_EQ(DesktopMouseX(), 640);
  EXPECT_EQ(DesktopMouseY(), -20);
}

}  // namespace
