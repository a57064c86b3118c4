// Draw queues across frames that are not shown. While the device is lost,
// RenderWorld draws nothing and the queues keep their requests for the
// first frame after the reset; a device that stays lost for long (a full
// screen minimised for an hour) would let them grow without end. So each
// unshown frame keeps only what the last frame asked for. Platform-free.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

// Where the current frame's requests begin in a queue that a pass drains.
struct FrameMark {
  size_t frame_start = 0;
};

// After a shown frame: what is queued now belongs to the next frame.
template <typename Queue>
void MarkFrame(const Queue& queue, FrameMark& mark) {
  mark.frame_start = queue.size();
}

// After an unshown frame: drops the requests of the frames before it.
template <typename Queue>
void KeepLastFrame(Queue& queue, FrameMark& mark) {
  const size_t drop = std::min(mark.frame_start, queue.size());
  queue.erase(queue.begin(), std::next(queue.begin(), static_cast<std::ptrdiff_t>(drop)));
  mark.frame_start = queue.size();
}

// A pass drained the queue: the frame's requests begin at its start.
inline void QueueDrained(FrameMark& mark) { mark.frame_start = 0; }
