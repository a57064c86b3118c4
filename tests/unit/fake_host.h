// A host layer for native tests: a keyboard, mouse buttons, a cursor and a
// clock that the test sets.
#pragma once

#include <cstdint>

struct FakeHost {
  uint8_t keys[256] = {};
  bool keyboard = true;
  uint8_t buttons[4] = {};
  bool mouse = true;
  int cursor_x = 0, cursor_y = 0;
  bool focused = true;
  uint32_t time_ms = 0;
  uint64_t interrupt_time = 0;
};

extern FakeHost fake_host;

// Back to a fresh host and fresh input state.
void ResetFakeHost();
