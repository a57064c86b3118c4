/*
 * Collects textured quads in memory and draws them through the fixed-function pipeline.
 * BeginSpriteBatch captures the states in its state block and sets the sprite states;
 * AddToSpriteBatch turns each picture into four transformed vertices and extends or starts a run;
 * FlushSpriteBatch makes one indexed draw of each run; EndSpriteBatch flushes and applies the
 * captured block. They share the one `batch` object, and adding, flushing and ending do nothing
 * until a Begin has succeeded. Vertices and runs must stay in step, since a run finds its vertices
 * by quad number.
 */
#include "engine/sprite_batch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"

namespace {

// 16384 quads x 4 corners are 65536 vertices, so the highest index is 65535, the largest a
// uint16_t holds; one quad more would wrap round to index 0.
constexpr size_t kQuadsPerDraw = 16384;  // 16-bit indices

// Quads in a row of one texture: one draw.
struct Run {
  // Held without a reference of its own: the texture must live until the run is flushed.
  IDirect3DTexture9* texture;
  size_t first;  // quad
  size_t count;
};

struct StateValue {
  D3DRENDERSTATETYPE state;
  DWORD value;
};

// The sprite states that do not depend on the device's abilities.
constexpr StateValue kRenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA | D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_GREEN |
                                 D3DCOLORWRITEENABLE_RED},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_SRGBWRITEENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_WRAP0, 0},
};

struct StageValue {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE state;
  DWORD value;
};

constexpr StageValue kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},       {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},       {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},       {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},               {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},        {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

struct SamplerValue {
  D3DSAMPLERSTATETYPE state;
  DWORD value;
};
using SamplerValues = std::array<SamplerValue, 9>;

struct SpriteBatchState {
  bool begun = false;
  Matrix4 transform = IdentityMatrix();
  // The queued quads' corners, four a quad, and their runs of one texture.
  std::vector<SpriteVertex> vertices;
  std::vector<Run> runs;
  // Kept from batch to batch: the pattern depends only on a quad's place in its run, so each run
  // uses a prefix of it.
  std::vector<uint16_t> indices;  // two triangles a quad, for the longest run
  // Level 0's size of the texture drawn last (a batch draws one texture
  // many times in a row; asking the device each draw costs more than the
  // quad).
  IDirect3DTexture9* sized = nullptr;
  // Meaningful only while `sized` is not null.
  int width = 0, height = 0;
  // The device state the sprite states change, kept by Begin and given
  // back by End (released before a device reset, made again after it),
  // and the states that depend on the device's abilities, read with it.
  IDirect3DStateBlock9* kept = nullptr;
  SamplerValues samplers{};
  DWORD alpha_test = FALSE;
  bool registered = false;
};
SpriteBatchState batch;

// The sampler states of stage 0: clamped, filtered anisotropically where
// the device can (linearly where not), mip levels blended.
SamplerValues SamplerStates(const D3DCAPS9& caps) {
  const DWORD min = caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
  const DWORD mag = caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
  // A device that reports a MaxAnisotropy of 0 is given 1, the lowest level there is.
  return {{{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
          {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
          {D3DSAMP_MAGFILTER, mag},
          {D3DSAMP_MINFILTER, min},
          {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
          {D3DSAMP_MAXANISOTROPY, std::max<DWORD>(caps.MaxAnisotropy, 1)},
          {D3DSAMP_MAXMIPLEVEL, 0},
          {D3DSAMP_MIPMAPLODBIAS, 0},
          {D3DSAMP_SRGBTEXTURE, FALSE}}};
}

// Nulling `kept` makes the next BeginSpriteBatch record a new block, which is why the callback
// registered beside this one has nothing to do.
void ReleaseKeptState(void*) {
  if (batch.kept) batch.kept->Release();
  batch.kept = nullptr;
}

// Reads the device's abilities and records a state block of every state
// the sprite states touch, with the values the device has (recording them
// changes nothing).
bool RecordKeptState(IDirect3DDevice9* d) {
  D3DCAPS9 caps{};
  d->GetDeviceCaps(&caps);
  batch.samplers = SamplerStates(caps);
  batch.alpha_test = caps.AlphaCmpCaps & D3DPCMPCAPS_GREATER ? TRUE : FALSE;
  // From here to EndStateBlock the Set calls go into the block instead of to the device. Setting a
  // state is what makes it part of the block, and Capture later refreshes only those states; a
  // sprite state added to SetSpriteStates must therefore be recorded here too if End is to restore
  // it.
  if (!DEVICE_CALL("BeginStateBlock", d->BeginStateBlock())) return false;
  DWORD value = 0;
  for (const StateValue& s : kRenderStates) {
    d->GetRenderState(s.state, &value);
    d->SetRenderState(s.state, value);
  }
  // Not in kRenderStates because its sprite value comes from the device's caps.
  d->GetRenderState(D3DRS_ALPHATESTENABLE, &value);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, value);
  for (const StageValue& s : kStageStates) {
    d->GetTextureStageState(s.stage, s.state, &value);
    d->SetTextureStageState(s.stage, s.state, value);
  }
  for (const SamplerValue& s : batch.samplers) {
    d->GetSamplerState(0, s.state, &value);
    d->SetSamplerState(0, s.state, value);
  }
  IDirect3DBaseTexture9* texture = nullptr;
  d->GetTexture(0, &texture);
  d->SetTexture(0, texture);
  // GetTexture added a reference, which would keep the texture alive if it were not given back;
  // the shaders below are handled likewise.
  if (texture) texture->Release();
  IDirect3DVertexShader9* vertex_shader = nullptr;
  d->GetVertexShader(&vertex_shader);
  d->SetVertexShader(vertex_shader);
  if (vertex_shader) vertex_shader->Release();
  IDirect3DPixelShader9* pixel_shader = nullptr;
  d->GetPixelShader(&pixel_shader);
  d->SetPixelShader(pixel_shader);
  if (pixel_shader) pixel_shader->Release();
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
    D3DMATRIX m;
    d->GetTransform(t, &m);
    d->SetTransform(t, &m);
  }
  if (!DEVICE_CALL("EndStateBlock", d->EndStateBlock(&batch.kept))) {
    batch.kept = nullptr;
    return false;
  }
  // Registered once, however many times the block is recorded again after a reset.
  if (!batch.registered) RegisterDeviceResource(ReleaseKeptState, [](void*) {}, nullptr);
  batch.registered = true;
  return true;
}

// Runs after Capture, so that the block holds the device's former values and not these.
void SetSpriteStates(IDirect3DDevice9* d) {
  for (const StateValue& s : kRenderStates) d->SetRenderState(s.state, s.value);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, batch.alpha_test);
  for (const StageValue& s : kStageStates) d->SetTextureStageState(s.stage, s.state, s.value);
  for (const SamplerValue& s : batch.samplers) d->SetSamplerState(0, s.state, s.value);
  // Without shaders the fixed-function pipeline runs, which is what makes the texture stage states
  // and transforms here take effect.
  d->SetVertexShader(nullptr);
  d->SetPixelShader(nullptr);
  d->SetFVF(kSpriteVertexFormat);
  // Stands in as a 1 x 1 viewport if GetViewport fails, so that the projection never divides by a
  // zero size.
  D3DVIEWPORT9 viewport{0, 0, 1, 1, 0.0f, 1.0f};
  d->GetViewport(&viewport);
  D3DMATRIX identity, projection;
  const Matrix4 p = SpriteProjection(static_cast<int>(viewport.X), static_cast<int>(viewport.Y),
                                     static_cast<int>(viewport.Width), static_cast<int>(viewport.Height),
                                     viewport.MinZ, viewport.MaxZ);
  const Matrix4 i = IdentityMatrix();
  static_assert(sizeof(D3DMATRIX) == sizeof(Matrix4));
  std::memcpy(&identity, &i, sizeof identity);
  std::memcpy(&projection, &p, sizeof projection);
  // World and view stay the identity because SpriteCorners has already carried each vertex through
  // the batch's transform; setting it here as well would apply it twice.
  d->SetTransform(D3DTS_WORLD, &identity);
  d->SetTransform(D3DTS_VIEW, &identity);
  d->SetTransform(D3DTS_PROJECTION, &projection);
}

void DrawRun(IDirect3DDevice9* d, const Run& run) {
  const size_t count = run.count;
  // Grows the index list until it covers this run. For the third quad the list holds 12 indices,
  // so base is 12 / 6 * 4 = 8 and the triangles are 8, 9, 10 and 8, 10, 11.
  while (batch.indices.size() < count * 6) {
    const auto base = static_cast<uint16_t>(batch.indices.size() / 6 * 4);
    batch.indices.insert(batch.indices.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                               base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
  }
  BeginDeviceTime();
  d->SetTexture(0, run.texture);
  EndDeviceTime(0);
  // The vertex pointer is moved to the run's first quad, so indices start from 0 in every run and
  // fit 16 bits however many quads are queued in total.
  DEVICE_CALL("DrawIndexedPrimitiveUP",
              d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count * 4),
                                        static_cast<UINT>(count * 2), batch.indices.data(), D3DFMT_INDEX16,
                                        batch.vertices.data() + run.first * 4, sizeof(SpriteVertex)));
}

}  // namespace

bool BeginSpriteBatch() {
  IDirect3DDevice9* d = engine.device;
  if (!d) return false;
  BeginDeviceTime();
  // The block is recorded on first use or after a release, and captured on every Begin, since the
  // device's values may have changed in between. Calling Begin again before End would capture the
  // sprite states as if they were the device's own.
  const bool kept = (batch.kept || RecordKeptState(d)) &&
                    DEVICE_CALL("IDirect3DStateBlock9::Capture", batch.kept->Capture());
  if (kept) SetSpriteStates(d);
  EndDeviceTime(0);
  if (!kept) return false;
  batch.begun = true;
  batch.transform = IdentityMatrix();
  batch.vertices.clear();
  batch.runs.clear();
  // Not carried over between batches: a texture freed since could leave its address to a new one
  // of another size.
  batch.sized = nullptr;
  return true;
}

// Affects only quads added afterwards; those already queued were transformed when added, so no
// flush is needed first.
void SetSpriteBatchTransform(const Matrix4& transform) { batch.transform = transform; }

void AddToSpriteBatch(IDirect3DTexture9* texture, const PixelRect* source, Vec3 centre, Vec3 position,
                      uint32_t colour) {
  if (!batch.begun || !texture) return;
  if (texture != batch.sized) {
    D3DSURFACE_DESC desc;
    // On failure the quad is dropped and the cached size still belongs to the earlier texture.
    if (FAILED(texture->GetLevelDesc(0, &desc))) return;
    batch.sized = texture;
    batch.width = static_cast<int>(desc.Width);
    batch.height = static_cast<int>(desc.Height);
  }
  const size_t quad = batch.vertices.size() / 4;
  // Only neighbouring quads share a run, which keeps the drawing order: textures A, A, B, A make
  // three runs of 2, 1 and 1 quads.
  if (batch.runs.empty() || batch.runs.back().texture != texture || batch.runs.back().count == kQuadsPerDraw)
    batch.runs.push_back(Run{texture, quad, 0});
  ++batch.runs.back().count;
  batch.vertices.resize(batch.vertices.size() + 4);
  // The pointer is taken after the resize, which may have moved the vertices.
  SpriteCorners(batch.transform, batch.width, batch.height, source, centre, position, colour, &batch.vertices[quad * 4]);
}

// Leaves the batch open with its transform and device states, so a caller can flush, change the
// blend factors and go on adding.
void FlushSpriteBatch() {
  IDirect3DDevice9* d = engine.device;
  if (!batch.begun || batch.runs.empty()) return;
  for (const Run& run : batch.runs) DrawRun(d, run);
  // The draws took their vertices from this memory and need nothing of it once they have returned.
  batch.vertices.clear();
  batch.runs.clear();
}

void EndSpriteBatch() {
  if (!batch.begun) return;
  // Must come while `begun` is still true, or the flush would return at once, and before Apply,
  // because the queued quads need the sprite states.
  FlushSpriteBatch();
  batch.begun = false;
  batch.sized = nullptr;
  // Null if a device reset released the block while the batch was open.
  if (batch.kept) DEVICE_CALL("IDirect3DStateBlock9::Apply", batch.kept->Apply());
}

void ReleaseSpriteBatch(ReleasedKind& kind) {
  ReleaseCounted(kind, batch.kept);
  // Lets a later Begin register the release callback again.
  batch.registered = false;
}
