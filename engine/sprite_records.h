// Records of textures, sprites and queued sprite draws. Platform-free, so
// that the sprite pass can be exercised natively: device objects are held
// as opaque pointers.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object_list.h"
#include "geometry/material.h"
#include "geometry/vector_math.h"

struct IDirect3DTexture9;

struct PixelRect {
  int32_t left, top, right, bottom;
};

constexpr int32_t kBlendSrcAlpha = 5;     // D3DBLEND_SRCALPHA
constexpr int32_t kBlendInvSrcAlpha = 6;  // D3DBLEND_INVSRCALPHA

struct TextureRecord {
  IDirect3DTexture9* texture = nullptr;
  Material material;
  int32_t render_target = 0;  // 1: default-pool render target, re-created after a reset
  IDirect3DTexture9* spare = nullptr;  // a render target's last picture but one (RenderEffectToTexture)
  int32_t reset_registered = 0;  // 1 once it is on the device-reset list
  int32_t format = 0;         // D3DFORMAT of level 0
  int32_t height = 0;
  int32_t width = 0;
  std::string file_name;      // texture file named by a model
  // Scrolls asked for in frames that were not shown, made at once when a
  // frame is next shown (ScrollTexture): rows and columns.
  int64_t unshown_rows = 0;
  int64_t unshown_columns = 0;
};

struct SpriteRecord {
  int32_t kind = 7;
  Handle texture = 0;
  Vec3 draw_pos{1.0f, 1.0f, 0.0f};
  Vec3 center{0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f, 1.0f, 0.0f};
  int32_t tex_height = 0;
  int32_t tex_width = 0;
  float angle = 0.0f;  // radians
  float depth = 0.0f;
  uint8_t animated = 0;
  float anim_ticks = 0.0f;  // elapsed animation time in 1/60 s ticks
  int32_t last_frame = 0;
  int32_t frame = 0;
  float anim_speed = 0.0f;  // frames per second; 0: the draw call picks the frame
  PixelRect src_rect{};
  int32_t frame_w = 0;
  int32_t frame_h = 0;
  int32_t anim_dir = 1;
  int32_t src_blend = kBlendSrcAlpha;
  int32_t dst_blend = kBlendInvSrcAlpha;
  int32_t frames_per_row = 0;
  int32_t pass_index = 0;  // the sprite's place in the list during a sprite pass
};

struct SpriteDrawRequest {
  Handle sprite = 0;
  float x = 0.0f;
  float y = 0.0f;
  float angle = 0.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float depth = 0.0f;
  int32_t alpha = 0;
  int32_t src_blend = kBlendSrcAlpha;
  int32_t dst_blend = kBlendInvSrcAlpha;
  int32_t frame = 0;
};
