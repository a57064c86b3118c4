// The engine's sprite and text queues across frames that Flip does not show
// (see frame_queue.h).
#pragma once

// After a shown frame.
void MarkFrameOfQueues();
// After a frame the lost device did not show: each queue keeps only that
// frame's requests.
void KeepLastFrameOfQueues();
