// The sprite pass: draws the queued requests of every sprite in sprite-list
// order, each sprite's requests in queue order, and advances each animated
// sprite by at most one frame per pass. Platform-free: the device calls come
// through SpritePassOutput.
//
// A sprite's draws between its begin and end go to the device as one batch
// wherever they share their blend factors: each draw carries its own
// transform and colour, so the batch needs to be flushed only where the
// factors change, which the pass says with `blend`.
#pragma once

#include <vector>

#include "engine/object_list.h"
#include "engine/sprite_records.h"

struct SpritePassOutput {
  void* context = nullptr;
  void (*begin)(void* context, SpriteRecord& sprite) = nullptr;
  // The blend factors of the draws that follow: before a sprite's first
  // draw, and before each draw whose factors differ from the draw before.
  void (*blend)(void* context, SpriteRecord& sprite, int src_blend, int dst_blend) = nullptr;
  // `source` is the frame rectangle, or null for the whole texture.
  void (*draw)(void* context, SpriteRecord& sprite, const SpriteDrawRequest& request, const PixelRect* source) =
      nullptr;
  void (*end)(void* context, SpriteRecord& sprite) = nullptr;
};

// Draws and removes every queued request. A request whose handle names no
// sprite of the list is dropped undrawn (DrawSprite queues none, but the
// pass does not rely on that). The requests are sorted by sprite once, so
// the pass costs sprites + requests, not sprites x requests.
void RunSpritePass(ObjectList<SpriteRecord>& sprites, std::vector<SpriteDrawRequest>& queue, float frame_seconds,
                   const SpritePassOutput& output);

// The frame a request shows on an animated sprite that runs by itself:
// the sprite's frame plus the request's offset, wrapped into 0..last_frame
// (a sum below 0, or a strip of fewer than two frames, shows frame 0).
int RunningFrame(const SpriteRecord& sprite, int request_frame);

// The frame a request chooses on an animated sprite that does not run:
// the request's frame, within 0..last_frame.
int ChosenFrame(const SpriteRecord& sprite, int request_frame);

// How many frames of `frame_w` a row of a texture `texture_width` wide
// holds (0 without a frame width: one a row).
inline int FramesPerRow(int texture_width, int frame_w) { return frame_w > 0 ? texture_width / frame_w : 0; }

// The source rectangle of frame `frame` on the sprite's strip.
PixelRect FrameRectangle(const SpriteRecord& sprite, int frame);

// One pass's animation step of a running animation.
void AdvanceAnimation(SpriteRecord& sprite, float frame_seconds);
