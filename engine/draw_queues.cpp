/*
 * Empties the engine's sprite and text queues without drawing their contents.
 */
#include "engine/draw_queues.h"

#include "engine/engine_state.h"

void DropQueuedDraws() {
  engine.sprite_queue.clear();
  engine.text_queue.clear();
}
