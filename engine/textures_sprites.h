// Textures and sprites: pictures from memory, host images, rectangles of
// other textures or one colour; sprites drawn in 2D with position, alpha,
// scale, rotation, blend factors and frame-strip animation, through a draw
// queue that RenderWorld empties.
//
// Handles are record addresses (see object_list.h); every operation looks
// its handle up first, and one that is not in its list returns 0 and
// changes nothing. Angles are degrees.
#pragma once

#include <cstdint>

#include "engine/object_list.h"

// ---- textures
Handle LoadTextureFromMemory(const void* data, int length, int unused);
Handle LoadTexture(const void* data, int length);
Handle CreateTexture(int width, int height, uint32_t colour);
Handle CreateTargetTexture();
Handle CopyTextureRect(Handle texture, int x, int y, int width, int height);
Handle ResizeTexture(Handle texture, int width, int height);
// A host image: a GDI bitmap (HBITMAP).
Handle TextureFromImage(void* bitmap);
int TextureWidth(Handle texture);
int TextureHeight(Handle texture);
int ScrollTexture(Handle texture, int rows, int columns);

// ---- sprites
Handle LoadSpriteFromMemory(const void* data, int length);
Handle CreateSprite(Handle texture);
Handle SpriteTexture(Handle sprite);
int SpriteWidth(Handle sprite);
int SpriteHeight(Handle sprite);
int ScaleSprite(Handle sprite, float sx_percent, float sy_percent);
int RotateSprite(Handle sprite, float degrees);
int TurnSprite(Handle sprite, float degrees);
int SetSpriteBlend(Handle sprite, int src, int dst);
int SetSpriteAnimation(Handle sprite, int frames, int speed, int frame_w, int frame_h);
// The last frame of a strip of `frames`, frames - 1 counted as a 32-bit
// program counts it: a count of -2^31 wraps to 2^31 - 1 instead of
// overflowing.
inline int LastFrameOf(int frames) { return static_cast<int>(static_cast<unsigned>(frames) - 1u); }
int SetSpriteAnimDirection(Handle sprite, int direction);
int SetSpriteFrame(Handle sprite, int frame);
int SpriteFrame(Handle sprite);
// Moves a mesh or a sprite to the end (1) or the start (0) of its list.
int SetDrawOrder(Handle mesh_or_sprite, int where);
int DrawSprite(Handle sprite, int x, int y, int alpha);
int DrawSpriteEx(Handle sprite, int x, int y, int alpha, int frame);
// RotateSprite, ScaleSprite and DrawSpriteEx in one, with one look-up: the
// sprite keeps the rotation and scale. The letter batch draws thousands of
// entries so.
int DrawSpriteTransformed(Handle sprite, float degrees, float sx_percent, float sy_percent, int x, int y, int alpha,
                          int frame);

uint32_t RGBA(int c1, int c2, int c3, int c4);

// ---- inside the engine
// Draws and removes the queued requests of every sprite, in sprite-list
// order (RenderWorld and RenderToTexture).
void DrawQueuedSprites();
// The sprite pass of a frame that is not drawn: the queue empties and the
// animations step as a drawn pass steps them, and nothing reaches the device.
void PassQueuedSpritesUndrawn();

struct TextureRecord;
// Reads the format and size of level 0 into the record.
void ReadLevelDesc(TextureRecord& texture);
// Puts a render-target texture on the device-reset list (once): released
// before a reset, made again after it at its size and format.
void RegisterRenderTarget(TextureRecord& texture);
// Makes the scrolls of the frames that were not shown (ScrollTexture), as
// the first frame to be shown begins.
void MakeUnshownScrolls();
