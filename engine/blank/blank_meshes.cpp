// The engine stand-in's 3D side: meshes, camera and lights as bare records,
// models read by the real platform-free readers (so a headless run reads a
// template's model as the player does), and shadows that never switch on.
#include <deque>

#include "engine/entity_matrices.h"
#include "engine/mesh_passes.h"
#include "engine/meshes.h"
#include "models/model_readers.h"
#include "engine/render_states.h"
#include "engine/blank/blank_effects.h"
#include "engine/blank/blank_engine.h"

namespace {

// A deque does not move its elements when it grows at the end, so pointers from BlankEntityOf and
// MatrixOf stay good until ResetBlankMeshes.
std::deque<BlankEntity> entities;

Handle NewEntity() { return HandleOf(entities.emplace_back()); }

// Serves two uses: the movement calls only ask whether it is null, to accept or refuse a handle,
// and the matrix getters hand the pointer out.
float* MatrixOf(Handle entity) {
  BlankEntity* e = BlankEntityOf(entity);
  return e ? e->matrix : nullptr;
}

}  // namespace

// Searches the list from the start, so a lookup costs more with each entity made; an unknown
// handle gives null.
BlankEntity* BlankEntityOf(Handle entity) {
  for (BlankEntity& e : entities)
    if (HandleOf(e) == entity) return &e;
  return nullptr;
}

Handle CreateCube() { return NewEntity(); }
Handle CreateSphere(int) { return NewEntity(); }
Handle CreateCylinder(int, float) { return NewEntity(); }
Handle CreateTorus(float, float, int) { return NewEntity(); }
Handle CreateTeapot() { return NewEntity(); }
Handle CreatePyramid(float, float, float) { return NewEntity(); }

Handle LoadMeshFromMemory(const void* data, int length) {
  // The length is checked before the cast, as a negative one would turn into a huge size.
  if (!data || length <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const size_t size = static_cast<size_t>(length);
  switch (DetectModelFormat(bytes, size)) {
    // The model is read only to learn whether it is well formed. What was read is dropped, and the
    // entity starts with an identity matrix like every other.
    case ModelFormat::k3ds: return Read3ds(bytes, size).ok ? NewEntity() : 0;
    case ModelFormat::kB3d: return ReadB3d(bytes, size).ok ? NewEntity() : 0;
    case ModelFormat::kX: return NewEntity();  // the platform's loader: taken as it loads
    default: return 0;
  }
}

// This and the three movement calls below check the handle and leave the matrix alone, so a caller
// reading it back sees no movement.
int ScaleMesh(Handle mesh, float, float, float) { return MatrixOf(mesh) ? 1 : 0; }
int PositionEntity(Handle entity, float, float, float) { return MatrixOf(entity) ? 1 : 0; }
int RotateEntity(Handle entity, float, float, float, int) { return MatrixOf(entity) ? 1 : 0; }
int TurnEntity(Handle entity, float, float, float) { return MatrixOf(entity) ? 1 : 0; }
int HideEntity(Handle mesh, int value) {
  BlankEntity* e = BlankEntityOf(mesh);
  if (!e) return 0;
  e->hidden = value;
  return 1;
}

int EntityTexture(Handle mesh, Handle texture) {
  BlankEntity* e = BlankEntityOf(mesh);
  if (!e) return 0;
  // The texture handle is stored unchecked, whereas SetEntityEffect refuses an effect it does not
  // know.
  e->texture = texture;
  return 1;
}
Handle CreateCamera(float) { return NewEntity(); }
Handle CreateLight(int) { return NewEntity(); }
int SetFog(int, float, float) { return 1; }
// Accepts 0 or 1 for a known mesh, but keeps no order.
bool SetMeshDrawOrder(Handle mesh, int where) { return MatrixOf(mesh) && (where == 0 || where == 1); }

// Turning shadows off succeeds and turning them on returns 0, so callers take the path without
// shadows.
int EnableShadows(int on) { return on == 0 ? 1 : 0; }
bool DrawMeshes() { return true; }
bool MakeShadowObjects() { return false; }
int SetDeviceRenderState(RenderState, uint32_t) { return 1; }
int SetDeviceRenderStateFloat(RenderState, float) { return 1; }

// This getter and those down to CameraProjection and CameraPosition return the same 16 floats of
// the entity, the transposed ones included. A write through EntityMatrix therefore shows in all of
// them. An untouched camera's position reads 1, 0, 0, the first row of the identity.
const float* EntityWorldViewProj(Handle mesh) { return MatrixOf(mesh); }
const float* EntityWorldViewProjT(Handle mesh) { return MatrixOf(mesh); }
float* EntityMatrix(Handle mesh) { return MatrixOf(mesh); }
const float* EntityMatrixT(Handle mesh) { return MatrixOf(mesh); }
float* LightDirection(Handle light) { return MatrixOf(light); }
float* LightProjection(Handle light) { return MatrixOf(light); }
float* CameraView(Handle camera) { return MatrixOf(camera); }
const float* CameraViewT(Handle camera) { return MatrixOf(camera); }
float* CameraProjection(Handle camera) { return MatrixOf(camera); }
float* CameraPosition(Handle camera) { return MatrixOf(camera); }
int SetEntityEffect(Handle effect, Handle mesh) {
  BlankEntity* e = BlankEntityOf(mesh);
  // Effect 0 takes the effect off the mesh; any other handle must belong to a live effect, or the
  // old one stays.
  if (!e || (effect != 0 && !BlankEffectOf(effect))) return 0;
  e->effect = effect;
  return 1;
}

void ResetBlankMeshes() { entities.clear(); }
