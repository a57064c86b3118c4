/*
 * Turns a handle into a float pointer for effects, or null when the lookup fails. The non-const
 * getters point straight into the scene's record, so a write through them changes it. Products and
 * transposes are computed anew at each call, into a buffer shared by all meshes or, for cameras,
 * into the record.
 */
#include "engine/entity_matrices.h"

#include <d3d9.h>

#include "engine/effects.h"
#include "engine/engine_state.h"
#include "engine/mesh_direct3d.h"
#include "engine/scene_state.h"

namespace {

// Shared by the plain and the transposed product: a caller that needs both must copy the first.
Matrix4 wvp_buffer;
Matrix4 world_t_buffer;

const float* WorldViewProj(Handle mesh, bool transposed) {
  const MeshRecord* record = scene.meshes.Find(mesh);
  if (!record || !engine.device) return nullptr;
  D3DMATRIX view, projection;
  // View and projection come from the device, not from a camera record, so the result follows
  // whatever was set there last.
  engine.device->GetTransform(D3DTS_VIEW, &view);
  engine.device->GetTransform(D3DTS_PROJECTION, &projection);
  wvp_buffer = Multiply(Multiply(record->world, FromD3DMatrix(view)), FromD3DMatrix(projection));
  if (transposed) wvp_buffer = Transpose(wvp_buffer);
  return &wvp_buffer.m[0][0];
}

}  // namespace

const float* EntityWorldViewProj(Handle mesh) { return WorldViewProj(mesh, false); }
const float* EntityWorldViewProjT(Handle mesh) { return WorldViewProj(mesh, true); }

float* EntityMatrix(Handle mesh) {
  MeshRecord* record = scene.meshes.Find(mesh);
  return record ? &record->world.m[0][0] : nullptr;
}

const float* EntityMatrixT(Handle mesh) {
  const MeshRecord* record = scene.meshes.Find(mesh);
  if (!record) return nullptr;
  world_t_buffer = Transpose(record->world);
  return &world_t_buffer.m[0][0];
}

float* LightDirection(Handle light) {
  LightRecord* record = scene.lights.Find(light);
  return record ? &record->light.direction.x : nullptr;
}

float* LightProjection(Handle light) {
  LightRecord* record = scene.lights.Find(light);
  return record ? &record->light_proj.m[0][0] : nullptr;
}

float* CameraView(Handle camera) {
  CameraRecord* record = scene.cameras.Find(camera);
  return record ? &record->view.m[0][0] : nullptr;
}

const float* CameraViewT(Handle camera) {
  CameraRecord* record = scene.cameras.Find(camera);
  if (!record) return nullptr;
  // Kept per camera, so two cameras' transposes can be held together; a later write to the view
  // shows here after another call.
  record->view_t = Transpose(record->view);
  return &record->view_t.m[0][0];
}

float* CameraProjection(Handle camera) {
  CameraRecord* record = scene.cameras.Find(camera);
  return record ? &record->projection.m[0][0] : nullptr;
}

float* CameraPosition(Handle camera) {
  CameraRecord* record = scene.cameras.Find(camera);
  return record ? &record->eye.x : nullptr;
}

int SetEntityEffect(Handle effect, Handle mesh) {
  MeshRecord* record = scene.meshes.Find(mesh);
  // Effect 0 skips the lookup and clears the mesh's effect; an unknown effect leaves the old one
  // in place.
  if (!record || (effect != 0 && !FindEffect(effect))) return 0;
  record->effect = effect;
  return 1;
}
