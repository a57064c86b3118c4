/*
 * Answers key and mouse questions from one shared state. KeyDown and KeyHit read the whole
 * keyboard anew at each call, while the button tests see what PollInputDevices last stored.
 */
#include "engine/input.h"

#include "engine/host.h"

InputState input;

int KeyDown(int code) {
  if (code < -1 || code > 255) return 0;
  if (!HostReadKeyboard(input.key_state)) return 0;
  if (code >= 0) return input.key_state[code] != 0 ? 1 : 0;
  for (uint8_t byte : input.key_state)
    if (byte != 0) return 1;
  return 0;
}

// Compares the key with the byte KeyHit last stored for it: 0 to 0x80 returns 1, a held 0x80
// returns 0, and a release is stored silently so that the next press counts.
int KeyHit(int code) {
  if (code < 0 || code > 255) return 0;
  if (!HostReadKeyboard(input.key_state)) return 0;
  const uint8_t now = input.key_state[code];
  if (now == input.key_hit_state[code]) return 0;
  input.key_hit_state[code] = now;
  return now == 0x80 ? 1 : 0;
}

int MouseDown(int button) {
  if (!input.mouse_present || button < 0 || button > 3) return 0;
  return input.mouse_buttons[button] != 0 ? 1 : 0;
}

int MouseUp(int button) {
  if (!input.mouse_present || button < 0 || button > 3) return 0;
  return input.mouse_buttons[button] == 0 ? 1 : 0;
}

int DesktopMouseX() {
  int x = 0, y = 0;
  HostCursorPos(&x, &y);
  return x;
}

int DesktopMouseY() {
  int x = 0, y = 0;
  HostCursorPos(&x, &y);
  return y;
}

void PollInputDevices() {
  input.mouse_present = HostPollMouse(input.mouse_buttons);
  HostPollController();
}
