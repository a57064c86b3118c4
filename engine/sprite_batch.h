// Sprites on the device, drawn as the Direct3D 9 helper library's sprite
// object draws them (its documented states, measured under Wine): Begin
// keeps the device's state and sets the sprite states (alpha blending and
// testing, no lighting, fog or culling, texture times diffuse colour,
// clamped and anisotropically filtered where the device can, screen-space
// transforms); each Add puts a quad into the batch through the current
// transform; Flush draws the batch, one draw a run of quads of one
// texture, in the order they came; End flushes and gives the device its
// state back. One batch is open at a time. Private to the engine.
#pragma once

#include <d3d9.h>

#include <cstdint>

#include "engine/sprite_quads.h"

// Inside a scene; false (and nothing to draw into) without a device.
bool BeginSpriteBatch();
void SetSpriteBatchTransform(const Matrix4& transform);
// `source` is a rectangle of the texture's level 0, or null for all of it.
void AddToSpriteBatch(IDirect3DTexture9* texture, const PixelRect* source, Vec3 centre, Vec3 position,
                      uint32_t colour);
void FlushSpriteBatch();
void EndSpriteBatch();
// The engine's end: the batch's device state block, counted in `kind`.
struct ReleasedKind;
void ReleaseSpriteBatch(ReleasedKind& kind);
