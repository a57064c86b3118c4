// A stand-in for the engine's texture and sprite operations, for running
// the layers natively: pictures are "FAKE W H" texts made by FakePicture,
// and every queued sprite draw is recorded with the sprite's rotation and
// scale at that moment.
#pragma once
//
// With the display operations as well (fake_engine_display.cpp) the whole
// program runs headless: Flip advances the fake host's clock by a 60th of
// a second, RenderWorld takes the queued draws as drawn.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object_list.h"

struct FakeTexture {
  int width = 0;
  int height = 0;
  int from_x = 0;  // where a copied rectangle came from in its source
  int from_y = 0;
};

struct FakeSprite {
  Handle texture = 0;
  int frame = 0;
  int last_frame = 0;
  int direction = 1;
  float angle_deg = 0.0f;
  float scale_x_percent = 100.0f;
  float scale_y_percent = 100.0f;
  int src_blend = 5;
  int dst_blend = 6;
};

struct FakeDraw {
  Handle sprite = 0;
  int x = 0;
  int y = 0;
  int alpha = 0;
  int frame = 0;
  float angle_deg = 0.0f;
  float scale_x_percent = 0.0f;
  float scale_y_percent = 0.0f;
};

struct FakeBackground {
  Handle texture = 0;
  int x = 0, y = 0, right = 0, bottom = 0;
  int visible = 0;
  int scrolled_x = 0;  // whole pixels moved left, summed
  int scrolled_y = 0;  // whole pixels moved up, summed
};

struct FakeText {
  int x, y;
  std::string text;
};

struct FakeEngine;
// Called by the stand-in's Flip after each frame (a headless run counts and
// ends its frames here).
using FakeFlipHook = void (*)();

struct FakeEngine {
  std::deque<FakeTexture> textures;
  std::deque<FakeSprite> sprites;
  std::unordered_map<Handle, FakeTexture*> texture_index;
  std::unordered_map<Handle, FakeSprite*> sprite_index;
  std::vector<Handle> sprite_order;  // the sprite list, back to front
  std::vector<FakeDraw> draws;       // every DrawSprite and DrawSpriteEx that queued
  std::deque<FakeBackground> backgrounds;
  std::vector<FakeText> texts;       // queued since the last flush
  int flushes = 0;
  // The display and the frames.
  int display_open = 0;
  int screen_w = 0;
  int screen_h = 0;
  int frames = 0;                    // Flips so far
  size_t last_frame_draws = 0;       // the requests the last RenderWorld drew
  uint32_t clear_colour = 0;
  FakeFlipHook on_flip = nullptr;
};

extern FakeEngine fake_engine;

void ResetFakeEngine();
// The 3D side's records (fake_engine_meshes.cpp).
void ResetFakeMeshes();

// A picture the fake loads as a texture of that size.
std::string FakePicture(int width, int height);

FakeSprite* FakeSpriteOf(Handle sprite);
FakeTexture* FakeTextureOf(Handle texture);
FakeBackground* FakeBackgroundOf(Handle background);
