// The plain mesh pass, the mesh draw, shadow mode and the shadow pass.
#include "engine/mesh_passes.h"

#include <d3d9.h>

#include <cmath>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/effects.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "engine/entity_rules.h"
#include "engine/mesh_direct3d.h"
#include "engine/scene_state.h"
#include "engine/shadow_effect.h"
#include "engine/textures_sprites.h"

namespace {

// Draws the mesh records in list order, either plainly or through a shadow effect, and keeps the
// objects that shadow mode needs. DrawMeshes picks the way each frame; both ways go through
// DrawMesh, which sets the world transform and draws subset by subset. EnableShadows makes the
// shadow map, its depth surface and a white texture, and a pair of reset callbacks drops and
// remakes the depth surface. The state they share is scene.shadows, where shadows_on is set last,
// once those objects have been made.
constexpr UINT kShadowMapSize = 512;
constexpr DWORD kMaxTextureStages = 8;

ShadowState& shadows = scene.shadows;

TextureRecord* FindTextureRecord(Handle texture) { return engine.textures.Find(texture); }

// ---- the mesh draw

struct SubsetDraw {
  const DeviceMesh* mesh;
  DWORD subset;
};

void DrawSubset(void* context) {
  const auto* draw = static_cast<SubsetDraw*>(context);
  DrawMeshSubset(*draw->mesh, draw->subset);
}

void SetMaterial(const Material& material) {
  const D3DMATERIAL9 d3d_material = ToD3DMaterial(material);
  IDirect3DDevice9* d = engine.device;
  d->SetRenderState(D3DRS_SPECULARENABLE, material.power != 0.0f ? TRUE : FALSE);
  d->SetMaterial(&d3d_material);
}

// One mesh, through `effect` (0: its own, if it has one), or with its
// textures and materials.
void DrawMesh(const MeshRecord& mesh, Handle effect) {
  IDirect3DDevice9* d = engine.device;
  // Written before the early return, so a hidden mesh still leaves its own value in the device;
  // PlainPass saves and restores the state around the whole list.
  d->SetRenderState(D3DRS_ZWRITEENABLE, mesh.zwrite);
  if (!mesh.mesh || mesh.hidden == 1) return;
  d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  const D3DMATRIX world = ToD3DMatrix(mesh.world);
  d->SetTransform(D3DTS_WORLD, &world);

  // A handle that matches no effect falls through to the fixed-function drawing below. With an
  // effect, the slot list sets how many subsets are drawn, so it must hold one entry per subset,
  // even an empty one.
  if (EffectRecord* record = FindEffect(effect ? effect : mesh.effect)) {
    d->SetTexture(0, nullptr);
    for (DWORD k = 0; k < mesh.texture_slots.size(); ++k) {
      SubsetDraw draw{mesh.mesh, k};
      RunEffectPasses(*record, DrawSubset, &draw);
    }
    return;
  }
  if (mesh.texture_slots.empty() || !FindTextureRecord(mesh.texture_slots[0])) {
    SetMaterial(mesh.material);
    d->SetTexture(0, nullptr);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DrawMeshSubset(*mesh.mesh, 0);
    return;
  }
  // Stage 1 is switched off, so every subset shows slot 0's texture with
  // its own slot's material: an X material without a picture keeps its own
  // colour. Only a slot without a record (an X texture that did not load)
  // draws with the mesh's own material.
  for (DWORD i = 0; i < mesh.texture_slots.size(); ++i) {
    const TextureRecord* texture = FindTextureRecord(mesh.texture_slots[i]);
    const bool pictured = texture && texture->texture;
    SetMaterial(texture ? texture->material : mesh.material);
    if (i == 1) d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    if (i < kMaxTextureStages) d->SetTexture(i, pictured ? texture->texture : nullptr);
    DrawMeshSubset(*mesh.mesh, i);
  }
}

void PlainPass() {
  DWORD zwrite = TRUE;
  engine.device->GetRenderState(D3DRS_ZWRITEENABLE, &zwrite);
  for (const MeshRecord& mesh : scene.meshes.records) DrawMesh(mesh, 0);
  engine.device->SetRenderState(D3DRS_ZWRITEENABLE, zwrite);
}

// ---- shadow mode's objects

TextureRecord* ShadowMap() { return FindTextureRecord(shadows.shadow_map); }

// Makes a new texture in a record that is appended once and then kept, so the shadow_map handle
// stays the same when shadows go off and on. After a failure the record has a null texture, for
// which SurfaceOf returns null.
bool MakeShadowMap() {
  if (!shadows.shadow_map) {
    TextureRecord& record = engine.textures.Append();
    record.width = record.height = kShadowMapSize;
    record.format = D3DFMT_R32F;
    shadows.shadow_map = HandleOf(record);
  }
  TextureRecord& map = *ShadowMap();
  if (!DEVICE_CALL("CreateTexture", engine.device->CreateTexture(kShadowMapSize, kShadowMapSize, 1,
                                                                 D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT,
                                                                 &map.texture, nullptr))) {
    map.texture = nullptr;
    return false;
  }
  map.render_target = 1;  // released before a reset and made again after it
  RegisterRenderTarget(map);
  return true;
}

void ReleaseShadowMap() {
  TextureRecord* map = ShadowMap();
  if (!map) return;
  if (map->texture) map->texture->Release();
  map->texture = nullptr;
  map->render_target = 0;  // the reset list leaves it alone until shadows are on again
}

bool MakeShadowDepth() {
  // Set before the attempt, so that a surface that fails to come back after one reset is tried
  // again after the next. LoseShadowDepth leaves the flag alone; ReleaseShadowDepth clears it.
  shadows.depth_wanted = 1;
  shadows.shadow_depth = nullptr;
  // Matches the map's size and has no multisampling, since Direct3D wants a depth surface at least
  // as large as its render target and of the same sample type. TRUE lets the contents be discarded
  // on a switch of surfaces; the pass clears them before each use.
  if (!DEVICE_CALL("CreateDepthStencilSurface",
                   engine.device->CreateDepthStencilSurface(kShadowMapSize, kShadowMapSize, D3DFMT_D24S8,
                                                            D3DMULTISAMPLE_NONE, 0, TRUE, &shadows.shadow_depth,
                                                            nullptr))) {
    shadows.shadow_depth = nullptr;
    return false;
  }
  return true;
}

void ReleaseShadowDepth() {
  if (shadows.shadow_depth) shadows.shadow_depth->Release();
  shadows.shadow_depth = nullptr;
  shadows.depth_wanted = 0;
}

// The depth surface lives in the default pool: released before a reset,
// made again after it while shadow mode is on.
void LoseShadowDepth(void*) {
  if (shadows.shadow_depth) shadows.shadow_depth->Release();
  shadows.shadow_depth = nullptr;
}
void RestoreShadowDepth(void*) {
  // MakeShadowDepth overwrites the pointer, so calling it with a surface still held would lose
  // that reference.
  if (shadows.depth_wanted && !shadows.shadow_depth) MakeShadowDepth();
}

// Works on a partly made set too, because each step checks for null; MakeShadowObjects relies on
// this when it fails midway. The white texture's record leaves the list, while the map's record
// stays for reuse.
void ReleaseShadowObjects() {
  ReleaseShadowMap();
  ReleaseShadowDepth();
  if (TextureRecord* white = FindTextureRecord(shadows.scene_white)) {
    if (white->texture) white->texture->Release();
    engine.textures.Remove(white);
  }
  shadows.scene_white = 0;
}

// ---- the shadow pass

void SetMatrix(const char* name, const Matrix4& matrix) {
  SetEffectMatrix(shadows.shadow_effect, name, &matrix.m[0][0]);
}

// Hands out a counted reference to the texture's top level, which the caller must release; null
// when there is no record or no texture, or the call fails.
IDirect3DSurface9* SurfaceOf(TextureRecord* texture) {
  IDirect3DSurface9* surface = nullptr;
  if (!texture || !texture->texture || !DEVICE_CALL("GetSurfaceLevel", texture->texture->GetSurfaceLevel(0, &surface)))
    return nullptr;
  return surface;
}

// The frame's scene is closed; the pass opens and closes its own two.
void ShadowPass(LightRecord& light) {
  IDirect3DDevice9* d = engine.device;
  const Handle effect = shadows.shadow_effect;
  SetEffectFloat(effect, "SHADOW_EPSILON", shadows.shadow_epsilon);

  IDirect3DSurface9* saved_depth = nullptr;
  IDirect3DSurface9* saved_target = nullptr;
  IDirect3DSurface9* map = SurfaceOf(ShadowMap());
  D3DMATRIX saved_view, saved_projection;
  d->GetTransform(D3DTS_VIEW, &saved_view);
  d->GetTransform(D3DTS_PROJECTION, &saved_projection);
  // Both getters add a reference to what they return. The chain stops at the first failure and
  // leaves the later pointers null, which the release loop below skips. The depth pass is then
  // left out, but the lit pass still runs.
  const bool targets = map && shadows.shadow_depth &&
                       DEVICE_CALL("GetDepthStencilSurface", d->GetDepthStencilSurface(&saved_depth)) &&
                       DEVICE_CALL("GetRenderTarget", d->GetRenderTarget(0, &saved_target));
  if (targets) {
    // Depth from the light into the map.
    d->SetDepthStencilSurface(shadows.shadow_depth);
    // Setting a render target also resets the viewport to the whole target, so the light's view
    // fills the 512 x 512 map; putting the saved target back resets it in the same way.
    DEVICE_CALL("SetRenderTarget", d->SetRenderTarget(0, map));
    SetEffectTechnique(effect, "RenderShadow");
    DEVICE_CALL("Clear", d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0));
    if (DEVICE_CALL("BeginScene", d->BeginScene())) {
      SetMatrix("g_mProj", light.light_proj);
      for (const MeshRecord& mesh : scene.meshes.records) {
        SetMatrix("g_mWorldView", Multiply(mesh.world, light.light_view));
        DrawMesh(mesh, effect);
      }
      DEVICE_CALL("EndScene", d->EndScene());
    }
    d->SetDepthStencilSurface(saved_depth);
    DEVICE_CALL("SetRenderTarget", d->SetRenderTarget(0, saved_target));
    // Depth only: colour already drawn in this frame stays, while depth from before the pass can
    // no longer hide a mesh.
    DEVICE_CALL("Clear", d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
  }
  for (IDirect3DSurface9* surface : {saved_depth, saved_target, map})
    if (surface) surface->Release();

  // The scene, lit through the map.
  const Matrix4 view = FromD3DMatrix(saved_view), projection = FromD3DMatrix(saved_projection);
  Matrix4 view_inverse;
  Inverse(view, &view_inverse);
  const Vec3 dir = light.light.direction;
  // The signs are forced, x and z to plus and y to minus: a direction of (-0.5, 0.7, -0.2) reaches
  // the effect as (0.5, -0.7, 0.2).
  const Vec3 light_dir{std::fabs(dir.x), -std::fabs(dir.y), std::fabs(dir.z)};
  SetEffectTechnique(effect, "RenderScene");
  if (!DEVICE_CALL("BeginScene", d->BeginScene())) return;
  SetEffectVector3(effect, "g_vLightPos", &light.light.position.x);
  SetEffectVector3(effect, "g_vLightDir", &light_dir.x);
  // The left factor applies first: a point in the camera's view goes back to the world, then into
  // the light's view, then through the light's projection, where it can be compared with the map.
  SetMatrix("g_mViewToLightProj", Multiply(Multiply(view_inverse, light.light_view), light.light_proj));
  SetEffectTexture(effect, "g_txShadow", shadows.shadow_map);
  for (const MeshRecord& mesh : scene.meshes.records) {
    SetMatrix("g_mWorldView", Multiply(mesh.world, view));
    SetMatrix("g_mProj", projection);
    const TextureRecord* texture = mesh.texture_slots.empty() ? nullptr : FindTextureRecord(mesh.texture_slots[0]);
    const bool pictured = texture && texture->texture;
    // Slot 0 decides for the whole mesh. With a picture there, the texture's own diffuse is used;
    // without one, the mesh's diffuse goes with the white texture.
    const Colour4& colour = pictured ? texture->material.diffuse : mesh.material.diffuse;
    SetEffectVector4(effect, "g_vMaterial", &colour.r);
    SetEffectTexture(effect, "g_txScene", pictured ? mesh.texture_slots[0] : shadows.scene_white);
    DrawMesh(mesh, effect);
  }
  DEVICE_CALL("EndScene", d->EndScene());
}

}  // namespace

int EnableShadows(int on) {
  if (!engine.device) return 0;
  if (on == 0) {
    if (shadows.shadows_on) ReleaseShadowObjects();
    shadows.shadows_on = 0;
    return 1;
  }
  if (shadows.shadows_on) return 1;
  shadows.shadow_effect = CreateEffect(kShadowEffectSource);
  if (!shadows.shadow_effect || !MakeShadowObjects()) return 0;
  shadows.shadows_on = 1;
  return 1;
}

bool MakeShadowObjects() {
  // Registered once, so switching shadows off and on does not add the callbacks again. While
  // shadows are off they do nothing, as the pointer is null and depth_wanted is 0.
  if (!shadows.depth_registered) {
    RegisterDeviceResource(LoseShadowDepth, RestoreShadowDepth, nullptr);
    shadows.depth_registered = 1;
  }
  shadows.scene_white = CreateTexture(256, 256, 0xFFFFFFFF);
  if (!MakeShadowMap() || !MakeShadowDepth() || !shadows.scene_white) {
    ReleaseShadowObjects();
    return false;
  }
  return true;
}

void ReleaseShadowSurface() {
  ReleaseCounted(RecordRelease("shadow_surface"), shadows.shadow_depth);
  shadows.depth_wanted = 0;
}

bool DrawMeshes() {
  // Only the first light in the list is used for shadows.
  LightRecord* light = scene.lights.records.empty() ? nullptr : &scene.lights.records.front();
  // Without a light (or with one standing on its target) the meshes are
  // drawn unshadowed.
  if (!shadows.shadows_on || !light || !FindEffect(shadows.shadow_effect) ||
      !ShadowLightMatrices(*light, &light->light_view, &light->light_proj)) {
    PlainPass();
    return true;
  }
  IDirect3DDevice9* d = engine.device;
  // Direct3D scenes cannot nest, so the frame's scene must end before the pass begins its own.
  DEVICE_CALL("EndScene", d->EndScene());
  ShadowPass(*light);
  return DEVICE_CALL("BeginScene", d->BeginScene());
}
