/*
 * Holds pairs of release and remake steps, run in registration order on both passes.
 */
#include "engine/device_resources.h"

#include <vector>

namespace {

struct DeviceResource {
  DeviceResourceStep lose;
  DeviceResourceStep restore;
  void* object;
};

std::vector<DeviceResource> resources;
bool lost = false;

}  // namespace

void RegisterDeviceResource(DeviceResourceStep lose, DeviceResourceStep restore, void* object) {
  resources.push_back(DeviceResource{lose, restore, object});
}

void LoseDeviceResources() {
  if (lost) return;
  // A step must not register or forget resources, since changing the vector would invalidate this
  // loop.
  for (const DeviceResource& resource : resources) resource.lose(resource.object);
  lost = true;
}

void RestoreDeviceResources() {
  for (const DeviceResource& resource : resources) resource.restore(resource.object);
  // Lets the next loss run the lose steps again.
  lost = false;
}

int DeviceResourceCount() { return static_cast<int>(resources.size()); }

void ForgetDeviceResources() {
  resources.clear();
  lost = false;
}
