#include "effects/text/letter_batch.h"

// No fonts are cut yet, so the batch stays empty.
void ClearLetterBatch() {}

void DrawLetterBatch(DrawPass) {}
