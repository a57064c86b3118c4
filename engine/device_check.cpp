/*
 * Sorts call results into success, device loss and failure, and keeps one entry for each failing
 * place and result, up to a fixed number.
 */
#include "engine/device_check.h"

#include <cstring>
#include <mutex>

namespace {

constexpr int32_t kDeviceLost = static_cast<int32_t>(0x88760868u);
constexpr int32_t kDeviceNotReset = static_cast<int32_t>(0x88760869u);

std::vector<FailedCall> failed_calls;
int failed_call_count = 0;
// The music's feeder checks its sound calls off the main thread.
std::mutex failed_calls_guard;

}  // namespace

bool IsDeviceLossResult(int32_t result) { return result == kDeviceLost || result == kDeviceNotReset; }

bool CheckCall(int32_t result, const char* what, const char* file, int line) {
  if (result >= 0) return true;
  if (IsDeviceLossResult(result)) return false;
  const std::lock_guard<std::mutex> guard(failed_calls_guard);
  ++failed_call_count;
  // File names are compared by content, since equal __FILE__ texts need not share an address. The
  // same line failing with another result gets an entry of its own.
  for (FailedCall& call : failed_calls) {
    if (call.line == line && call.result == result && std::strcmp(call.file, file) == 0) {
      ++call.count;
      return false;
    }
  }
  // Once the list is full, a new place shows only in the total count.
  if (static_cast<int>(failed_calls.size()) < kMaxFailedCallPlaces)
    failed_calls.push_back(FailedCall{what, file, line, result, 1});
  return false;
}

const std::vector<FailedCall>& FailedCalls() { return failed_calls; }

int FailedCallCount() { return failed_call_count; }
