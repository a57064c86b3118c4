#include "effects/text/letter_batch.h"

#include <cmath>

#include "engine/rounding.h"
#include "engine/textures_sprites.h"

LetterBatch letter_batch;

void ClearLetterBatch() { letter_batch.entries.clear(); }

void AddBatchEntry(const BatchEntry& entry) { letter_batch.entries.push_back(entry); }

void DrawLetterBatch(DrawPass pass) {
  for (const BatchEntry& entry : letter_batch.entries) {
    if (!InPass(entry.pass_select, pass)) continue;
    RotateSprite(entry.sprite, entry.angle_deg);
    ScaleSprite(entry.sprite, static_cast<float>(entry.scale_x_percent), static_cast<float>(entry.scale_y_percent));
    DrawSpriteEx(entry.sprite, entry.x, entry.y, static_cast<int>(RoundHalfAway(entry.alpha)), entry.frame_offset);
  }
}
