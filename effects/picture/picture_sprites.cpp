#include "effects/picture/picture_sprites.h"

// No logo or picture sprite is loaded yet: nothing turns or is queued.
void TurnPictureSprites(float) {}

void DrawPictureSprites(DrawPass, uint32_t) {}

void DrawLogo(DrawPass, uint32_t) {}
