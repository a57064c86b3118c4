/*
 * Keeps textures, sprites, backgrounds and texts as plain records in `blank_engine` and answers
 * the engine's 2D calls from them. Textures and sprites sit in deques with an index from handle to
 * record, and every call first looks its handle up, returning 0 or null when it is unknown. A
 * sprite refers to its texture by handle, so sizes are read through the texture at the time of the
 * call. Draw calls only queue a copy of the sprite's state; RenderWorld later consumes and empties
 * the queue.
 */
#include "engine/blank/blank_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/background_images.h"
#include "engine/blank/blank_effects.h"
#include "engine/blank/blank_pictures.h"
#include "engine/text.h"
#include "engine/textures_sprites.h"

BlankEngine blank_engine;

namespace {

// Uses find rather than the index operator, which would insert a null entry for each unknown
// handle asked about.
template <typename Record>
Record* Find(const std::unordered_map<Handle, Record*>& index, Handle handle) {
  const auto at = index.find(handle);
  return at == index.end() ? nullptr : at->second;
}

Handle NewTexture(int width, int height, int from_x = 0, int from_y = 0) {
  // A side of zero or less is refused here for every way of making a texture, so each one starts
  // with a positive size.
  if (width <= 0 || height <= 0) return 0;
  // The index keeps a pointer to this record. That works because a deque does not move its
  // elements when it grows at the end; a vector would leave the index dangling.
  BlankTexture& texture = blank_engine.textures.emplace_back(BlankTexture{width, height, from_x, from_y});
  blank_engine.texture_index[HandleOf(texture)] = &texture;
  return HandleOf(texture);
}

}  // namespace

// The records and the indexes that point at them are emptied together, so no lookup can reach a
// destroyed record. The display fields, the frame and end counts, the clear colour and the hooks
// keep their values, and the 3D entities have their own ResetBlankMeshes.
void ResetBlankEngine() {
  blank_engine.textures.clear();
  blank_engine.sprites.clear();
  blank_engine.texture_index.clear();
  blank_engine.sprite_index.clear();
  blank_engine.sprite_order.clear();
  blank_engine.draws.clear();
  blank_engine.pass_draws.clear();
  blank_engine.backgrounds.clear();
  blank_engine.texts.clear();
  blank_engine.target_steps.clear();
  blank_engine.flushes = 0;
  ResetBlankEffects();
}

BlankSprite* BlankSpriteOf(Handle sprite) { return Find(blank_engine.sprite_index, sprite); }

BlankTexture* BlankTextureOf(Handle texture) { return Find(blank_engine.texture_index, texture); }

BlankBackground* BlankBackgroundOf(Handle background) {
  for (BlankBackground& b : blank_engine.backgrounds)
    if (HandleOf(b) == background) return &b;
  return nullptr;
}

// ---- the engine's operations

Handle LoadTextureFromMemory(const void* data, int length, int) {
  int width = 0, height = 0;
  // The length is tested before it is cast to an unsigned size, and the picture must also pass the
  // loader's size limits.
  if (length <= 0 || !MeasureLoadablePicture(data, static_cast<size_t>(length), &width, &height)) return 0;
  return NewTexture(width, height);
}

Handle LoadTexture(const void* data, int length) { return LoadTextureFromMemory(data, length, 0); }

Handle CreateTexture(int width, int height, uint32_t) { return NewTexture(width, height); }

// The size is fixed and does not follow the one the display was opened with.
Handle CreateTargetTexture() { return NewTexture(800, 600); }

// The copy remembers where it came from: 32 by 16 taken at (64, 0) gives a 32 by 16 texture with
// from_x 64. Nothing ties it to the source afterwards.
Handle CopyTextureRect(Handle texture, int x, int y, int width, int height) {
  return BlankTextureOf(texture) ? NewTexture(width, height, x, y) : 0;
}

// Changes the record in place and returns the same handle, so sprites already using the texture
// report the new size at once.
Handle ResizeTexture(Handle texture, int width, int height) {
  BlankTexture* record = BlankTextureOf(texture);
  if (!record || width <= 0 || height <= 0) return 0;
  record->width = width;
  record->height = height;
  return texture;
}

Handle TextureFromImage(void*) { return 0; }

int TextureWidth(Handle texture) {
  const BlankTexture* record = BlankTextureOf(texture);
  return record ? record->width : 0;
}

int TextureHeight(Handle texture) {
  const BlankTexture* record = BlankTextureOf(texture);
  return record ? record->height : 0;
}

int ScrollTexture(Handle texture, int, int) { return BlankTextureOf(texture) ? 1 : 0; }

Handle CreateSprite(Handle texture) {
  if (!BlankTextureOf(texture)) return 0;
  BlankSprite& record = blank_engine.sprites.emplace_back(BlankSprite{texture});
  const Handle sprite = HandleOf(record);
  blank_engine.sprite_index[sprite] = &record;
  // The order runs back to front, so a new sprite lies in front of all earlier ones.
  blank_engine.sprite_order.push_back(sprite);
  return sprite;
}

// A failed load passes on handle 0, which CreateSprite refuses, so no separate check is needed.
Handle LoadSpriteFromMemory(const void* data, int length) { return CreateSprite(LoadTextureFromMemory(data, length, 1)); }

Handle SpriteTexture(Handle sprite) {
  const BlankSprite* record = BlankSpriteOf(sprite);
  return record ? record->texture : 0;
}

// An unknown sprite gives texture 0, which in turn gives width 0.
int SpriteWidth(Handle sprite) { return TextureWidth(SpriteTexture(sprite)); }

int SpriteHeight(Handle sprite) { return TextureHeight(SpriteTexture(sprite)); }

int ScaleSprite(Handle sprite, float sx_percent, float sy_percent) {
  BlankSprite* record = BlankSpriteOf(sprite);
  if (!record) return 0;
  record->scale_x_percent = sx_percent;
  record->scale_y_percent = sy_percent;
  return 1;
}

int RotateSprite(Handle sprite, float degrees) {
  BlankSprite* record = BlankSpriteOf(sprite);
  if (!record) return 0;
  record->angle_deg = degrees;
  return 1;
}

int TurnSprite(Handle sprite, float degrees) {
  BlankSprite* record = BlankSpriteOf(sprite);
  if (!record) return 0;
  // The remainder keeps its sign: 350 plus 20 becomes 10, while -350 minus 20 becomes -10.
  // RotateSprite stores its angle as given.
  record->angle_deg = std::fmod(record->angle_deg + degrees, 360.0f);  // within one turn, as the engine's
  return 1;
}

// Each factor is taken on its own. One outside 1 to 13 leaves the old value in place, and the call
// still returns 1.
int SetSpriteBlend(Handle sprite, int src, int dst) {
  BlankSprite* record = BlankSpriteOf(sprite);
  if (!record) return 0;
  if (src >= 1 && src <= 13) record->src_blend = src;
  if (dst >= 1 && dst <= 13) record->dst_blend = dst;
  return 1;
}

// The current frame and direction are kept, so an animation set again goes on from where it was.
int SetSpriteAnimation(Handle sprite, int frames, int speed, int frame_w, int frame_h) {
  BlankSprite* record = BlankSpriteOf(sprite);
  if (!record) return 0;
  record->animated = 1;
  record->last_frame = LastFrameOf(frames);
  record->speed = speed;
  record->frame_w = frame_w;
  record->frame_h = frame_h;
  return 1;
}

int SetSpriteAnimDirection(Handle sprite, int direction) {
  BlankSprite* record = BlankSpriteOf(sprite);
  if (!record || (direction != 1 && direction != -1)) return 0;
  record->direction = direction;
  return 1;
}

int SetSpriteFrame(Handle sprite, int frame) {
  BlankSprite* record = BlankSpriteOf(sprite);
  if (!record) return 0;
  // With last_frame 7, a request for 9 gives 7 and -1 gives 0. Before SetSpriteAnimation
  // last_frame is 0, so every request gives 0; set the animation first.
  record->frame = frame > record->last_frame ? record->last_frame : frame < 0 ? 0 : frame;
  return 1;
}

int SpriteFrame(Handle sprite) {
  const BlankSprite* record = BlankSpriteOf(sprite);
  return record ? record->frame : 0;
}

// Moves the sprite to one end of the back-to-front order: with a, b, c, sending c to 0 gives c, a,
// b, and sending a to 1 gives b, c, a. The others keep their relative order.
int SetDrawOrder(Handle sprite, int where) {
  auto& order = blank_engine.sprite_order;
  const auto at = std::find(order.begin(), order.end(), sprite);
  if ((where != 0 && where != 1) || sprite == 0 || at == order.end()) return 0;
  order.erase(at);
  if (where == 1)
    order.push_back(sprite);
  else
    order.insert(order.begin(), sprite);
  return 1;
}

int DrawSpriteEx(Handle sprite, int x, int y, int alpha, int frame) {
  const BlankSprite* record = BlankSpriteOf(sprite);
  if (!record) return 0;
  // Angle and scale are copied now, so turning or scaling the sprite later does not alter draws
  // already queued. One sprite can thus be queued many times in different poses.
  blank_engine.draws.push_back(
      BlankDraw{sprite, x, y, alpha, frame, record->angle_deg, record->scale_x_percent, record->scale_y_percent});
  return 1;
}

int DrawSpriteTransformed(Handle sprite, float degrees, float sx_percent, float sy_percent, int x, int y, int alpha,
                          int frame) {
  // The pose must be set before the draw, which copies it from the sprite. It also stays on the
  // sprite for later draws.
  return RotateSprite(sprite, degrees) && ScaleSprite(sprite, sx_percent, sy_percent) &&
         DrawSpriteEx(sprite, x, y, alpha, frame);
}

int DrawSprite(Handle sprite, int x, int y, int alpha) { return DrawSpriteEx(sprite, x, y, alpha, 0); }

// Only the low byte of each part counts, so 256 becomes 0 and -1 becomes 255. The first part ends
// up highest: 1, 2, 3, 4 gives 0x01020304. The casts come before the shifts to keep these
// unsigned.
uint32_t RGBA(int c1, int c2, int c3, int c4) {
  return (static_cast<uint32_t>(c1) & 0xFF) << 24 | (static_cast<uint32_t>(c2) & 0xFF) << 16 |
         (static_cast<uint32_t>(c3) & 0xFF) << 8 | (static_cast<uint32_t>(c4) & 0xFF);
}

Handle CreateBackgroundImage(Handle texture) {
  const BlankTexture* record = BlankTextureOf(texture);
  if (!record) return 0;
  // The rectangle starts as the whole texture at (0, 0), and the image stays hidden until
  // ShowBackgroundImage makes it visible.
  BlankBackground& b = blank_engine.backgrounds.emplace_back();
  b.texture = texture;
  b.right = record->width;
  b.bottom = record->height;
  return HandleOf(b);
}

// Moves the left and top edges only; right and bottom stay as CreateBackgroundImage or
// SetBackgroundImageRect left them.
int ShowBackgroundImage(Handle background, int x, int y, int visible) {
  BlankBackground* b = BlankBackgroundOf(background);
  if (!b) return 0;
  b->x = x;
  b->y = y;
  b->visible = visible;
  return 1;
}

int SetBackgroundImageRect(Handle background, int left, int top, int right, int bottom) {
  BlankBackground* b = BlankBackgroundOf(background);
  if (!b) return 0;
  b->x = left;
  b->y = top;
  b->right = right;
  b->bottom = bottom;
  return 1;
}

int ScrollBackgroundImage(Handle background, float dy, float dx) {
  BlankBackground* b = BlankBackgroundOf(background);
  if (b) {
    b->scrolled_x += static_cast<int64_t>(dx);
    b->scrolled_y += static_cast<int64_t>(dy);
  }
  return 0;
}

int DrawText(int x, int y, const char* text) {
  // Null is tested before the first character is read; null and empty texts are not queued.
  if (text && text[0]) blank_engine.texts.push_back(BlankText{x, y, text});
  return 0;
}

// Only counts the call. The queued texts stay until RenderWorld or ResetBlankEngine empties them.
int FlushText() {
  ++blank_engine.flushes;
  return 0;
}
