// The DirectInput 8 devices the player reads: keyboard and mouse
// (non-exclusive, background) and the first game controller.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/host.h"

// Each returns 1 on success, 5 when the device cannot be created, 4 when its
// data format is refused, 3 when its cooperative level is refused and 2
// when acquiring fails; on 2 to 4 the device is released again.
int OpenKeyboard(HWND window);
int OpenMouse(HWND window);
int OpenGameController(HWND window);
// All three, as the player opens them once its window exists.
HostInputOpenResult OpenInputDevices(HWND window);

bool ReadKeyboardDevice(uint8_t key_state[256]);
bool PollMouseDevice(uint8_t buttons[4]);
void PollControllerDevice();
