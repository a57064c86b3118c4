// The letter batch: the sprite draws that the text effects and the bob
// field append each frame, queued in both passes.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/show_frame.h"
#include "engine/object_list.h"

struct BatchEntry {
  Handle sprite = 0;          // a glyph sprite, or the bobs' sprite
  int32_t x = 0;              // top-left corner, pixels
  int32_t y = 0;
  int32_t scale_x_percent = 100;
  int32_t scale_y_percent = 100;
  float alpha = 0.0f;         // 0..255
  float angle_deg = 0.0f;     // absolute rotation
  int32_t pass_select = 0;    // above 0: early pass; below 2: late pass
  int32_t frame_offset = 0;   // the frame argument of DrawSpriteEx (bobs)
};

struct LetterBatch {
  std::vector<BatchEntry> entries;
};

extern LetterBatch letter_batch;

// Empties the batch at the start of the frame's updates.
void ClearLetterBatch();
inline void AddBatchEntry(const BatchEntry& entry) { letter_batch.entries.push_back(entry); }
// Queues the batch's entries that belong to the pass, in batch order: each
// sets its sprite's rotation and scale, then draws it.
void DrawLetterBatch(DrawPass pass);
