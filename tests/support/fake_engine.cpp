/*
 * Keeps textures, sprites and backgrounds as plain records in the one global fake_engine, so that
 * layers can run without a display and tests can look at the result. HandleOf turns a record into
 * the handle callers hold, and the Fake...Of functions turn it back. Textures come first, since
 * sprites and backgrounds are made from a texture's handle, and draws then name a sprite. An
 * unknown handle changes nothing and gives 0. State carries over between tests until
 * ResetFakeEngine.
 */
#include "tests/support/fake_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/background_images.h"
#include "engine/text.h"
#include "engine/textures_sprites.h"

FakeEngine fake_engine;

namespace {

template <typename Record>
Record* Find(const std::unordered_map<Handle, Record*>& index, Handle handle) {
  // Uses find, as operator[] would add a null entry for each unknown handle asked about.
  const auto at = index.find(handle);
  return at == index.end() ? nullptr : at->second;
}

Handle NewTexture(int width, int height, int from_x = 0, int from_y = 0) {
  if (width <= 0 || height <= 0) return 0;
  // The index keeps a pointer to this record. A deque leaves its elements in place when it grows
  // at the end; a vector could move them and leave the pointers dangling.
  FakeTexture& texture = fake_engine.textures.emplace_back(FakeTexture{width, height, from_x, from_y});
  fake_engine.texture_index[HandleOf(texture)] = &texture;
  return HandleOf(texture);
}

}  // namespace

// Records and indexes must go together, as the indexes point into the deques. The display fields,
// the frame count and on_flip keep their values.
void ResetFakeEngine() {
  fake_engine.textures.clear();
  fake_engine.sprites.clear();
  fake_engine.texture_index.clear();
  fake_engine.sprite_index.clear();
  fake_engine.sprite_order.clear();
  fake_engine.draws.clear();
  fake_engine.backgrounds.clear();
  fake_engine.texts.clear();
  fake_engine.flushes = 0;
}

std::string FakePicture(int width, int height) {
  char text[64];
  std::snprintf(text, sizeof text, "FAKE %d %d", width, height);
  return text;
}

FakeSprite* FakeSpriteOf(Handle sprite) { return Find(fake_engine.sprite_index, sprite); }

FakeTexture* FakeTextureOf(Handle texture) { return Find(fake_engine.texture_index, texture); }

FakeBackground* FakeBackgroundOf(Handle background) {
  // Backgrounds have no index, so this compares the handle of each in turn.
  for (FakeBackground& b : fake_engine.backgrounds)
    if (HandleOf(b) == background) return &b;
  return nullptr;
}

// ---- the engine's operations

Handle LoadTextureFromMemory(const void* data, int length, int) {
  int width = 0, height = 0;
  if (!data || length < 6 || std::memcmp(data, "FAKE ", 5) != 0) return 0;
  // The data comes with a length and need not end in a zero, which sscanf needs, so it is copied
  // into a string first.
  const std::string text(static_cast<const char*>(data), static_cast<size_t>(length));
  // Both numbers must be there: "FAKE 64 32" makes a 64 x 32 texture, "FAKE 64" gives 0.
  if (std::sscanf(text.c_str(), "FAKE %d %d", &width, &height) != 2) return 0;
  return NewTexture(width, height);
}

Handle LoadTexture(const void* data, int length) { return LoadTextureFromMemory(data, length, 0); }

Handle CreateTexture(int width, int height, uint32_t) { return NewTexture(width, height); }

Handle CreateTargetTexture() { return NewTexture(800, 600); }

Handle CopyTextureRect(Handle texture, int x, int y, int width, int height) {
  // The rectangle is not held against the source's size; only its corner is noted, in from_x and
  // from_y.
  return FakeTextureOf(texture) ? NewTexture(width, height, x, y) : 0;
}

Handle ResizeTexture(Handle texture, int width, int height) {
  FakeTexture* record = FakeTextureOf(texture);
  if (!record || width <= 0 || height <= 0) return 0;
  // Changed in place under the same handle, so sprites already using this texture report the new
  // size.
  record->width = width;
  record->height = height;
  return texture;
}

Handle TextureFromImage(void*) { return 0; }

int TextureWidth(Handle texture) {
  const FakeTexture* record = FakeTextureOf(texture);
  return record ? record->width : 0;
}

int TextureHeight(Handle texture) {
  const FakeTexture* record = FakeTextureOf(texture);
  return record ? record->height : 0;
}

int ScrollTexture(Handle texture, int, int) { return FakeTextureOf(texture) ? 1 : 0; }

Handle CreateSprite(Handle texture) {
  if (!FakeTextureOf(texture)) return 0;
  FakeSprite& record = fake_engine.sprites.emplace_back(FakeSprite{texture});
  const Handle sprite = HandleOf(record);
  fake_engine.sprite_index[sprite] = &record;
  // A new sprite goes to the end of the list, in front of the others.
  fake_engine.sprite_order.push_back(sprite);
  return sprite;
}

Handle LoadSpriteFromMemory(const void* data, int length) { return CreateSprite(LoadTextureFromMemory(data, length, 1)); }

Handle SpriteTexture(Handle sprite) {
  const FakeSprite* record = FakeSpriteOf(sprite);
  return record ? record->texture : 0;
}

// The size is the texture's, without the sprite's scale: at 50 percent a 64-pixel sprite still
// gives 64.
int SpriteWidth(Handle sprite) { return TextureWidth(SpriteTexture(sprite)); }

int SpriteHeight(Handle sprite) { return TextureHeight(SpriteTexture(sprite)); }

int ScaleSprite(Handle sprite, float sx_percent, float sy_percent) {
  FakeSprite* record = FakeSpriteOf(sprite);
  if (!record) return 0;
  record->scale_x_percent = sx_percent;
  record->scale_y_percent = sy_percent;
  return 1;
}

int RotateSprite(Handle sprite, float degrees) {
  FakeSprite* record = FakeSpriteOf(sprite);
  if (!record) return 0;
  record->angle_deg = degrees;
  return 1;
}

int TurnSprite(Handle sprite, float degrees) {
  FakeSprite* record = FakeSpriteOf(sprite);
  if (!record) return 0;
  // Adds to the angle and does not wrap it: RotateSprite to 350, then a turn of 20, leaves 370.
  record->angle_deg += degrees;
  return 1;
}

int SetSpriteBlend(Handle sprite, int src, int dst) {
  FakeSprite* record = FakeSpriteOf(sprite);
  if (!record) return 0;
  // Each factor is checked by itself, and one out of range keeps its old value while the call
  // still returns 1: (0, 2) on a new sprite leaves 5 and 2.
  if (src >= 1 && src <= 13) record->src_blend = src;
  if (dst >= 1 && dst <= 13) record->dst_blend = dst;
  return 1;
}

int SetSpriteAnimation(Handle sprite, int frames, int, int, int) {
  FakeSprite* record = FakeSpriteOf(sprite);
  if (!record) return 0;
  record->last_frame = frames - 1;
  return 1;
}

int SetSpriteAnimDirection(Handle sprite, int direction) {
  FakeSprite* record = FakeSpriteOf(sprite);
  if (!record || (direction != 1 && direction != -1)) return 0;
  record->direction = direction;
  return 1;
}

int SetSpriteFrame(Handle sprite, int frame) {
  FakeSprite* record = FakeSpriteOf(sprite);
  if (!record) return 0;
  // Clamps to 0..last_frame: with 8 frames, 9 becomes 7 and -2 becomes 0. Until SetSpriteAnimation
  // is called last_frame is 0, so the frame stays 0.
  record->frame = frame > record->last_frame ? record->last_frame : frame < 0 ? 0 : frame;
  return 1;
}

int SpriteFrame(Handle sprite) {
  const FakeSprite* record = FakeSpriteOf(sprite);
  return record ? record->frame : 0;
}

int SetDrawOrder(Handle sprite, int where) {
  auto& order = fake_engine.sprite_order;
  const auto at = std::find(order.begin(), order.end(), sprite);
  if ((where != 0 && where != 1) || sprite == 0 || at == order.end()) return 0;
  // Erased before it is put back, so a sprite is listed once: from A, B, C, moving C with 0 gives
  // C, A, B, and moving A with 1 gives B, C, A.
  order.erase(at);
  if (where == 1)
    order.push_back(sprite);
  else
    order.insert(order.begin(), sprite);
  return 1;
}

int DrawSpriteEx(Handle sprite, int x, int y, int alpha, int frame) {
  const FakeSprite* record = FakeSpriteOf(sprite);
  if (!record) return 0;
  // Angle and scale are copied, so turning the sprite later does not alter a draw already queued.
  // The frame is recorded as passed, without clamping.
  fake_engine.draws.push_back(
      FakeDraw{sprite, x, y, alpha, frame, record->angle_deg, record->scale_x_percent, record->scale_y_percent});
  return 1;
}

// Passes frame 0, not the frame set by SetSpriteFrame.
int DrawSprite(Handle sprite, int x, int y, int alpha) { return DrawSpriteEx(sprite, x, y, alpha, 0); }

uint32_t RGBA(int c1, int c2, int c3, int c4) {
  // Each part keeps its low 8 bits, the first one on top: (1, 2, 3, 4) gives 0x01020304, and 256
  // counts as 0.
  return (static_cast<uint32_t>(c1) & 0xFF) << 24 | (static_cast<uint32_t>(c2) & 0xFF) << 16 |
         (static_cast<uint32_t>(c3) & 0xFF) << 8 | (static_cast<uint32_t>(c4) & 0xFF);
}

Handle CreateBackgroundImage(Handle texture) {
  const FakeTexture* record = FakeTextureOf(texture);
  if (!record) return 0;
  FakeBackground& b = fake_engine.backgrounds.emplace_back();
  b.texture = texture;
  // The rectangle starts as the whole texture at 0, 0, hidden until ShowBackgroundImage.
  b.right = record->width;
  b.bottom = record->height;
  return HandleOf(b);
}

int ShowBackgroundImage(Handle background, int x, int y, int visible) {
  FakeBackground* b = FakeBackgroundOf(background);
  if (!b) return 0;
  b->x = x;
  b->y = y;
  b->visible = visible;
  return 1;
}

int SetBackgroundImageRect(Handle background, int left, int top, int right, int bottom) {
  FakeBackground* b = FakeBackgroundOf(background);
  if (!b) return 0;
  b->x = left;
  b->y = top;
  b->right = right;
  b->bottom = bottom;
  return 1;
}

int ScrollBackgroundImage(Handle background, float dy, float dx) {
  FakeBackground* b = FakeBackgroundOf(background);
  if (b) {
    // The fraction is dropped on each call, so two scrolls by 0.5 add nothing and 1.9 adds 1. Note
    // that dy comes before dx in the parameters.
    b->scrolled_x += static_cast<int>(dx);
    b->scrolled_y += static_cast<int>(dy);
  }
  return 0;
}

int DrawText(int x, int y, const char* text) {
  // Null and empty texts are not recorded.
  if (text && text[0]) fake_engine.texts.push_back(FakeText{x, y, text});
  return 0;
}

int FlushText() {
  // Only counts; the queued texts stay until RenderWorld clears them.
  ++fake_engine.flushes;
  return 0;
}
