#include "engine/frame_cost.h"

#include <chrono>

FrameCost frame_cost;

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void BeginMeasuredFrame() {
  FrameCost& c = frame_cost;
  c.on = c.wanted;
  if (!c.on) return;
  c.current.clear();
  c.device_depth = 0;
  c.device_at_mark_ns = c.device_ns;
  c.outside_at_mark_ns = c.outside_ns;
  c.last_mark_ns = NowNs();
}

void NoteFrameStep(const char* name) {
  FrameCost& c = frame_cost;
  const int64_t now = NowNs();
  c.current.push_back(StepCost{name, now - c.last_mark_ns - (c.outside_ns - c.outside_at_mark_ns),
                               c.device_ns - c.device_at_mark_ns});
  c.device_at_mark_ns = c.device_ns;
  c.outside_at_mark_ns = c.outside_ns;
  c.last_mark_ns = now;
}

void CommitMeasuredFrame() {
  FrameCost& c = frame_cost;
  if (c.steps.empty())
    for (const StepCost& step : c.current) c.steps.push_back(StepCost{step.name});
  for (size_t i = 0; i < c.current.size() && i < c.steps.size(); ++i) {
    c.steps[i].total_ns += c.current[i].total_ns;
    c.steps[i].device_ns += c.current[i].device_ns;
  }
  ++c.frames;
}

void StartDeviceClock() {
  if (frame_cost.device_depth++ == 0) frame_cost.device_started_ns = NowNs();
}

void StopDeviceClock() {
  if (frame_cost.device_depth == 0) return;
  if (--frame_cost.device_depth == 0) frame_cost.device_ns += NowNs() - frame_cost.device_started_ns;
}

void StartOutsideClock() { frame_cost.outside_started_ns = NowNs(); }

void StopOutsideClock() { frame_cost.outside_ns += NowNs() - frame_cost.outside_started_ns; }
