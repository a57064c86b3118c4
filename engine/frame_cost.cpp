/*
 * Splits elapsed ticks among the steps of a frame or of the start-up. Device calls and host work
 * add to running sums; StartStepList remembers where those sums stood, and NoteFrameStep books the
 * difference to the step just ended and moves the marks on. CommitMeasuredFrame adds a finished
 * frame to the totals, while the start-up keeps its own list. Conversion to milliseconds, less the
 * timing's own cost, waits until a result is asked for.
 */
#include "engine/frame_cost.h"

#include <chrono>
#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#endif

FrameCost frame_cost;

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The processor's time-stamp counter where there is one (a read costs
// about 13 ns under Wine, the system clock's about 130 ns).
int64_t Ticks() {
#if defined(__i386__) || defined(__x86_64__)
  return static_cast<int64_t>(__rdtsc());
#else
  return NowNs();
#endif
}

// Times empty device calls: what the timing of one call adds inside it and
// outside it.
void MeasureOverhead() {
  FrameCost& c = frame_cost;
  constexpr int kRounds = 2000;
  const int64_t device_before = c.device, calls_before = c.calls;
  const int64_t start = Ticks();
  // These calls do nothing unless the clock is on, so the callers set `on` before StartStepList.
  for (int i = 0; i < kRounds; ++i) {
    BeginDeviceTime();
    EndDeviceTime(0);
  }
  const int64_t end = Ticks();
  // If 2000 rounds take 200000 ticks, 80000 of them booked as device time, the cost is 40 inside
  // and 60 outside.
  const double inside = static_cast<double>(c.device - device_before) / kRounds;
  c.overhead_inside = inside;
  c.overhead_outside = static_cast<double>(end - start) / kRounds - inside;
  // The empty calls are taken out of the sums again.
  c.device = device_before;
  c.calls = calls_before;
}

// The clock's origin and the timing's own cost, once; then the marks of a
// new step list.
void StartStepList() {
  FrameCost& c = frame_cost;
  if (c.origin_ns == 0) {
    c.origin_ns = NowNs();
    c.origin_ticks = Ticks();
    MeasureOverhead();
  }
  c.current.clear();
  c.device_depth = 0;
  c.device_at_mark = c.device;
  c.calls_at_mark = c.calls;
  c.outside_at_mark = c.outside;
  c.last_mark = Ticks();
}

// Milliseconds of `ticks`, from the clock's rate since its origin.
double TicksToMs(double ticks) {
  const FrameCost& c = frame_cost;
  const double since = static_cast<double>(Ticks() - c.origin_ticks);
  // If 3e9 ticks have passed in 1e9 ns, 3e6 ticks come to 1 ms. The longer the clock has run, the
  // steadier the rate.
  return since > 0 ? ticks * static_cast<double>(NowNs() - c.origin_ns) / 1e6 / since : 0;
}

StepMilliseconds StepMillisecondsOver(const StepCost& step, int count) {
  const FrameCost& c = frame_cost;
  if (count == 0) return {};
  const double calls = static_cast<double>(step.calls);
  const double device = static_cast<double>(step.device) - calls * c.overhead_inside;
  const double own = static_cast<double>(step.total - step.device) - calls * c.overhead_outside;
  return {TicksToMs(own) / count, TicksToMs(device) / count};
}

}  // namespace

void BeginMeasuredFrame() {
  FrameCost& c = frame_cost;
  // Copied once at the frame's start, so a change of `wanted` inside a frame waits for the next
  // one.
  c.on = c.wanted;
  if (c.on) StartStepList();
}

void NoteFrameStep(const char* name) {
  FrameCost& c = frame_cost;
  const int64_t now = Ticks();
  // Host work is taken out of the total: 1000 ticks with 300 of host work and 200 in device calls
  // give total 700, device 200.
  c.current.push_back(StepCost{name, now - c.last_mark - (c.outside - c.outside_at_mark), c.device - c.device_at_mark,
                               c.calls - c.calls_at_mark});
  c.device_at_mark = c.device;
  c.calls_at_mark = c.calls;
  c.outside_at_mark = c.outside;
  c.last_mark = now;
}

void CommitMeasuredFrame() {
  FrameCost& c = frame_cost;
  // The first committed frame sets the names; later ones are added by position, so the order of
  // steps must not vary.
  if (c.steps.empty())
    for (const StepCost& step : c.current) c.steps.push_back(StepCost{step.name});
  for (size_t i = 0; i < c.current.size() && i < c.steps.size(); ++i) {
    c.steps[i].total += c.current[i].total;
    c.steps[i].device += c.current[i].device;
    c.steps[i].calls += c.current[i].calls;
  }
  ++c.frames;
}

void StartDeviceClock() {
  if (frame_cost.device_depth++ == 0) frame_cost.device_started = Ticks();
}

void StopDeviceClock() {
  FrameCost& c = frame_cost;
  // Depth 0 means the clock came on after this call began, so there is no start to measure from.
  // Inner calls of a nest stop here too.
  if (c.device_depth == 0 || --c.device_depth > 0) return;
  c.device += Ticks() - c.device_started;
  ++c.calls;
}

void StartOutsideClock() { frame_cost.outside_started = Ticks(); }

void StopOutsideClock() { frame_cost.outside += Ticks() - frame_cost.outside_started; }

void BeginStartupSteps() {
  FrameCost& c = frame_cost;
  if (!c.startup_wanted) return;
  c.startup_on = c.on = true;
  StartStepList();
}

void NoteStartupStep(const char* name) { NoteFrameStep(name); }

void EndStartupSteps() {
  FrameCost& c = frame_cost;
  if (!c.startup_on) return;
  // Copied aside without touching `steps` or `frames`, so the start-up never enters the frame
  // means.
  c.startup = c.current;
  c.current.clear();
  c.startup_on = c.on = false;
}

StepMilliseconds MeanStepMilliseconds(const StepCost& step) { return StepMillisecondsOver(step, frame_cost.frames); }

// The start-up runs once, hence a count of 1.
StepMilliseconds StartupStepMilliseconds(const StepCost& step) { return StepMillisecondsOver(step, 1); }
