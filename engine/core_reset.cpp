// Device reset: used when the presentation interval changes and to recover
// a lost device. Everything a reset loses is on the device-resource list.
#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_state.h"
#include "engine/host.h"

HRESULT ResetDevice() {
  if (!engine.device) return D3DERR_INVALIDCALL;
  LoseDeviceResources();

  HostSleep(100);
  HRESULT result = D3DERR_DEVICELOST;
  if (!HostHoldsDeviceLost()) {
    BeginDeviceTime();
    result = EndDeviceTime(engine.device->Reset(&engine.present_params));
    CheckCall(result, "Reset", __FILE__, __LINE__);
  }
  engine.device_lost = result;
  ++engine.resets.attempts;
  engine.resets.last_result = result;
  if (SUCCEEDED(result)) {
    ++engine.resets.done;
    // The default render states first; then the objects that keep device
    // state of their own set it again over them: each light its stored
    // direction (not the normalize(1, 1, 1) a new light starts with), the
    // fog its settings, the camera its transforms. So a reset changes
    // nothing visible, which a show that loses its device in the middle (a
    // locked screen, a mode change) wants. Leaving the defaults in place
    // would be as simple, but would turn every light back and switch the
    // fog off at every reset.
    SetDefaultRenderStates();
    RestoreDeviceResources();
  }
  return result;
}
