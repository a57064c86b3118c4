#include "engine/textures_sprites.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "engine/entity_rules.h"
#include "engine/meshes.h"
#include "engine/picture_texture.h"
#include "engine/sprite_batch.h"
#include "engine/surface_copy.h"
#include "engine/sprite_pass.h"

namespace {

TextureRecord* FindTexture(Handle handle) { return engine.textures.Find(handle); }
SpriteRecord* FindSprite(Handle handle) { return engine.sprites.Find(handle); }

TextureRecord& AppendTexture(float power) {
  TextureRecord& record = engine.textures.Append();
  record.material.power = power;
  return record;
}

Handle FailTexture(TextureRecord& record, bool record_error) {
  engine.textures.Remove(&record);
  if (record_error) RecordEngineError(kErrorTexture, "TEXTURE: creating the texture failed");
  return 0;
}

// A texture from an image file in memory, with `mip_levels` levels (0: the
// full chain); opaque black becomes transparent. The picture is decoded
// once, at its own size. Data that is no picture leaves the last error
// alone; any other failure sets it.
Handle LoadImageTexture(const void* data, int length, int mip_levels) {
  if (!engine.device) return 0;
  if (mip_levels < 0 || mip_levels > 10) mip_levels = 0;
  TextureRecord& record = AppendTexture(4.0f);
  DecodedPicture picture;
  if (!data || length <= 0 || !DecodePicture(data, static_cast<size_t>(length), &picture))
    return FailTexture(record, false);
  record.texture = CreatePictureTexture(picture, mip_levels);
  if (!record.texture) return FailTexture(record, true);
  ReadLevelDesc(record);
  return HandleOf(record);
}

IDirect3DTexture9* CreateManagedTexture(int width, int height) {
  IDirect3DTexture9* texture = nullptr;
  if (width <= 0 || height <= 0 ||
      !DEVICE_CALL("CreateTexture", engine.device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                                                 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                                                 nullptr)))
    return nullptr;
  return texture;
}

// Copies level 0 of `from` into level 0 of `to` (whole surfaces, or the
// source rectangle), stretched as the platform's loader stretched it; with
// `key_black` opaque black becomes transparent.
bool CopyLevel0(IDirect3DTexture9* from, IDirect3DTexture9* to, const RECT* source, bool key_black = false) {
  IDirect3DSurface9* src = nullptr;
  IDirect3DSurface9* dst = nullptr;
  bool copied = false;
  if (DEVICE_CALL("GetSurfaceLevel", from->GetSurfaceLevel(0, &src)) &&
      DEVICE_CALL("GetSurfaceLevel", to->GetSurfaceLevel(0, &dst)))
    copied = CopySurfaceTexels(src, source, dst, key_black);
  if (src) src->Release();
  if (dst) dst->Release();
  return copied;
}

// The texture a sprite draws, made from level 0 of `texture`: one level of
// level 0's exact size, A8R8G8B8, managed, its texels level 0's with
// opaque black keyed out. Null when it cannot be made.
IDirect3DTexture9* SpriteTextureOf(IDirect3DTexture9* texture) {
  D3DSURFACE_DESC desc;
  if (!DEVICE_CALL("GetLevelDesc", texture->GetLevelDesc(0, &desc))) return nullptr;
  IDirect3DTexture9* exact = nullptr;
  if (!DEVICE_CALL("CreateTexture", engine.device->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8,
                                                                 D3DPOOL_MANAGED, &exact, nullptr)))
    return nullptr;
  if (!CopyLevel0(texture, exact, nullptr, true)) {
    exact->Release();
    return nullptr;
  }
  return exact;
}

// Moves `amount` (wrapped into 0..size-1) items of `item` bytes from the
// start of `data` to its end: the picture moves towards the start.
void RotateLeft(uint8_t* data, int size, int item, int amount, std::vector<uint8_t>& saved) {
  amount %= size;
  if (amount < 0) amount += size;
  if (amount == 0) return;
  const size_t head = static_cast<size_t>(amount) * item;
  const size_t rest = static_cast<size_t>(size - amount) * item;
  saved.assign(data, data + head);
  std::memmove(data, data + head, rest);
  std::memcpy(data + rest, saved.data(), head);
}

// ---- drawing one sprite's requests

// The pass's context: whether the batch began, whether draws wait in it,
// and the current sprite's texture. One batch serves the whole pass: the
// sprite states are the same for every sprite but for the blend factors,
// which each sprite gives before its first draw, and the batch's end gives
// the device back the state it had before the pass, as ending the batch
// after each sprite would.
struct SpriteBatch {
  bool begun = false;
  bool pending = false;
  IDirect3DTexture9* texture = nullptr;
};

void BeginSprite(void* context, SpriteRecord& sprite) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  if (!batch.begun) batch.begun = BeginSpriteBatch();
  batch.pending = false;
  const TextureRecord* texture = FindTexture(sprite.texture);
  batch.texture = texture ? texture->texture : nullptr;
}

// New blend factors: the draws made with the old ones go first.
void BlendSprite(void* context, SpriteRecord&, int src_blend, int dst_blend) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  if (!batch.begun) return;
  if (batch.pending) FlushSpriteBatch();
  batch.pending = false;
  BeginDeviceTime();
  engine.device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(src_blend));
  engine.device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(dst_blend));
  EndDeviceTime(0);
}

void DrawSpriteRequest(void* context, SpriteRecord& sprite, const SpriteDrawRequest& request, const PixelRect* source) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  if (!batch.begun || !batch.texture) return;

  sprite.draw_pos = Vec3{request.x + sprite.center.x * request.scale_x, request.y + sprite.center.y * request.scale_y,
                         0.0f};
  const Vec2 scaling{request.scale_x, request.scale_y};
  const Vec2 translation{sprite.draw_pos.x, sprite.draw_pos.y};
  Matrix4 transform = Transformation2D(nullptr, request.angle, &scaling, nullptr, request.angle, &translation);
  transform.m[3][2] = request.depth;
  SetSpriteBatchTransform(transform);
  AddToSpriteBatch(batch.texture, source, sprite.center, Vec3{0.0f, 0.0f, 0.0f},
                   RGBA(request.alpha, 255, 255, 255));
  batch.pending = true;
  // The old way, kept for the test that compares the pictures of both.
  if (engine.sprite_flush_each_draw) {
    FlushSpriteBatch();
    batch.pending = false;
  }
}

// A sprite's end draws what waits in the batch; the pass's end ends it.
void EndSprite(void* context, SpriteRecord&) {
  SpriteBatch& batch = *static_cast<SpriteBatch*>(context);
  if (batch.pending) FlushSpriteBatch();
  batch.pending = false;
}

// ---- device reset

// A render target lives in the default pool: released before a reset and
// made again after it at its size and format. A texture that stopped being
// a render target (a sprite's, which is re-created managed) is left alone.
void ReleaseRenderTarget(void* object) {
  TextureRecord& texture = *static_cast<TextureRecord*>(object);
  if (texture.render_target != 1) return;
  if (texture.spare) texture.spare->Release();
  texture.spare = nullptr;
  if (!texture.texture) return;
  texture.texture->Release();
  texture.texture = nullptr;
}

void RecreateRenderTarget(void* object) {
  TextureRecord& texture = *static_cast<TextureRecord*>(object);
  if (texture.render_target != 1 || texture.texture) return;
  if (!DEVICE_CALL("CreateTexture", engine.device->CreateTexture(
                                        static_cast<UINT>(texture.width), static_cast<UINT>(texture.height), 1,
                                        D3DUSAGE_RENDERTARGET, static_cast<D3DFORMAT>(texture.format),
                                        D3DPOOL_DEFAULT, &texture.texture, nullptr)))
    texture.texture = nullptr;
}

}  // namespace

// ---- textures

Handle LoadTextureFromMemory(const void* data, int length, int) { return LoadImageTexture(data, length, 0); }

Handle LoadTexture(const void* data, int length) { return LoadImageTexture(data, length, 0); }

Handle CreateTexture(int width, int height, uint32_t colour) {
  if (!engine.device) return 0;
  TextureRecord& record = AppendTexture(0.0f);
  record.texture = CreateManagedTexture(width, height);
  if (!record.texture) return FailTexture(record, false);
  D3DLOCKED_RECT locked;
  if (DEVICE_CALL("LockRect", record.texture->LockRect(0, &locked, nullptr, 0))) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < width; ++x) row[x] = colour;
    }
    record.texture->UnlockRect(0);
  }
  ReadLevelDesc(record);
  return HandleOf(record);
}

Handle CreateTargetTexture() {
  if (!engine.device) return 0;
  TextureRecord& record = AppendTexture(0.0f);
  IDirect3DSurface9* back_buffer = nullptr;
  D3DSURFACE_DESC desc;
  const bool described =
      DEVICE_CALL("GetBackBuffer", engine.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer)) &&
      DEVICE_CALL("GetDesc", back_buffer->GetDesc(&desc));
  if (back_buffer) back_buffer->Release();
  if (!described ||
      !DEVICE_CALL("CreateTexture", engine.device->CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET,
                                                                 desc.Format, D3DPOOL_DEFAULT, &record.texture,
                                                                 nullptr))) {
    record.texture = nullptr;
    return FailTexture(record, true);
  }
  record.render_target = 1;
  ReadLevelDesc(record);
  RegisterRenderTarget(record);
  return HandleOf(record);
}

Handle CopyTextureRect(Handle texture, int x, int y, int width, int height) {
  TextureRecord* from = FindTexture(texture);
  if (!from || !from->texture) return 0;
  TextureRecord& record = AppendTexture(0.0f);
  record.texture = CreateManagedTexture(width, height);
  if (!record.texture) return FailTexture(record, false);
  const RECT source{x, y, x + width, y + height};
  CopyLevel0(from->texture, record.texture, &source);
  ReadLevelDesc(record);
  return HandleOf(record);
}

Handle ResizeTexture(Handle texture, int width, int height) {
  TextureRecord* record = FindTexture(texture);
  if (!record || !record->texture) return 0;
  IDirect3DTexture9* resized = CreateManagedTexture(width, height);
  if (!resized) return 0;
  if (!CopyLevel0(record->texture, resized, nullptr)) {
    resized->Release();
    return 0;
  }
  record->texture->Release();
  record->texture = resized;
  ReadLevelDesc(*record);
  return texture;
}

// A GDI bitmap's pixels as X8R8G8B8 (GDI leaves the fourth byte to
// chance), with the whole mip chain halved by a box filter.
Handle TextureFromImage(void* image) {
  if (!engine.device || !image) return 0;
  HBITMAP bitmap = static_cast<HBITMAP>(image);
  BITMAP info;
  if (GetObjectA(bitmap, sizeof info, &info) != sizeof info || info.bmWidth <= 0 || info.bmHeight <= 0 ||
      int64_t{info.bmWidth} * info.bmHeight > kLargestPicturePixels)
    return 0;

  DecodedPicture picture;
  picture.width = info.bmWidth;
  picture.height = info.bmHeight;
  picture.argb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = picture.width;
  header.bmiHeader.biHeight = -picture.height;  // the top row first
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(picture.height), picture.argb.data(), &header,
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != picture.height) return 0;
  for (uint32_t& texel : picture.argb) texel |= 0xFF000000u;

  TextureRecord& record = AppendTexture(0.0f);
  PictureTextureForm form;
  form.format = D3DFMT_X8R8G8B8;
  form.key_black = false;
  form.box_filtered_mips = true;
  record.texture = CreatePictureTexture(picture, 0, form);
  if (!record.texture) return FailTexture(record, true);
  ReadLevelDesc(record);
  return HandleOf(record);
}

int TextureWidth(Handle texture) {
  TextureRecord* record = FindTexture(texture);
  D3DSURFACE_DESC desc;
  if (!record || !record->texture || !DEVICE_CALL("GetLevelDesc", record->texture->GetLevelDesc(0, &desc))) return 0;
  return static_cast<int>(desc.Width);
}

int TextureHeight(Handle texture) {
  TextureRecord* record = FindTexture(texture);
  D3DSURFACE_DESC desc;
  if (!record || !record->texture || !DEVICE_CALL("GetLevelDesc", record->texture->GetLevelDesc(0, &desc))) return 0;
  return static_cast<int>(desc.Height);
}

namespace {

// Turns level 0's texels by `rows` and `columns` (either wraps round the
// picture however large).
int MoveTexels(TextureRecord& record, Handle texture, int64_t rows, int64_t columns) {
  const int height = TextureHeight(texture);
  D3DLOCKED_RECT locked;
  if (height <= 0) return 1;  // nothing to move
  if (!DEVICE_CALL("LockRect", record.texture->LockRect(0, &locked, nullptr, 0))) return 0;
  auto* bits = static_cast<uint8_t*>(locked.pBits);
  const int pitch = locked.Pitch;
  std::vector<uint8_t> saved;
  if (rows % height != 0) RotateLeft(bits, height, pitch, static_cast<int>(rows % height), saved);
  // Columns turn within the picture's width: the padding at the end of a
  // row never comes into view.
  const int width = std::min(TextureWidth(texture), pitch / 4);
  if (width > 0 && columns % width != 0) {
    for (int y = 0; y < height; ++y) RotateLeft(bits + y * pitch, width, 4, static_cast<int>(columns % width), saved);
  }
  DEVICE_CALL("UnlockRect", record.texture->UnlockRect(0));
  return 1;
}

}  // namespace

// A frame that is not shown only counts its scroll: the frames up to a
// moment of the show cost one move of the texels, not one each, and the
// picture is the same.
int ScrollTexture(Handle texture, int rows, int columns) {
  TextureRecord* record = FindTexture(texture);
  if (!record) return 0;
  if (!record->texture) return 1;  // nothing to move
  if (!engine.shows_frame) {
    record->unshown_rows += rows;
    record->unshown_columns += columns;
    return 1;
  }
  return MoveTexels(*record, texture, rows, columns);
}

void MakeUnshownScrolls() {
  for (TextureRecord& record : engine.textures.records) {
    if (record.unshown_rows == 0 && record.unshown_columns == 0) continue;
    if (record.texture) MoveTexels(record, HandleOf(record), record.unshown_rows, record.unshown_columns);
    record.unshown_rows = record.unshown_columns = 0;
  }
}

// ---- sprites

Handle CreateSprite(Handle texture) {
  TextureRecord* record = FindTexture(texture);
  if (!engine.device || !record || !record->texture) return 0;

  // Level 0 alone, at its exact size, with opaque black keyed out.
  IDirect3DTexture9* exact = SpriteTextureOf(record->texture);
  if (!exact) {
    RecordEngineError(kErrorTexture, "TEXTURE: re-creating the sprite's texture failed");
    return 0;
  }
  record->texture->Release();
  record->texture = exact;
  record->render_target = 0;  // now a managed texture
  ReadLevelDesc(*record);

  SpriteRecord& sprite = engine.sprites.Append();
  sprite.kind = 7;
  sprite.texture = texture;
  sprite.tex_width = record->width;
  sprite.tex_height = record->height;
  sprite.draw_pos = Vec3{1.0f, 1.0f, 0.0f};
  sprite.center = Vec3{static_cast<float>(sprite.tex_width / 2), static_cast<float>(sprite.tex_height / 2), 0.0f};
  sprite.anim_dir = 1;
  sprite.scale = Vec3{1.0f, 1.0f, 0.0f};
  sprite.src_blend = D3DBLEND_SRCALPHA;
  sprite.dst_blend = D3DBLEND_INVSRCALPHA;
  return HandleOf(sprite);
}

Handle LoadSpriteFromMemory(const void* data, int length) {
  const Handle texture = LoadImageTexture(data, length, 1);
  return texture ? CreateSprite(texture) : 0;
}

Handle SpriteTexture(Handle sprite) {
  SpriteRecord* record = FindSprite(sprite);
  return record ? record->texture : 0;
}

int SpriteWidth(Handle sprite) {
  SpriteRecord* record = FindSprite(sprite);
  return record ? TextureWidth(record->texture) : 0;
}

int SpriteHeight(Handle sprite) {
  SpriteRecord* record = FindSprite(sprite);
  return record ? TextureHeight(record->texture) : 0;
}

int ScaleSprite(Handle sprite, float sx_percent, float sy_percent) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  record->scale.x = sx_percent / 100.0f;
  record->scale.y = sy_percent / 100.0f;
  return 1;
}

int RotateSprite(Handle sprite, float degrees) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  record->angle = degrees * kDegreesToRadians;
  return 1;
}

int TurnSprite(Handle sprite, float degrees) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
  if (engine.timing.time_scaling) degrees = degrees * 60.0f * engine.timing.frame_seconds;
  record->angle = AddTurnRadians(record->angle, degrees * kDegreesToRadians);
  return 1;
}

int SetSpriteBlend(Handle sprite, int src, int dst) {
  SpriteRecord* record = FindSprite(sprite);
  if (!record) return 0;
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
  record->center = Vec3{static_cast<float>(frame_w / 2), static_cast<float>(frame_h / 2), 0.0f};
  record->frames_per_row = FramesPerRow(SpriteWidth(sprite), frame_w);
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
  if (SetMeshDrawOrder(mesh_or_sprite, where)) return 1;
  SpriteRecord* record = FindSprite(mesh_or_sprite);
  if (!record) return 0;
  if (where == 1)
    engine.sprites.MoveToEnd(record);
  else
    engine.sprites.MoveToStart(record);
  return 1;
}

namespace {

void QueueSpriteDraw(const SpriteRecord& record, Handle sprite, int x, int y, int alpha, int frame) {
  SpriteDrawRequest& request = engine.sprite_queue.emplace_back();
  request.sprite = sprite;
  request.x = static_cast<float>(x);
  request.y = static_cast<float>(y);
  request.angle = record.angle;
  request.scale_x = record.scale.x;
  request.scale_y = record.scale.y;
  request.depth = record.depth;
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
  record->angle = degrees * kDegreesToRadians;
  record->scale.x = sx_percent / 100.0f;
  record->scale.y = sy_percent / 100.0f;
  QueueSpriteDraw(*record, sprite, x, y, alpha, frame);
  return 1;
}

int DrawSprite(Handle sprite, int x, int y, int alpha) { return DrawSpriteEx(sprite, x, y, alpha, 0); }

uint32_t RGBA(int c1, int c2, int c3, int c4) {
  return (static_cast<uint32_t>(c1) & 0xFF) << 24 | (static_cast<uint32_t>(c2) & 0xFF) << 16 |
         (static_cast<uint32_t>(c3) & 0xFF) << 8 | (static_cast<uint32_t>(c4) & 0xFF);
}

void DrawQueuedSprites() {
  SpriteBatch batch;
  const SpritePassOutput output{&batch, BeginSprite, BlendSprite, DrawSpriteRequest, EndSprite};
  RunSpritePass(engine.sprites, engine.sprite_queue, engine.timing.frame_seconds, output);
  if (batch.begun) EndSpriteBatch();
}

void PassQueuedSpritesUndrawn() {
  const SpritePassOutput output{nullptr, [](void*, SpriteRecord&) {}, [](void*, SpriteRecord&, int, int) {},
                                [](void*, SpriteRecord&, const SpriteDrawRequest&, const PixelRect*) {},
                                [](void*, SpriteRecord&) {}};
  RunSpritePass(engine.sprites, engine.sprite_queue, engine.timing.frame_seconds, output);
}

void ReadLevelDesc(TextureRecord& record) {
  D3DSURFACE_DESC desc;
  if (record.texture && DEVICE_CALL("GetLevelDesc", record.texture->GetLevelDesc(0, &desc))) {
    record.format = desc.Format;
    record.width = static_cast<int32_t>(desc.Width);
    record.height = static_cast<int32_t>(desc.Height);
  }
}

void ReleaseSprites() {
  ReleasedKind& kind = RecordRelease("sprites");
  ReleaseSpriteBatch(kind);
  engine.sprites.Clear();
  engine.sprite_queue.clear();
}

void ReleaseTextures() {
  ReleasedKind& kind = RecordRelease("textures");
  for (TextureRecord& texture : engine.textures.records) {
    ReleaseCounted(kind, texture.spare);
    ReleaseCounted(kind, texture.texture);
  }
  engine.textures.Clear();
}

void RegisterRenderTarget(TextureRecord& texture) {
  if (texture.reset_registered) return;
  RegisterDeviceResource(ReleaseRenderTarget, RecreateRenderTarget, &texture);
  texture.reset_registered = 1;
}
