// Background images: off-screen pictures made from a texture and copied
// onto the back buffer at the start of every RenderWorld, behind the meshes
// and the sprites; placed, stretched to a rectangle and wrap-scrolled pixel
// by pixel. Handles follow the object-list convention (object_list.h).
#pragma once

#include <cstdint>

#include "engine/object_list.h"

Handle CreateBackgroundImage(Handle texture);
// Places the picture at (x, y) at its own size, clipped to the viewport
// (a clipped picture is squeezed, not cut); visible 1 draws it.
int ShowBackgroundImage(Handle background, int x, int y, int visible);
int SetBackgroundImageRect(Handle background, int left, int top, int right, int bottom);
// Moves the picture's content up by dy and left by dx pixels, wrapping; the
// fractions carry over to later calls (one remainder an axis, shared by all
// background images). Returns 0.
int ScrollBackgroundImage(Handle background, float dy, float dx);

// The whole pixels of a scroll step: `step` plus the carried remainder,
// taken to the nearest integer; the remainder keeps the rest. A step that
// is not finite moves nothing.
int ScrollPixels(float step, float& remainder);
// A shift of `pixels` on a picture `size` pixels long, reduced to less than
// one length (a shift by whole lengths moves nothing visible).
int ReduceShift(int pixels, int size);

// ---- inside the engine
// Copies every visible background image onto the back buffer (RenderWorld).
void DrawBackgroundImages();
