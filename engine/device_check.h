// The engine's one check point for the results of device and library calls
// (Direct3D, DirectInput, DirectSound, GDI, GDI+). Every call whose result the
// engine acts on goes through DEVICE_CALL, which records a failure with what
// was attempted, the file and the line. The player shows nothing of it (a
// failed load leaves its element off, as always); the capture tool's report
// lists every failure of the run, so that a test can assert that a scene ran
// without one.
//
// A lost device is not a failure: the results that say so (the device is
// lost, or lost and ready for a reset) have their own path in the engine
// and are never recorded.
//
// The host may make a named call fail without making it (HostFailsCall):
// the capture tool's fault injection. Out-pointers must therefore be set to
// null before the call, as they are everywhere in the engine.
//
// The time inside the call goes to the frame-cost clock while it runs
// (engine/frame_cost.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame_cost.h"
#include "engine/host.h"

struct FailedCall {
  const char* what;  // what was attempted: the call's name
  const char* file;
  int line;
  int32_t result;    // the call's HRESULT
  int count;         // failures at this place
};

// The result the host's fault injection stands in for a call it refuses
// (E_FAIL).
constexpr int32_t kInjectedFailure = static_cast<int32_t>(0x80004005u);

// The result the check point takes for a call that reports success as true
// (a handle, a BOOL): 0, or E_FAIL.
constexpr int32_t BoolResult(bool ok) { return ok ? 0 : kInjectedFailure; }

// True when `result` is a success code; records it when it is a failure.
// Any thread may call it (the music's feeder does).
bool CheckCall(int32_t result, const char* what, const char* file, int line);

// True for the two results of a lost device (D3DERR_DEVICELOST,
// D3DERR_DEVICENOTRESET).
bool IsDeviceLossResult(int32_t result);

// The places that failed, in the order of their first failure; at most
// kMaxFailedCallPlaces of them, while FailedCallCount counts them all.
constexpr int kMaxFailedCallPlaces = 64;
const std::vector<FailedCall>& FailedCalls();
int FailedCallCount();

#define DEVICE_CALL(what, call)                                                                      \
  CheckCall(HostFailsCall(what) ? kInjectedFailure : (BeginDeviceTime(), EndDeviceTime(static_cast<int32_t>(call))), \
            what, __FILE__, __LINE__)
