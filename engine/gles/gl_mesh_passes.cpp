// The plain mesh pass, the mesh draw, shadow mode and the shadow pass on
// the second engine, in the Windows engine's order and with its states.
#include "engine/mesh_passes.h"

#include <cmath>

#include "engine/effects.h"
#include "engine/entity_rules.h"
#include "engine/gles/gl_engine.h"
#include "engine/shadow_effect.h"
#include "engine/textures_sprites.h"

namespace {

// Draws the meshes in list order, either plainly or with shadows from the first light.
// DrawGlMeshes chooses: shadow mode must be on, with a light, a live effect and usable light
// matrices, else PlainPass runs. ShadowPass first draws into the shadow map from the light, then
// draws the scene from the camera with that map as a texture. Both go through DrawMesh, which
// leaves its states in gl_device. EnableShadows has to make the effect, the map and the white
// texture beforehand.
constexpr int kShadowMapSize = 512;

ShadowState& shadows = gl_engine.shadows;

struct SubsetDraw {
  const GlMesh* mesh;
  size_t subset;
};

// Takes a void pointer so RunEffectPasses can call it for each pass. A mesh may have more texture
// slots than subsets; with one subset, slots 1 and up draw nothing.
void DrawSubset(void* context) {
  const auto* draw = static_cast<SubsetDraw*>(context);
  if (draw->subset >= draw->mesh->subsets.size()) return;
  const auto [first, count] = draw->mesh->subsets[draw->subset];
  DrawGlBuffers(draw->mesh->buffers, draw->mesh->layout, first, count);
}

void SetMaterial(const Material& material) {
  // With power 0 the shader's pow gives 1 wherever light falls, a full highlight, so such
  // materials turn specular off.
  gl_device.render[d3d::kSpecularEnable] = material.power != 0.0f ? 1 : 0;
  gl_device.material = material;
}

// An effect passed in overrides the mesh's own. With neither, the fixed pipeline draws, by texture
// slot or, when slot 0 has no texture record, as subset 0 in the mesh's material.
void DrawMesh(const GlMeshRecord& record, Handle effect) {
  GlDevice& d = gl_device;
  const MeshRecord& mesh = record.record;
  d.render[d3d::kZWriteEnable] = mesh.zwrite;
  if (mesh.hidden == 1) return;
  d.render[d3d::kColorVertex] = 1;
  d.world = mesh.world;
  if (EffectRecord* effect_record = FindEffect(effect ? effect : mesh.effect)) {
    d.textures[0] = nullptr;
    for (size_t k = 0; k < mesh.texture_slots.size(); ++k) {
      SubsetDraw draw{&record.mesh, k};
      RunEffectPasses(*effect_record, DrawSubset, &draw);
    }
    return;
  }
  if (mesh.texture_slots.empty() || !FindGlTexture(mesh.texture_slots[0])) {
    SetMaterial(mesh.material);
    d.textures[0] = nullptr;
    d.render[d3d::kZEnable] = 1;
    SubsetDraw draw{&record.mesh, 0};
    DrawSubset(&draw);
    return;
  }
  // Every subset shows slot 0's texture with its own slot's material.
  for (size_t i = 0; i < mesh.texture_slots.size(); ++i) {
    const GlTextureRecord* texture = FindGlTexture(mesh.texture_slots[i]);
    SetMaterial(texture ? texture->material : mesh.material);
    if (i == 0) d.textures[0] = texture ? texture->texture : nullptr;
    SubsetDraw draw{&record.mesh, i};
    DrawSubset(&draw);
  }
}

void PlainPass() {
  // DrawMesh sets depth writing from each mesh, so the caller's value is saved here and put back
  // after the loop.
  const uint32_t zwrite = gl_device.render[d3d::kZWriteEnable];
  for (const GlMeshRecord& mesh : gl_engine.meshes.records) DrawMesh(mesh, 0);
  gl_device.render[d3d::kZWriteEnable] = zwrite;
}

GlTextureRecord* ShadowMap() { return FindGlTexture(shadows.shadow_map); }

void SetMatrix(const char* name, const Matrix4& matrix) { SetEffectMatrix(shadows.shadow_effect, name, &matrix.m[0][0]); }

// The map's record stays in the list with a null texture, so its handle remains valid and
// MakeShadowObjects can refill it; the white texture goes together with its record.
void ReleaseShadowObjects() {
  if (GlTextureRecord* map = ShadowMap()) {
    DeleteGlTexture(map->texture);
    map->texture = nullptr;
  }
  if (GlTextureRecord* white = FindGlTexture(shadows.scene_white)) {
    DeleteGlTexture(white->texture);
    gl_engine.textures.Remove(white);
  }
  shadows.scene_white = 0;
}

void ShadowPass(LightRecord& light) {
  GlDevice& d = gl_device;
  const Handle effect = shadows.shadow_effect;
  SetEffectFloat(effect, "SHADOW_EPSILON", shadows.shadow_epsilon);
  const Matrix4 saved_view = d.view, saved_projection = d.projection;
  GlTextureRecord* map = ShadowMap();
  if (map && map->texture && gl_engine.shadow_depth) {
    SetGlDepth(gl_engine.shadow_depth);
    SetGlRenderTarget(map->texture);
    SetEffectTechnique(effect, "RenderShadow");
    ClearGl(true, true, 0xFF000000, 1.0f);
    SetMatrix("g_mProj", light.light_proj);
    for (const GlMeshRecord& mesh : gl_engine.meshes.records) {
      SetMatrix("g_mWorldView", Multiply(mesh.record.world, light.light_view));
      DrawMesh(mesh, effect);
    }
    SetGlDepth(nullptr);
    SetGlRenderTarget(nullptr);
    ClearGl(false, true, 0, 1.0f);
  }
  Matrix4 view_inverse;
  Inverse(saved_view, &view_inverse);
  const Vec3 dir = light.light.direction;
  const Vec3 light_dir{std::fabs(dir.x), -std::fabs(dir.y), std::fabs(dir.z)};
  SetEffectTechnique(effect, "RenderScene");
  SetEffectVector3(effect, "g_vLightPos", &light.light.position.x);
  SetEffectVector3(effect, "g_vLightDir", &light_dir.x);
  // Leads from camera space back to world, then to the light's view and its projection, since the
  // scene is drawn in camera space.
  SetMatrix("g_mViewToLightProj", Multiply(Multiply(view_inverse, light.light_view), light.light_proj));
  SetEffectTexture(effect, "g_txShadow", shadows.shadow_map);
  for (const GlMeshRecord& mesh : gl_engine.meshes.records) {
    SetMatrix("g_mWorldView", Multiply(mesh.record.world, saved_view));
    // The shadow step left the light's projection in this parameter.
    SetMatrix("g_mProj", saved_projection);
    const Handle slot = mesh.record.texture_slots.empty() ? 0 : mesh.record.texture_slots[0];
    const GlTextureRecord* texture = FindGlTexture(slot);
    // A record can exist without a picture, as when a model's file could not be read; colour and
    // texture then fall back to the mesh's diffuse and plain white.
    const bool pictured = texture && texture->texture;
    const Colour4& colour = pictured ? texture->material.diffuse : mesh.record.material.diffuse;
    SetEffectVector4(effect, "g_vMaterial", &colour.r);
    SetEffectTexture(effect, "g_txScene", pictured ? slot : shadows.scene_white);
    DrawMesh(mesh, effect);
  }
  d.view = saved_view;
  d.projection = saved_projection;
}

}  // namespace

int EnableShadows(int on) {
  if (!gl_device.ready) return 0;
  if (on == 0) {
    if (shadows.shadows_on) ReleaseShadowObjects();
    shadows.shadows_on = 0;
    return 1;
  }
  if (shadows.shadows_on) return 1;
  shadows.shadow_effect = CreateEffect(kShadowEffectSource);
  if (!shadows.shadow_effect || !MakeShadowObjects()) return 0;
  // Set last, so a failed start leaves shadow mode off and DrawGlMeshes on the plain pass.
  shadows.shadows_on = 1;
  return 1;
}

bool MakeShadowObjects() {
  shadows.scene_white = CreateTexture(256, 256, 0xFFFFFFFF);
  if (!shadows.shadow_map) shadows.shadow_map = AppendGlTexture(nullptr, 0.0f);
  GlTextureRecord* map = ShadowMap();
  map->texture = CreateGlTexture(kShadowMapSize, kShadowMapSize, kFormatR32F, 1, nullptr);
  map->render_target = 1;
  if (!gl_engine.shadow_depth) gl_engine.shadow_depth = CreateGlDepth(kShadowMapSize, kShadowMapSize, true);
  if (!map->texture || !gl_engine.shadow_depth || !shadows.scene_white) {
    ReleaseShadowObjects();
    return false;
  }
  return true;
}

void DrawGlMeshes() {
  LightRecord* light = gl_engine.lights.records.empty() ? nullptr : &gl_engine.lights.records.front();
  // The order matters: light is tested before it is dereferenced, and ShadowLightMatrices runs
  // last, writing the matrices ShadowPass reads into the light's record.
  if (!shadows.shadows_on || !light || !FindEffect(shadows.shadow_effect) ||
      !ShadowLightMatrices(*light, &light->light_view, &light->light_proj)) {
    PlainPass();
    return;
  }
  ShadowPass(*light);
}

bool DrawMeshes() {
  DrawGlMeshes();
  return true;
}
