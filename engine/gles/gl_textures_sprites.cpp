// Textures and sprites on the second engine: pictures from the shared decoder
// (opaque black keyed out, as the Windows loader is asked to), textures of
// one colour or cut from others, and sprites drawn as the Direct3D helper
// library's sprite object draws them: quads in screen pixels, alpha blended
// with the sprite's factors, alpha tested against 0, clamped and filtered
// linearly, every state put back after the pass.
#include "engine/textures_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/entity_rules.h"
#include "engine/gles/gl_engine.h"
#include "engine/gles/gl_pictures.h"
#include "engine/meshes.h"
#include "engine/sprite_pass.h"
#include "engine/sprite_quads.h"

namespace {

SpriteRecord* FindSprite(Handle handle) { return gl_engine.sprites.Find(handle); }

// Undoes the Append made before decoding, so a failed load leaves no empty record behind. The
// reference is dead after this call. The returned 0 is the null handle that the loader passes on.
Handle FailTexture(GlTextureRecord& record, bool record_error) {
  gl_engine.textures.Remove(&record);
  if (record_error) RecordGlError(kErrorTexture, "TEXTURE: creating the texture failed");
  return 0;
}

constexpr uint32_t kColourKeyOpaqueBlack = 0xFF000000;

void KeyOutOpaqueBlack(std::vector<uint32_t>& pixels) {
  for (uint32_t& p : pixels)
    if (p == kColourKeyOpaqueBlack) p = 0;
}

Handle LoadImageTexture(const void* data, int length, int levels) {
  if (!gl_device.ready) return 0;
  // Level counts outside 0 to 10 fall back to 0, which asks for the whole chain.
  if (levels < 0 || levels > 10) levels = 0;
  GlTextureRecord& record = gl_engine.textures.Append();
  record.material.power = 4.0f;
  DecodedPicture picture;
  // Data that cannot be decoded fails without recording an error; a texture that cannot be created
  // does record one.
  if (!data || length <= 0 || !DecodePicture(data, static_cast<size_t>(length), &picture))
    return FailTexture(record, false);
  record.texture = CreateGlPictureTexture(picture, levels);
  if (!record.texture) return FailTexture(record, true);
  return HandleOf(record);
}

// Moves `amount` (wrapped) items from the start of a row or column to its end.
template <typename Get>
void RotateLeft(int size, int amount, Get get) {
  // Brings the amount into 0 to size - 1, negatives included. With size 4 and amount -1 it becomes
  // 3, so a b c d turns into d a b c.
  amount %= size;
  if (amount < 0) amount += size;
  if (amount == 0) return;
  // The line is copied out first, because writing in place would overwrite items still to be read.
  std::vector<uint32_t> line(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) line[i] = get(i);
  for (int i = 0; i < size; ++i) get(i) = line[(i + amount) % size];
}

// ---- the sprite pass

struct SpriteBatch {
  // Quads waiting to be drawn. They share one texture and one pair of blend factors, so a change
  // of factors has to flush them first.
  std::vector<SpriteVertex> vertices;
  std::vector<uint16_t> indices;
  GlTexture* texture = nullptr;
  // The device state as BeginSprite found it, held until EndSprite.
  uint32_t saved_render[256];
  uint32_t saved_sampler[14];
  uint32_t saved_stage[33];
  GlTexture* saved_texture = nullptr;
  Matrix4 saved_world, saved_view, saved_projection;
};

// Draws the waiting quads and empties both lists, so the next quad starts again at index 0. The
// texture stays set for the rest of the sprite. An empty batch costs no draw call.
void FlushBatch(SpriteBatch& batch) {
  if (batch.indices.empty()) return;
  VertexLayout layout;
  layout.stride = sizeof(SpriteVertex);
  layout.position = 0;
  // The colour follows three position floats at byte 12, and the texture coordinates follow the
  // 4-byte colour at 16.
  layout.colour = 12;
  layout.texcoord = 16;
  gl_device.textures[0] = batch.texture;
  DrawGlTriangles(batch.vertices.data(), static_cast<int>(batch.vertices.size()), layout, batch.indices.data(),
                  static_cast<int>(batch.indices.size()));
  batch.vertices.clear();
  batch.indices.clear();
}

// Saves the state before changing it, then picks the texture for the quads to come. It has to run
// before DrawSpriteRequest, which reads batch.texture, and be paired with EndSprite.
void BeginSprite(void* context, SpriteRecord& sprite) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  GlDevice& d = gl_device;
  std::memcpy(batch.saved_render, d.render, sizeof batch.saved_render);
  std::memcpy(batch.saved_sampler, d.sampler[0], sizeof batch.saved_sampler);
  std::memcpy(batch.saved_stage, d.stage[0], sizeof batch.saved_stage);
  batch.saved_texture = d.textures[0];
  batch.saved_world = d.world, batch.saved_view = d.view, batch.saved_projection = d.projection;
  uint32_t* r = d.render;
  r[d3d::kAlphaBlendEnable] = 1;
  r[d3d::kAlphaFunc] = 5;
  r[d3d::kAlphaRef] = 0;
  r[d3d::kAlphaTestEnable] = 1;
  r[d3d::kBlendOp] = 1;
  r[d3d::kColorWriteEnable] = 0xF;
  r[d3d::kCullMode] = 1;
  // Starting factors for ordinary alpha blending; BlendSprite replaces them with the sprite's own.
  r[d3d::kSrcBlend] = 5;
  r[d3d::kDestBlend] = 6;
  r[d3d::kDiffuseMaterialSource] = 1;
  r[d3d::kFogEnable] = 0;
  r[d3d::kLighting] = 0;
  r[d3d::kSeparateAlphaBlendEnable] = 0;
  r[d3d::kSpecularEnable] = 0;
  r[d3d::kZEnable] = 0;
  uint32_t* s = d.sampler[0];
  s[d3d::kAddressU] = s[d3d::kAddressV] = 3;
  s[d3d::kMagFilter] = s[d3d::kMinFilter] = 2;
  s[d3d::kMipFilter] = 2;
  uint32_t* t = d.stage[0];
  t[d3d::kColorOp] = 4, t[d3d::kColorArg1] = 2, t[d3d::kColorArg2] = 0;
  t[d3d::kAlphaOp] = 4, t[d3d::kAlphaArg1] = 2, t[d3d::kAlphaArg2] = 0;
  d.stage[1][d3d::kColorOp] = 1;
  d.world = IdentityMatrix();
  d.view = IdentityMatrix();
  const GlViewport& v = d.viewport;
  // Built from the current viewport, so the render target and viewport must be set before the pass
  // begins.
  d.projection = SpriteProjection(v.x, v.y, v.width, v.height, v.min_z, v.max_z);
  const GlTextureRecord* texture = FindGlTexture(sprite.texture);
  // Stays null when the handle finds no record or the record has no texture, and DrawSpriteRequest
  // then skips its quads.
  batch.texture = texture ? texture->texture : nullptr;
}

void BlendSprite(void* context, SpriteRecord&, int src_blend, int dst_blend) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  // The waiting quads were added under the old factors and must be drawn before these change.
  FlushBatch(batch);
  gl_device.render[d3d::kSrcBlend] = static_cast<uint32_t>(src_blend);
  gl_device.render[d3d::kDestBlend] = static_cast<uint32_t>(dst_blend);
}

// Adds one quad to the batch. Nothing reaches the device here unless the batch is full.
void DrawSpriteRequest(void* context, SpriteRecord& sprite, const SpriteDrawRequest& request, const PixelRect* source) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  GlTexture* texture = batch.texture;
  if (!texture) return;
  // A request gives the corner position, while draw_pos is where the scaled center falls: x = 100
  // with center 32 and scale 2 gives 164.
  sprite.draw_pos = Vec3{request.x + sprite.center.x * request.scale_x, request.y + sprite.center.y * request.scale_y,
                         0.0f};
  const Vec2 scaling{request.scale_x, request.scale_y};
  const Vec2 translation{sprite.draw_pos.x, sprite.draw_pos.y};
  Matrix4 transform = Transformation2D(nullptr, request.angle, &scaling, nullptr, request.angle, &translation);
  // Depth moves the quad along z, but depth testing is off in this pass, so the depth buffer does
  // not settle which sprite covers another.
  transform.m[3][2] = request.depth;
  SpriteVertex corners[4];
  // White with the request's alpha in the top byte, so an alpha of 128 gives 0x80FFFFFF and leaves
  // the picture's colours unchanged.
  SpriteCorners(transform, texture->width, texture->height, source, sprite.center, Vec3{0.0f, 0.0f, 0.0f},
                RGBA(request.alpha, 255, 255, 255), corners);
  // Indices are 16 bits wide. At 65532 vertices another four would pass the limit, so the batch is
  // drawn and the new quad starts at 0.
  if (batch.vertices.size() + 4 > 65535) FlushBatch(batch);
  const auto first = static_cast<uint16_t>(batch.vertices.size());
  batch.vertices.insert(batch.vertices.end(), corners, corners + 4);
  // Two triangles sharing the diagonal from corner 0 to corner 2; a second quad gets 4, 5, 6, 4,
  // 6, 7.
  for (int i : {0, 1, 2, 0, 2, 3}) batch.indices.push_back(static_cast<uint16_t>(first + i));
}

void EndSprite(void* context, SpriteRecord&) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  // Has to come before the restore, or the last quads would be drawn with the caller's states and
  // matrices.
  FlushBatch(batch);
  GlDevice& d = gl_device;
  std::memcpy(d.render, batch.saved_render, sizeof batch.saved_render);
  std::memcpy(d.sampler[0], batch.saved_sampler, sizeof batch.saved_sampler);
  std::memcpy(d.stage[0], batch.saved_stage, sizeof batch.saved_stage);
  d.textures[0] = batch.saved_texture;
  d.world = batch.saved_world, d.view = batch.saved_view, d.projection = batch.saved_projection;
}

}  // namespace

GlTextureRecord* FindGlTexture(Handle handle) { return gl_engine.textures.Find(handle); }

// The record takes the texture over: ResizeTexture and CreateSprite later delete it through the
// record, so the caller must not delete it as well.
Handle AppendGlTexture(GlTexture* texture, float power) {
  GlTextureRecord& record = gl_engine.textures.Append();
  record.material.power = power;
  record.texture = texture;
  return HandleOf(record);
}

// ---- textures

Handle LoadTextureFromMemory(const void* data, int length, int) { return LoadImageTexture(data, length, 0); }

Handle LoadTexture(const void* data, int length) { return LoadImageTexture(data, length, 0); }

Handle CreateTexture(int width, int height, uint32_t colour) {
  // The area is worked out in 64 bits, as 60000 x 60000 would overflow an int. The limit is
  // 67108864 pixels, so 8192 x 8192 just passes.
  if (!gl_device.ready || width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1 << 26)) return 0;
  const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  GlTexture* texture = CreateGlTexture(width, height, kFormatA8R8G8B8, 1, pixels.data());
  return texture ? AppendGlTexture(texture, 0.0f) : 0;
}

Handle CreateTargetTexture() {
  if (!gl_device.ready) return 0;
  // At back buffer size GrabBackBuffer can copy without stretching, and the format is the one
  // RenderEffectToTexture needs to reuse a texture.
  GlTexture* texture = CreateGlTexture(gl_device.back_buffer.width, gl_device.back_buffer.height, kFormatX8R8G8B8, 1, nullptr);
  if (!texture) {
    RecordGlError(kErrorTexture, "TEXTURE: creating the texture failed");
    return 0;
  }
  const Handle handle = AppendGlTexture(texture, 0.0f);
  FindGlTexture(handle)->render_target = 1;
  return handle;
}

// Leaves the source as it is and returns a new handle, unlike ResizeTexture, which changes the
// texture behind the existing one.
Handle CopyTextureRect(Handle texture, int x, int y, int width, int height) {
  GlTextureRecord* from = FindGlTexture(texture);
  if (!from || !from->texture || width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1 << 26)) return 0;
  GlTexture* copy = CreateGlTexture(width, height, kFormatA8R8G8B8, 1, nullptr);
  if (!copy) return 0;
  CopyGlPicture(*from->texture, GlRect{x, y, x + width, y + height}, *copy, GlRect{0, 0, width, height}, true);
  return AppendGlTexture(copy, 0.0f);
}

Handle ResizeTexture(Handle texture, int width, int height) {
  GlTextureRecord* record = FindGlTexture(texture);
  if (!record || !record->texture || width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1 << 26))
    return 0;
  GlTexture* resized = CreateGlTexture(width, height, kFormatA8R8G8B8, 1, nullptr);
  if (!resized) return 0;
  CopyGlPicture(*record->texture, GlRect{0, 0, record->texture->width, record->texture->height}, *resized,
                GlRect{0, 0, width, height}, true);
  // The old texture is deleted after the copy has read it. The record stays, so handles held by
  // sprites remain valid and lead to the new size.
  DeleteGlTexture(record->texture);
  record->texture = resized;
  return texture;
}

// A host picture: an overlay image decoded by the engine (layered_window.h).
Handle TextureFromImage(void* image) {
  if (!gl_device.ready || !image) return 0;
  const auto* picture = static_cast<const DecodedPicture*>(image);
  if (picture->width <= 0 || picture->height <= 0) return 0;
  // Works on a copy, leaving the host's picture untouched. Alpha is forced to full, so black stays
  // visible here, where LoadTexture would key it out.
  std::vector<uint32_t> opaque(picture->argb);
  for (uint32_t& p : opaque) p |= 0xFF000000u;
  GlTexture* texture = CreateGlTexture(picture->width, picture->height, kFormatA8R8G8B8, 0, opaque.data());
  return texture ? AppendGlTexture(texture, 0.0f) : 0;
}

int TextureWidth(Handle texture) {
  const GlTextureRecord* record = FindGlTexture(texture);
  return record && record->texture ? record->texture->width : 0;
}

int TextureHeight(Handle texture) {
  const GlTextureRecord* record = FindGlTexture(texture);
  return record && record->texture ? record->texture->height : 0;
}

// Scrolls with wrap-around: rows = 1 moves row 1 to the top and the old top row to the bottom, and
// negative amounts go the other way. It returns 0 just for an unknown handle.
int ScrollTexture(Handle texture, int rows, int columns) {
  GlTextureRecord* record = FindGlTexture(texture);
  if (!record) return 0;
  // A record can be without a texture, for instance after RenderEffectToTexture failed to make
  // one. There is nothing to scroll then.
  if (!record->texture) return 1;
  GlTexture& t = *record->texture;
  std::vector<uint32_t> pixels = ReadGlTexture(t);
  const int w = t.width, h = t.height;
  if (rows != 0)
    for (int x = 0; x < w; ++x) RotateLeft(h, rows, [&](int i) -> uint32_t& { return pixels[static_cast<size_t>(i) * w + x]; });
  if (columns != 0)
    for (int y = 0; y < h; ++y) RotateLeft(w, columns, [&](int i) -> uint32_t& { return pixels[static_cast<size_t>(y) * w + i]; });
  // Both scrolls work on the copy read back, so one upload covers rows and columns together.
  UploadGlTexture(t, pixels.data());
  return 1;
}

// ---- sprites

Handle CreateSprite(Handle texture) {
  GlTextureRecord* record = FindGlTexture(texture);
  if (!gl_device.ready || !record || !record->texture) return 0;
  // A single-level texture of the exact picture, opaque black keyed out.
  std::vector<uint32_t> pixels = ReadGlTexture(*record->texture);
  KeyOutOpaqueBlack(pixels);
  // Made before the old texture is deleted, so a failure leaves the caller's texture and handle
  // usable.
  GlTexture* exact = CreateGlTexture(record->texture->width, record->texture->height, kFormatA8R8G8B8, 1, pixels.data());
  if (!exact) {
    RecordGlError(kErrorTexture, "TEXTURE: re-creating the sprite's texture failed");
    return 0;
  }
  DeleteGlTexture(record->texture);
  // The texture is replaced behind the same handle, so other users of that handle see the keyed
  // single-level version too.
  record->texture = exact;
  record->render_target = 0;

  SpriteRecord& sprite = gl_engine.sprites.Append();
  sprite.kind = 7;
  sprite.texture = texture;
  sprite.tex_width = exact->width;
  sprite.tex_height = exact->height;
  sprite.draw_pos = Vec3{1.0f, 1.0f, 0.0f};
  // Halved as integers, so a width of 33 puts the center at 16.
  sprite.center = Vec3{static_cast<float>(sprite.tex_width / 2), static_cast<float>(sprite.tex_height / 2), 0.0f};
  sprite.anim_dir = 1;
  sprite.scale = Vec3{1.0f, 1.0f, 0.0f};
  sprite.src_blend = kBlendSrcAlpha;
  sprite.dst_blend = kBlendInvSrcAlpha;
  return HandleOf(sprite);
}

Handle LoadSpriteFromMemory(const void* data, int length) {
  // One level is enough, because CreateSprite rebuilds the texture with a single level.
  const Handle texture = LoadImageTexture(data, length, 1);
  return texture ? CreateSprite(texture) : 0;
}

Handle SpriteTexture(Handle sprite) {
  SpriteRecord* record = FindSprite(sprite);
  return record ? record->texture : 0;
}

int SpriteWidth(Handle sprite) {
  SpriteRecord* record = FindSprite(sprite);
  // Reads the texture's present size, not the tex_width stored by CreateSprite, so a ResizeTexture
  // shows up here.
  return record ? TextureWidth(record->texture) : 0;
}

int SpriteHeight(Handle sprite) {
  SpriteRecord* record = FindSprite(sprite);
  return record ? TextureHeight(record->texture) : 0;
}

int ScaleSprite(Handle sprite, float sx_percent, float sy_percent) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  // Percent to factor: 150 becomes 1.5. It replaces the old scale instead of multiplying it, and
  // draws already queued keep theirs.
  record->scale.x = sx_percent / 100.0f;
  record->scale.y = sy_percent / 100.0f;
  return 1;
}

// Sets the angle outright, where TurnSprite adds to it.
int RotateSprite(Handle sprite, float degrees) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  record->angle = degrees * kDegreesToRadians;
  return 1;
}

int TurnSprite(Handle sprite, float degrees) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  // With time scaling on, degrees means the turn per frame at 60 frames a second: 3 degrees over a
  // frame of 1/30 second becomes 3 * 60 / 30 = 6.
  if (gl_engine.timing.time_scaling) degrees = degrees * 60.0f * gl_engine.timing.frame_seconds;
  record->angle = AddTurnRadians(record->angle, degrees * kDegreesToRadians);
  return 1;
}

int SetSpriteBlend(Handle sprite, int src, int dst) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  // The factors are checked separately, so a value outside 1 to 13 leaves that factor alone while
  // the other can still change. The result is 1 either way.
  if (src >= 1 && src <= 13) record->src_blend = src;
  if (dst >= 1 && dst <= 13) record->dst_blend = dst;
  return 1;
}

int SetSpriteAnimation(Handle sprite, int frames, int speed, int frame_w, int frame_h) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  record->animated = 1;
  record->last_frame = LastFrameOf(frames);
  record->anim_speed = static_cast<float>(speed);
  record->frame_w = frame_w;
  record->frame_h = frame_h;
  // The center moves from the middle of the sheet to the middle of one frame, so rotation and
  // scaling work around the visible frame.
  record->center = Vec3{static_cast<float>(frame_w / 2), static_cast<float>(frame_h / 2), 0.0f};
  // A sheet 256 wide with frames of 64 holds 4 per row. The test keeps a zero width from dividing.
  record->frames_per_row = frame_w > 0 ? SpriteWidth(sprite) / frame_w : 0;
  return 1;
}

int SetSpriteAnimDirection(Handle sprite, int direction) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record || (direction != 1 && direction != -1)) return 0;
  record->anim_dir = direction;
  return 1;
}

int SetSpriteFrame(Handle sprite, int frame) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  record->frame = frame;
  // Clamps to 0 through last_frame: with last_frame 7, a frame of 9 becomes 7 and -1 becomes 0.
  // SetSpriteAnimation sets that limit, so it should be called first.
  if (frame > record->last_frame)
    record->frame = record->last_frame;
  else if (frame < 0)
    record->frame = 0;
  return 1;
}

int SpriteFrame(Handle sprite) {
  SpriteRecord* record = FindSprite(sprite);
  return record ? record->frame : 0;
}

int SetDrawOrder(Handle mesh_or_sprite, int where) {
  if (where != 0 && where != 1) return 0;
  // The handle is tried as a mesh first, and the sprite list is searched when that fails.
  if (SetMeshDrawOrder(mesh_or_sprite, where)) return 1;
  SpriteRecord* record = FindSprite(mesh_or_sprite);
  if (!record) return 0;
  if (where == 1) gl_engine.sprites.MoveToEnd(record);
  else gl_engine.sprites.MoveToStart(record);
  return 1;
}

namespace {

// Copies the sprite's angle, scale, depth and blend factors into the request. The same sprite can
// thus be queued several times in a frame with different settings, and later changes do not alter
// these waiting draws.
void QueueSpriteDraw(const SpriteRecord& record, Handle sprite, int x, int y, int alpha, int frame) {
  SpriteDrawRequest& request = gl_engine.sprite_queue.emplace_back();
  request.sprite = sprite;
  request.x = static_cast<float>(x);
  request.y = static_cast<float>(y);
  request.angle = record.angle;
  request.scale_x = record.scale.x;
  request.scale_y = record.scale.y;
  request.depth = record.depth;
  // Keeps the low byte, so values wrap instead of clamping: 256 becomes 0 and -1 becomes 255.
  request.alpha = alpha & 0xFF;
  request.src_blend = record.src_blend;
  request.dst_blend = record.dst_blend;
  request.frame = frame;
}

}  // namespace

int DrawSpriteEx(Handle sprite, int x, int y, int alpha, int frame) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  QueueSpriteDraw(*record, sprite, x, y, alpha, frame);
  return 1;
}

int DrawSpriteTransformed(Handle sprite, float degrees, float sx_percent, float sy_percent, int x, int y, int alpha,
                          int frame) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  // Written to the sprite itself, so the angle and scale also apply to later DrawSprite and
  // DrawSpriteEx calls.
  record->angle = degrees * kDegreesToRadians;
  record->scale.x = sx_percent / 100.0f;
  record->scale.y = sy_percent / 100.0f;
  QueueSpriteDraw(*record, sprite, x, y, alpha, frame);
  return 1;
}

int DrawSprite(Handle sprite, int x, int y, int alpha) { return DrawSpriteEx(sprite, x, y, alpha, 0); }

// The first argument lands in the top byte, which is alpha in the 0xAARRGGBB pixels used here;
// red, green and blue follow. Each argument is cut to its low byte.
uint32_t RGBA(int c1, int c2, int c3, int c4) {
  return (static_cast<uint32_t>(c1) & 0xFF) << 24 | (static_cast<uint32_t>(c2) & 0xFF) << 16 |
         (static_cast<uint32_t>(c3) & 0xFF) << 8 | (static_cast<uint32_t>(c4) & 0xFF);
}

void DrawQueuedSprites() {
  // Lives on the stack for one pass and reaches the callbacks as their context pointer, so it must
  // outlast RunSpritePass.
  SpriteBatch batch;
  const SpritePassOutput output{&batch, BeginSprite, BlendSprite, DrawSpriteRequest, EndSprite};
  RunSpritePass(gl_engine.sprites, gl_engine.sprite_queue, gl_engine.timing.frame_seconds, output);
}
