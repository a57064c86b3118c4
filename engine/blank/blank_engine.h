// The engine without a device: every public operation of the engine over
// plain records, so that the program runs natively and headless (the
// tests, the fuzzing, the authoring tool's check). Pictures are measured,
// not decoded (blank_pictures.h); every queued sprite draw is recorded with
// the sprite's rotation and scale at that moment until RenderWorld takes
// it through the engine's own sprite pass, whose draws are recorded too;
// models are read by the engine's own readers (blank_meshes.cpp); the
// display always opens (blank_display.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object_list.h"
#include "engine/sprite_records.h"

struct BlankTexture {
  int width = 0;
  int height = 0;
  int from_x = 0;  // where a copied rectangle came from in its source
  int from_y = 0;
};

struct BlankSprite {
  Handle texture = 0;
  int frame = 0;
  int last_frame = 0;
  int direction = 1;
  int animated = 0;  // SetSpriteAnimation was called
  int speed = 0;     // 0: the draw picks the frame; else it steps once a RenderWorld that draws it
  int frame_w = 0;   // the animation's frame size, as the device's sprite pass cuts the strip
  int frame_h = 0;
  int stepped = -1;  // the frame count at its last step
  float angle_deg = 0.0f;
  float scale_x_percent = 100.0f;
  float scale_y_percent = 100.0f;
  int src_blend = 5;
  int dst_blend = 6;
};

struct BlankDraw {
  Handle sprite = 0;
  int x = 0;
  int y = 0;
  int alpha = 0;
  int frame = 0;
  float angle_deg = 0.0f;
  float scale_x_percent = 0.0f;
  float scale_y_percent = 0.0f;
};

// A draw of the sprite pass: the sprite and the frame rectangle of its
// texture (`whole`: the whole texture).
struct BlankPassDraw {
  Handle sprite = 0;
  bool whole = true;
  PixelRect source{};
};

// One render-target operation: "grab" (the back buffer into the target),
// "effect" (an effect rendered into it), "render" (the late pass drawn into
// it), "copy back" (the target to the back buffer).
struct BlankTargetStep {
  std::string step;
  Handle texture = 0;
  bool operator==(const BlankTargetStep&) const = default;
};

struct BlankBackground {
  Handle texture = 0;
  int x = 0, y = 0, right = 0, bottom = 0;
  int visible = 0;
  int64_t scrolled_x = 0;  // whole pixels moved left, summed (a damaged speed sums past int)
  int64_t scrolled_y = 0;  // whole pixels moved up, summed
};

struct BlankText {
  int x, y;
  std::string text;
};

struct BlankEngine;
// Called by the stand-in's Flip after each frame (a headless run counts and
// ends its frames here), or by its EndEngine.
using BlankFlipHook = void (*)();

struct BlankEngine {
  std::deque<BlankTexture> textures;
  std::deque<BlankSprite> sprites;
  std::unordered_map<Handle, BlankTexture*> texture_index;
  std::unordered_map<Handle, BlankSprite*> sprite_index;
  std::vector<Handle> sprite_order;  // the sprite list, back to front
  std::vector<BlankDraw> draws;       // every DrawSprite and DrawSpriteEx that queued
  std::deque<BlankBackground> backgrounds;
  std::vector<BlankText> texts;       // queued since the last flush
  std::vector<BlankTargetStep> target_steps;  // the render-target operations since the last Flip, in order
  int flushes = 0;
  // The display and the frames.
  int display_open = 0;
  int screen_w = 0;
  int screen_h = 0;
  int frames = 0;                    // Flips so far
  size_t last_frame_draws = 0;       // the requests the last RenderWorld drew
  std::vector<BlankPassDraw> pass_draws;  // what the last RenderWorld's sprite pass drew
  uint32_t clear_colour = 0;
  BlankFlipHook on_flip = nullptr;
  int ends = 0;                      // EndEngine calls
  BlankFlipHook on_end = nullptr;    // called by each
};

extern BlankEngine blank_engine;

void ResetBlankEngine();

// A mesh, light or camera of the 3D side (blank_meshes.cpp).
struct BlankEntity {
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int hidden = 0;
  Handle texture = 0;
  Handle effect = 0;
};
BlankEntity* BlankEntityOf(Handle entity);
void ResetBlankMeshes();


BlankSprite* BlankSpriteOf(Handle sprite);
BlankTexture* BlankTextureOf(Handle texture);
BlankBackground* BlankBackgroundOf(Handle background);
