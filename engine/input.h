// Keyboard and mouse as the program asks for them. Keys are DirectInput
// scan codes. The state comes from the host layer (DirectInput in the
// player, the script in the capture tool); the edge detection of KeyHit is
// one state for all callers together.
#pragma once

#include <cstdint>

constexpr int kKeyEscape = 1;
constexpr int kKeyEnter = 28;
constexpr int kKeyLeftCtrl = 29;
constexpr int kKeySpace = 57;
constexpr int kKeyF1 = 59;
constexpr int kKeyF10 = 68;
constexpr int kKeyF11 = 87;
constexpr int kKeyF12 = 88;
constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;

struct InputState {
  uint8_t key_state[256] = {};
  uint8_t key_hit_state[256] = {};
  uint8_t mouse_buttons[4] = {};
  bool mouse_present = false;
};

extern InputState input;

// 1 while the key is down; with -1, while any key is down.
int KeyDown(int code);
// 1 once when the key has gone down since the last KeyHit call for it.
int KeyHit(int code);
int MouseDown(int button);
int MouseUp(int button);
int DesktopMouseX();
int DesktopMouseY();

// Called by Flip: reads the mouse buttons (and polls the controller) once
// per frame.
void PollInputDevices();
