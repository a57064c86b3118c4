/*
 * Opens the DirectInput devices, reads them for the host layer and releases them at the end. A
 * device pointer stays set only when its device has passed every opening step, so the read
 * functions need test nothing but null. A failed keyboard or mouse read yields zeroes and tries to
 * acquire the device again, which lets a later call succeed.
 */
#include "engine/input_devices.h"

#include <dinput.h>

#include <cstring>

#include "engine/device_check.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"

namespace {

IDirectInputDevice8A* keyboard_device = nullptr;
IDirectInputDevice8A* mouse_device = nullptr;
IDirectInputDevice8A* controller_device = nullptr;
DIJOYSTATE controller_state;

// The result tells how far the opening got: a refused cooperative level gives 3, for example.
// Format and level come before Acquire because DirectInput wants both settled while the device is
// not yet acquired.
int OpenDevice(REFGUID guid, LPCDIDATAFORMAT format, HWND window, DWORD level, IDirectInputDevice8A** device) {
  *device = nullptr;
  if (!engine.dinput || !DEVICE_CALL("IDirectInput8::CreateDevice", engine.dinput->CreateDevice(guid, device, nullptr))) {
    *device = nullptr;
    return 5;
  }
  int result = 1;
  if (!DEVICE_CALL("SetDataFormat", (*device)->SetDataFormat(format)))
    result = 4;
  else if (!DEVICE_CALL("IDirectInputDevice8::SetCooperativeLevel", (*device)->SetCooperativeLevel(window, level)))
    result = 3;
  else if (!DEVICE_CALL("Acquire", (*device)->Acquire()))
    result = 2;
  if (result != 1) {
    (*device)->Release();
    *device = nullptr;
  }
  return result;
}

// Stops at the first device. With none attached it is never called and the GUID stays all zero,
// which is how OpenGameController tells that case from a found controller.
BOOL CALLBACK TakeFirstController(LPCDIDEVICEINSTANCEA instance, LPVOID guid) {
  *static_cast<GUID*>(guid) = instance->guidInstance;
  return DIENUM_STOP;
}

}  // namespace

int OpenKeyboard(HWND window) {
  return OpenDevice(GUID_SysKeyboard, &c_dfDIKeyboard, window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND,
                    &keyboard_device);
}

int OpenMouse(HWND window) {
  return OpenDevice(GUID_SysMouse, &c_dfDIMouse, window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, &mouse_device);
}

int OpenGameController(HWND window) {
  if (!engine.dinput) return 5;
  GUID guid{};
  bool found = false;
  if (!DEVICE_CALL("EnumDevices",
                   engine.dinput->EnumDevices(DI8DEVCLASS_GAMECTRL, TakeFirstController, &guid, DIEDFL_ATTACHEDONLY)))
    return 5;
  found = guid != GUID{};
  if (!found) return 5;
  return OpenDevice(guid, &c_dfDIJoystick, window, DISCL_EXCLUSIVE | DISCL_BACKGROUND, &controller_device);
}

HostInputOpenResult OpenInputDevices(HWND window) {
  HostInputOpenResult result;
  result.keyboard = OpenKeyboard(window);
  result.mouse = OpenMouse(window);
  result.controller = OpenGameController(window);
  return result;
}

bool ReadKeyboardDevice(uint8_t key_state[256]) {
  if (!keyboard_device) return false;
  if (DEVICE_CALL("GetDeviceState.keyboard", keyboard_device->GetDeviceState(256, key_state))) return true;
  // Until the keyboard answers again, every key reads as up.
  std::memset(key_state, 0, 256);
  // Even when this succeeds the call returns false: the keys are read again at the next call.
  DEVICE_CALL("Acquire", keyboard_device->Acquire());
  return false;
}

bool PollMouseDevice(uint8_t buttons[4]) {
  if (!mouse_device) return false;
  DIMOUSESTATE state;
  if (DEVICE_CALL("GetDeviceState.mouse", mouse_device->GetDeviceState(sizeof state, &state))) {
    std::memcpy(buttons, state.rgbButtons, 4);
  } else {
    // A button that was down when the mouse stopped answering must not stay
    // down for the rest of the run: until it answers, every button is up.
    std::memset(buttons, 0, 4);
    DEVICE_CALL("Acquire", mouse_device->Acquire());
  }
  // True even after a failed read: the mouse still counts as present, so MouseUp answers 1 for its
  // buttons rather than 0.
  return true;
}

void CloseInputDevices() {
  ReleasedKind& kind = RecordRelease("input_devices");
  // The devices go in the reverse order of their opening, each unacquired before its release.
  for (IDirectInputDevice8A** device : {&controller_device, &mouse_device, &keyboard_device}) {
    if (*device) (*device)->Unacquire();
    ReleaseCounted(kind, *device);
  }
}

void PollControllerDevice() {
  if (!controller_device) return;
  controller_device->Poll();
  controller_device->GetDeviceState(sizeof controller_state, &controller_state);
}
