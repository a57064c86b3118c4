#include "engine/draw_queues.h"

#include "engine/engine_state.h"
#include "engine/frame_queue.h"

void MarkFrameOfQueues() {
  MarkFrame(engine.sprite_queue, engine.sprite_queue_mark);
  MarkFrame(engine.text_queue, engine.text_queue_mark);
}

void KeepLastFrameOfQueues() {
  KeepLastFrame(engine.sprite_queue, engine.sprite_queue_mark);
  KeepLastFrame(engine.text_queue, engine.text_queue_mark);
}
