// The scrolling background picture (ZOMK_BG) and the four-sided border
// (ZOMK_BO).
#pragma once

#include "effects/show_frame.h"

// Once after the music starts: the background image from its picture.
void CreateBackground();
void ScrollBackground();
void ScrollBorderTexture();
// Queues the border's four pieces for the pass.
void DrawBorder(DrawPass pass);
