// The render pipeline: one frame into the back buffer, the frame-level
// switches, and moving pictures between textures and the back buffer.
#pragma once

#include <cstdint>

#include "engine/object_list.h"

// Clears, then draws the background images, the meshes, the queued sprites
// (in sprite-list order) and the queued texts into the back buffer. Draws
// nothing while the device is lost; the queues then keep their requests.
int RenderWorld();

// colour_bgr is 0xBBGGRR (red in the low byte).
int SetClearColor(int colour_bgr);
int SetFrustumCulling(int on);

// Copies the back buffer into the texture (1), or refuses (0).
int GrabBackBuffer(Handle texture);
// Copies the texture onto the whole back buffer, stretched.
int CopyTextureToBackBuffer(Handle texture);
// Draws the queued sprites and texts into the texture instead of the back
// buffer; they leave their queues.
int RenderToTexture(Handle texture);
// Renders the effect over the whole texture: 1 done, 0 unknown texture, 2
// the render target could not be made, 5 the vertex buffer could not be
// made, 4 it could not be locked.
int RenderEffectToTexture(Handle texture, Handle effect);
