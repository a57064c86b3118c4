// The letter batch: the sprite draws that the text effects and the bob
// field append each frame, queued in both passes.
#pragma once

#include "effects/show_frame.h"

// Empties the batch at the start of the frame's updates.
void ClearLetterBatch();
// Queues the batch's entries that belong to the pass.
void DrawLetterBatch(DrawPass pass);
