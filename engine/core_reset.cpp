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
    // The defaults first: objects that keep device state of their own (the
    // fog, lights, the camera) set it again over them.
    SetDefaultRenderStates();
    RestoreDeviceResources();
  }
  return result;
}
