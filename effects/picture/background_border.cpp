#include "effects/picture/background_border.h"

// Neither a background nor a border is read yet.
void CreateBackground() {}

void ScrollBackground() {}

void ScrollBorderTexture() {}

void DrawBorder(DrawPass) {}
