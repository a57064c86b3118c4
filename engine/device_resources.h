// The one list of what a device reset loses. Every object that lives in the
// default pool or holds device-bound state (fonts, sprites, render targets,
// effects, background surfaces, shadow targets) registers, when it is made,
// how it is released before a reset and made again after it; ResetDevice
// walks this list and nothing else. Objects are never freed during the run,
// so an entry goes away only with all others at the engine's end.
// Platform-free.
#pragma once

using DeviceResourceStep = void (*)(void* object);

// Registers `object`'s two steps; the list keeps the order of registration.
void RegisterDeviceResource(DeviceResourceStep lose, DeviceResourceStep restore, void* object);

// Runs every lose step, once until the next restore: a device that stays
// lost over many frames is prepared for its reset only once.
void LoseDeviceResources();
// Runs every restore step after a successful reset.
void RestoreDeviceResources();

int DeviceResourceCount();

// Empties the list: the engine's end, which releases the objects.
void ForgetDeviceResources();
