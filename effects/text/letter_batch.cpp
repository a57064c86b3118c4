/*
 * Collects sprite draws for one frame. Effects append after ClearLetterBatch, then DrawLetterBatch
 * runs once per pass; it leaves the entries in place, so a pass_select of 1 is drawn in both.
 */
#include "effects/text/letter_batch.h"

#include <cmath>

#include "engine/rounding.h"
#include "engine/textures_sprites.h"

LetterBatch letter_batch;

void ClearLetterBatch() { letter_batch.entries.clear(); }

void DrawLetterBatch(DrawPass pass) {
  for (const BatchEntry& entry : letter_batch.entries) {
    if (!InPass(entry.pass_select, pass)) continue;
    DrawSpriteTransformed(entry.sprite, entry.angle_deg, static_cast<float>(entry.scale_x_percent),
                          static_cast<float>(entry.scale_y_percent), entry.x, entry.y,
                          static_cast<int>(RoundHalfAway(entry.alpha)), entry.frame_offset);
  }
}
