#include "engine/render_pipeline.h"

#include <cstring>

#include "engine/background_images.h"
#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/surface_copy.h"
#include "engine/draw_queues.h"
#include "engine/engine_state.h"
#include "engine/effects.h"
#include "engine/mesh_passes.h"
#include "engine/text.h"
#include "engine/textures_sprites.h"

namespace {

struct FrameState {
  D3DCOLOR clear_colour = 0xFF000000;
  int32_t frustum_culling = 0;  // kept; no mesh carries a bounding volume to cull by
};
FrameState frame_state;

IDirect3DSurface9* BackBuffer() {
  IDirect3DSurface9* surface = nullptr;
  if (!engine.device ||
      !DEVICE_CALL("GetBackBuffer", engine.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
    return nullptr;
  return surface;
}

IDirect3DSurface9* Level0(const TextureRecord& texture) {
  IDirect3DSurface9* surface = nullptr;
  if (!texture.texture || !DEVICE_CALL("GetSurfaceLevel", texture.texture->GetSurfaceLevel(0, &surface)))
    return nullptr;
  return surface;
}

void ResetSpriteRenderStates(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  d->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void DrawQueues() {
  DrawQueuedSprites();
  FlushText();
}

// A frame the host does not show is worked without the device: its queues
// pass as a drawn frame's would (the animations step), and no picture is
// drawn, grabbed or copied.
bool FrameUnshown() { return !engine.shows_frame; }

void PassQueuesUndrawn() {
  PassQueuedSpritesUndrawn();
  engine.text_queue.clear();
}

// Draws the queues into the current render target inside a scene of their
// own; false, with the queues kept, when the scene cannot begin.
bool DrawQueuesInScene(IDirect3DDevice9* device) {
  if (!DEVICE_CALL("BeginScene", device->BeginScene())) return false;
  DrawQueues();
  DEVICE_CALL("EndScene", device->EndScene());
  return true;
}

// The full-target strip an effect is drawn over.
struct StripVertex {
  float x, y, z, u, v;
};
constexpr StripVertex kStrip[4] = {
    {-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};

void DrawStrip(void* buffer) {
  IDirect3DDevice9* d = engine.device;
  d->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(buffer), 0, sizeof(StripVertex));
  d->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  DEVICE_CALL("DrawPrimitive", d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
}

// The strip's vertex buffer, made at the first render and kept: its
// vertices never change, and each Lock and Unlock of a buffer waits for
// the device to finish everything it was given. It lives in the default
// pool, so a reset loses it; the next render makes it again.
IDirect3DVertexBuffer9* strip_buffer = nullptr;
bool strip_registered = false;

void LoseStripBuffer(void*) {
  if (strip_buffer) strip_buffer->Release();
  strip_buffer = nullptr;
}

// 0 with the buffer made and filled, else the render's result: 5 when it
// cannot be made, 4 when it cannot be filled.
int MakeStripBuffer(IDirect3DDevice9* device) {
  if (strip_buffer) return 0;
  IDirect3DVertexBuffer9* buffer = nullptr;
  if (!DEVICE_CALL("CreateVertexBuffer", device->CreateVertexBuffer(sizeof kStrip, D3DUSAGE_WRITEONLY,
                                                                    D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_DEFAULT,
                                                                    &buffer, nullptr)))
    return 5;
  void* vertices = nullptr;
  if (!DEVICE_CALL("IDirect3DVertexBuffer9::Lock", buffer->Lock(0, sizeof kStrip, &vertices, 0))) {
    buffer->Release();
    return 4;
  }
  std::memcpy(vertices, kStrip, sizeof kStrip);
  DEVICE_CALL("IDirect3DVertexBuffer9::Unlock", buffer->Unlock());
  strip_buffer = buffer;
  if (!strip_registered) RegisterDeviceResource(LoseStripBuffer, [](void*) {}, nullptr);
  strip_registered = true;
  return 0;
}

}  // namespace

int SetClearColor(int colour_bgr) {
  const uint32_t c = static_cast<uint32_t>(colour_bgr);
  frame_state.clear_colour = 0xFF000000u | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF);
  return 0;
}

int SetFrustumCulling(int on) {
  frame_state.frustum_culling = on == 1 ? 1 : 0;
  return 0;
}

int RenderWorld() {
  IDirect3DDevice9* device = engine.device;
  if (!device) return 0;
  if (engine.device_lost != 0) {
    DropQueuedDraws();
    return 0;
  }
  if (FrameUnshown()) {
    PassQueuesUndrawn();
    return 0;
  }
  DEVICE_CALL("Clear", device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, frame_state.clear_colour, 1.0f, 0));
  if (!DEVICE_CALL("BeginScene", device->BeginScene())) return 0;
  DrawBackgroundImages();
  if (!DrawMeshes()) return 0;
  ResetSpriteRenderStates(device);
  DrawQueues();
  DEVICE_CALL("EndScene", device->EndScene());
  return 0;
}

namespace {

// Two render targets of one size and format: the device copies between
// them itself, pixel for pixel, as the loader would (the loader's way goes
// through system memory on some drivers and costs milliseconds a frame).
bool SameRenderTargets(IDirect3DSurface9* from, IDirect3DSurface9* to) {
  D3DSURFACE_DESC a, b;
  if (FAILED(from->GetDesc(&a)) || FAILED(to->GetDesc(&b))) return false;
  return a.Pool == D3DPOOL_DEFAULT && b.Pool == D3DPOOL_DEFAULT && (a.Usage & D3DUSAGE_RENDERTARGET) &&
         (b.Usage & D3DUSAGE_RENDERTARGET) && a.Width == b.Width && a.Height == b.Height && a.Format == b.Format;
}

// Copies one whole surface onto another, stretched as the loader stretched,
// and releases both; 1 when it was copied.
int CopySurface(IDirect3DSurface9* from, IDirect3DSurface9* to) {
  int result = 0;
  if (from && to && SameRenderTargets(from, to))
    result = DEVICE_CALL("StretchRect", engine.device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_NONE)) ? 1 : 0;
  else if (from && to)
    result = CopySurfaceTexels(from, nullptr, to) ? 1 : 0;
  if (from) from->Release();
  if (to) to->Release();
  return result;
}

}  // namespace

namespace {

// While the device is lost nothing is drawn or copied, and no render target
// is made: one made then would not survive the reset that ends the loss.
bool DeviceLost() { return engine.device_lost != 0; }

// The device's render target 0, depth buffer and viewport, put back when
// this goes.
class KeptTargets {
 public:
  explicit KeptTargets(IDirect3DDevice9* device) : device_(device) {
    device->GetRenderTarget(0, &target_);
    if (FAILED(device->GetDepthStencilSurface(&depth_))) depth_ = nullptr;
    device->GetViewport(&viewport_);
  }
  ~KeptTargets() {
    if (target_) device_->SetRenderTarget(0, target_);
    device_->SetDepthStencilSurface(depth_);
    device_->SetViewport(&viewport_);
    if (target_) target_->Release();
    if (depth_) depth_->Release();
  }
  KeptTargets(const KeptTargets&) = delete;
  KeptTargets& operator=(const KeptTargets&) = delete;

 private:
  IDirect3DDevice9* device_;
  IDirect3DSurface9* target_ = nullptr;
  IDirect3DSurface9* depth_ = nullptr;
  D3DVIEWPORT9 viewport_{};
};

// Draws the queues into `surface` (width x height) in a scene of its own,
// with a 16-bit depth buffer of its own that starts at the far plane and
// the whole surface as the viewport; false, with the queues kept, when the
// scene cannot be had.
bool DrawQueuesIntoSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface, UINT width, UINT height) {
  IDirect3DSurface9* depth = nullptr;
  if (!DEVICE_CALL("CreateDepthStencilSurface",
                   device->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                     &depth, nullptr)))
    return false;
  bool drawn = false;
  {
    KeptTargets kept(device);
    if (DEVICE_CALL("SetRenderTarget", device->SetRenderTarget(0, surface)) &&
        DEVICE_CALL("SetDepthStencilSurface", device->SetDepthStencilSurface(depth))) {
      D3DVIEWPORT9 viewport{0, 0, width, height, 0.0f, 1.0f};
      device->SetViewport(&viewport);
      DEVICE_CALL("Clear", device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
      drawn = DrawQueuesInScene(device);
    }
  }
  depth->Release();
  return drawn;
}

}  // namespace

int GrabBackBuffer(Handle texture) {
  TextureRecord* record = engine.textures.Find(texture);
  if (!record || DeviceLost()) return 0;
  if (FrameUnshown()) return 1;
  IDirect3DSurface9* back_buffer = BackBuffer();
  IDirect3DSurface9* target = Level0(*record);
  if (back_buffer && target) {
    D3DSURFACE_DESC from, to;
    const bool described =
        DEVICE_CALL("GetDesc", back_buffer->GetDesc(&from)) && DEVICE_CALL("GetDesc", target->GetDesc(&to));
    // Widths that differ while the heights agree are refused; every other
    // size difference is stretched.
    if (!described || (from.Width != to.Width && from.Height == to.Height)) {
      back_buffer->Release();
      target->Release();
      return 0;
    }
  }
  return CopySurface(back_buffer, target);
}

int CopyTextureToBackBuffer(Handle texture) {
  TextureRecord* record = engine.textures.Find(texture);
  if (!record || DeviceLost()) return 0;
  if (FrameUnshown()) return 1;
  return CopySurface(Level0(*record), BackBuffer());
}

int RenderToTexture(Handle texture) {
  TextureRecord* record = engine.textures.Find(texture);
  IDirect3DDevice9* device = engine.device;
  if (DeviceLost()) {  // a lost render target has no texture until the reset
    DropQueuedDraws();
    return 0;
  }
  if (!record || !record->texture || !device) return 0;
  if (FrameUnshown()) {
    PassQueuesUndrawn();
    return 1;
  }

  if (record->render_target == 1) {
    IDirect3DSurface9* target = Level0(*record);
    IDirect3DSurface9* back_buffer = BackBuffer();
    if (!target || !back_buffer) {
      if (target) target->Release();
      if (back_buffer) back_buffer->Release();
      return 0;
    }
    bool drawn = false;
    if (DEVICE_CALL("SetRenderTarget", device->SetRenderTarget(0, target))) {
      drawn = DrawQueuesInScene(device);
      DEVICE_CALL("SetRenderTarget", device->SetRenderTarget(0, back_buffer));
    }
    target->Release();
    back_buffer->Release();
    return drawn ? 1 : 0;
  }

  // A managed texture cannot be rendered to: draw into a temporary surface
  // that starts as an exact copy of the texture, then copy it back.
  const UINT width = static_cast<UINT>(record->width), height = static_cast<UINT>(record->height);
  IDirect3DTexture9* scratch = nullptr;
  IDirect3DSurface9* scratch_surface = nullptr;
  IDirect3DSurface9* target = nullptr;
  int result = 0;
  if (DEVICE_CALL("CreateTexture", device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                         D3DPOOL_DEFAULT, &scratch, nullptr)) &&
      DEVICE_CALL("GetSurfaceLevel", scratch->GetSurfaceLevel(0, &scratch_surface)) &&
      (target = Level0(*record)) != nullptr && CopySurfaceTexels(target, nullptr, scratch_surface) &&
      DrawQueuesIntoSurface(device, scratch_surface, width, height))
    result = CopySurfaceTexels(scratch_surface, nullptr, target) ? 1 : 0;
  if (target) target->Release();
  if (scratch_surface) scratch_surface->Release();
  if (scratch) scratch->Release();
  return result;
}

int RenderEffectToTexture(Handle texture, Handle effect) {
  TextureRecord* record = engine.textures.Find(texture);
  IDirect3DDevice9* device = engine.device;
  if (!record || !device || DeviceLost()) return 0;
  if (FrameUnshown()) return 1;

  // A fresh render target each call: an effect parameter bound to the old
  // texture keeps it, so an effect reads the last picture while the new
  // one is written. The old texture is kept as the spare, and the spare of
  // the call before is written now instead of a texture being made every
  // frame (which costs milliseconds); the picture two calls back is given
  // up.
  const UINT width = static_cast<UINT>(record->width), height = static_cast<UINT>(record->height);
  IDirect3DTexture9* fresh = record->spare;
  record->spare = record->texture;
  record->texture = nullptr;
  D3DSURFACE_DESC desc;
  if (fresh && (FAILED(fresh->GetLevelDesc(0, &desc)) || desc.Width != width || desc.Height != height ||
                desc.Format != D3DFMT_X8R8G8B8)) {
    fresh->Release();
    fresh = nullptr;
  }
  if (!fresh && !DEVICE_CALL("CreateTexture", device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET,
                                                                    D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &fresh, nullptr)))
    return 2;
  record->texture = fresh;
  record->render_target = 1;
  record->format = D3DFMT_X8R8G8B8;
  RegisterRenderTarget(*record);

  if (const int failed = MakeStripBuffer(device)) return failed;

  D3DMATRIX world, view, projection;
  device->GetTransform(D3DTS_WORLD, &world);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  EffectRecord* effect_record = FindEffect(effect);
  if (effect_record) {
    const D3DMATRIX identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    D3DVIEWPORT9 saved_viewport;
    device->GetViewport(&saved_viewport);
    IDirect3DSurface9* target = Level0(*record);
    IDirect3DSurface9* back_buffer = BackBuffer();
    if (target && back_buffer && DEVICE_CALL("SetRenderTarget", device->SetRenderTarget(0, target))) {
      D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(engine.screen_w), static_cast<DWORD>(engine.screen_h), 0.0f,
                            1.0f};
      device->SetViewport(&viewport);
      device->SetTexture(0, nullptr);
      DEVICE_CALL("Clear", device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0));
      // The quad covers the target in screen space: the 3D scene's fog is
      // no part of it (with the fog's start and end equal it would cover
      // the whole picture).
      DWORD fog = FALSE;
      device->GetRenderState(D3DRS_FOGENABLE, &fog);
      device->SetRenderState(D3DRS_FOGENABLE, FALSE);
      if (DEVICE_CALL("BeginScene", device->BeginScene())) {
        RunEffectPasses(*effect_record, DrawStrip, strip_buffer);
        DEVICE_CALL("EndScene", device->EndScene());
      }
      device->SetRenderState(D3DRS_FOGENABLE, fog);
      DEVICE_CALL("SetRenderTarget", device->SetRenderTarget(0, back_buffer));
    }
    if (target) target->Release();
    if (back_buffer) back_buffer->Release();
    device->SetViewport(&saved_viewport);
  }
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  return 1;
}

void ReleaseEffectStrip() {
  ReleaseCounted(RecordRelease("effect_strip"), strip_buffer);
  strip_registered = false;
}
