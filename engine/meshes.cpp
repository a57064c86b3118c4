// Meshes, camera, lights and fog on the device.
#include "engine/meshes.h"

#include <d3d9.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "engine/entity_rules.h"
#include "engine/mesh_direct3d.h"
#include "geometry/mesh_normals.h"
#include "geometry/primitives.h"
#include "engine/scene_state.h"

// Creates the scene's meshes, cameras, lights and fog and applies changes to them. The scene
// object defined here is shared with the drawing passes, which read meshes from their records, so
// moving a mesh only edits its record. Lights, camera transforms and fog are also held by the
// device and must be sent to it after a change. A device reset wipes them, so creating any of the
// three makes sure that a callback is registered to replay them from the records.
SceneState scene;

// The conversions below copy bytes, so the engine's structures must keep Direct3D's size and field
// order. Only the size is checked here: for the light, 4 + 3 x 16 + 2 x 12 + 7 x 4 = 104 bytes.
static_assert(sizeof(D3DMATRIX) == sizeof(Matrix4));
static_assert(sizeof(D3DMATERIAL9) == sizeof(Material));
static_assert(sizeof(D3DLIGHT9) == sizeof(LightParams));

D3DMATRIX ToD3DMatrix(const Matrix4& matrix) {
  D3DMATRIX out;
  std::memcpy(&out, &matrix, sizeof out);
  return out;
}

Matrix4 FromD3DMatrix(const D3DMATRIX& matrix) {
  Matrix4 out;
  std::memcpy(&out, &matrix, sizeof out);
  return out;
}

D3DMATERIAL9 ToD3DMaterial(const Material& material) {
  D3DMATERIAL9 out;
  std::memcpy(static_cast<void*>(&out), &material, sizeof out);
  return out;
}

Material FromD3DMaterial(const D3DMATERIAL9& material) {
  Material out;
  std::memcpy(static_cast<void*>(&out), &material, sizeof out);
  return out;
}

DeviceMesh* CreateEngineMesh(const MeshData& data) {
  return CreateDeviceMesh(data.vertices.data(), static_cast<uint32_t>(data.vertices.size()), sizeof(EngineVertex),
                          kEngineVertexFormat, data.indices.data(), static_cast<uint32_t>(data.TriangleCount()));
}

MeshRecord& AppendMesh(DeviceMesh* mesh) {
  MeshRecord& record = scene.meshes.Append();
  record.mesh = mesh;
  record.vertex_size = mesh->vertex_size;
  return record;
}

namespace {

// A shape of the engine's own: its diffuse material is its vertex colour
// (white), which fixed-function drawing takes from the vertices anyway;
// the shadow pass lights it through the material.
MeshRecord& AppendPrimitive(DeviceMesh* mesh) {
  MeshRecord& record = AppendMesh(mesh);
  record.material.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  return record;
}

MeshRecord* FindMesh(Handle handle) { return scene.meshes.Find(handle); }
LightRecord* FindLight(Handle handle) { return scene.lights.Find(handle); }

D3DLIGHT9 ToD3DLight(const LightParams& light) {
  D3DLIGHT9 out;
  std::memcpy(&out, &light, sizeof out);
  return out;
}

// Sends the whole light, since the device keeps its own copy: a change to the record does not show
// in fixed-function drawing until this is called.
void SetDeviceLight(const LightRecord& light) {
  const D3DLIGHT9 d3d_light = ToD3DLight(light.light);
  DEVICE_CALL("SetLight", engine.device->SetLight(static_cast<DWORD>(light.index), &d3d_light));
}

void SetCameraTransforms(const CameraRecord& camera) {
  const D3DMATRIX projection = ToD3DMatrix(camera.projection), view = ToD3DMatrix(camera.view);
  engine.device->SetTransform(D3DTS_PROJECTION, &projection);
  engine.device->SetTransform(D3DTS_VIEW, &view);
}

void SetFogStates(const FogSetting& fog) {
  IDirect3DDevice9* d = engine.device;
  // Render states are DWORDs, and the fog distances go in as the bits of the float, not as a
  // converted number: 1.0f is passed as 0x3F800000.
  DWORD start, end;
  std::memcpy(&start, &fog.start, sizeof start);
  std::memcpy(&end, &fog.end, sizeof end);
  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGCOLOR, fog.colour);
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  d->SetRenderState(D3DRS_FOGSTART, start);
  d->SetRenderState(D3DRS_FOGEND, end);
}

// After a device reset: the lights, the active camera's transforms and the
// fog, all of which the reset returned to the device's defaults. (Managed
// meshes need nothing.)
void RestoreScene(void*) {
  for (const LightRecord& light : scene.lights.records) {
    SetDeviceLight(light);
    DEVICE_CALL("LightEnable", engine.device->LightEnable(static_cast<DWORD>(light.index), TRUE));
  }
  for (const CameraRecord& camera : scene.cameras.records)
    if (camera.active) SetCameraTransforms(camera);
  if (scene.fog.on) SetFogStates(scene.fog);
}

void KeepSceneAcrossResets() {
  // One registration serves camera, lights and fog alike, because RestoreScene goes through
  // whatever the scene holds at that time. Nothing has to be released before a reset, hence the
  // empty first callback.
  if (scene.reset_registered) return;
  RegisterDeviceResource([](void*) {}, RestoreScene, nullptr);
  scene.reset_registered = 1;
}

// One of the engine's shapes on the device, its normals computed when
// `compute_normals`.
Handle FromOwnShape(MeshData data, bool compute_normals) {
  if (compute_normals) ComputeNormals(data);
  DeviceMesh* mesh = CreateEngineMesh(data);
  return mesh ? HandleOf(AppendPrimitive(mesh)) : 0;
}

MeshData WithRoundTexCoords(MeshData data) {
  for (EngineVertex& v : data.vertices) SetRoundTexCoords(v);
  return data;
}



}  // namespace

// ---- meshes

Handle CreateCube() {
  if (!engine.device) return 0;
  MeshData box = BuildBox(1.0f, 1.0f, 1.0f);
  // The table is indexed by vertex number, so it must follow the order in which BuildBox emits the
  // corners and be at least as long.
  for (size_t i = 0; i < box.vertices.size(); ++i)
    box.vertices[i].u = kCubeTexCoords[i][0], box.vertices[i].v = kCubeTexCoords[i][1];
  return FromOwnShape(std::move(box), true);
}

Handle CreateSphere(int segments) { return engine.device ? FromOwnShape(BuildSphere(segments), false) : 0; }

Handle CreateCylinder(int segments, float length) {
  if (!engine.device) return 0;
  return FromOwnShape(WithRoundTexCoords(BuildCylinder(length, ClampSegments(segments), 4)), true);
}

Handle CreateTorus(float inner_radius, float outer_radius, int segments) {
  if (!engine.device) return 0;
  const int n = ClampSegments(segments);
  return FromOwnShape(WithRoundTexCoords(BuildTorus(inner_radius, outer_radius, n, n)), true);
}

Handle CreateTeapot() { return engine.device ? FromOwnShape(BuildTeapot(), true) : 0; }

Handle CreatePyramid(float width, float height, float depth) {
  return engine.device ? FromOwnShape(BuildPyramid(width, height, depth), true) : 0;
}

void ReleaseMeshes() {
  ReleasedKind& kind = RecordRelease("meshes");
  for (MeshRecord& mesh : scene.meshes.records) {
    if (!mesh.mesh) continue;
    ++kind.objects;  // one mesh: its vertex and index buffers
    // Release returns the references still held, so a sum of 0 means that nothing else keeps a
    // buffer. The pointers are cleared before ReleaseDeviceMesh so that it cannot release them a
    // second time.
    if (mesh.mesh->vertices) kind.references_left += mesh.mesh->vertices->Release();
    if (mesh.mesh->indices) kind.references_left += mesh.mesh->indices->Release();
    mesh.mesh->vertices = nullptr;
    mesh.mesh->indices = nullptr;
    ReleaseDeviceMesh(mesh.mesh);
    mesh.mesh = nullptr;
  }
  // Handles are record addresses, so every mesh, camera and light handle is dead from here on.
  scene.meshes.Clear();
  scene.cameras.Clear();
  scene.lights.Clear();
}

int ScaleMesh(Handle handle, float sx, float sy, float sz) {
  MeshRecord* record = FindMesh(handle);
  // Written as a negated test so that a NaN size is refused along with zero and negative ones.
  if (!record || !record->mesh || !(sx > 0.0f && sy > 0.0f && sz > 0.0f)) return 0;
  // The callback has no captures, so the sizes go in and the outcome comes back through this
  // struct. scaled starts false, which makes the result 0 if the callback is not run.
  struct Scaling {
    float sx, sy, sz;
    bool scaled;
  } scaling{sx, sy, sz, false};
  EditMeshVertices(
      *record->mesh,
      [](uint8_t* vertices, const DeviceMesh& mesh, void* context) {
        auto& s = *static_cast<Scaling*>(context);
        s.scaled = ScalePositions(vertices, mesh.vertex_count, mesh.vertex_size, s.sx, s.sy, s.sz);
      },
      &scaling);
  return scaling.scaled ? 1 : 0;
}

int PositionEntity(Handle entity, float x, float y, float z) {
  if (MeshRecord* mesh = FindMesh(entity)) {
    mesh->world.m[3][0] = x, mesh->world.m[3][1] = y, mesh->world.m[3][2] = z;
    return 1;
  }
  LightRecord* light = FindLight(entity);
  if (!light) return 0;
  light->light.position = Vec3{x, y, z};
  SetDeviceLight(*light);
  return 1;
}

int RotateEntity(Handle entity, float ax, float ay, float az, int set) {
  if (MeshRecord* mesh = FindMesh(entity)) {
    // Turns are stored as yaw, pitch, roll but arrive pitch first: (10, 20, 30) becomes yaw 20,
    // pitch 10, roll 30. A set other than 0 or 1 changes neither turn.
    if (set == 0) mesh->turn = Vec3{ay, ax, az};
    if (set == 1) mesh->pre_turn = Vec3{ay, ax, az};
    RebuildWorld(*mesh);
    return 1;
  }
  LightRecord* light = FindLight(entity);
  if (!light) return 0;
  // A light takes the angles the other way round, yaw from ax and pitch from ay; az and set are
  // ignored.
  light->yaw = ax;
  light->pitch = ay;
  light->light.direction = LightDirectionOf(light->yaw, light->pitch);
  SetDeviceLight(*light);
  return 1;
}

int TurnEntity(Handle entity, float ax, float ay, float az) {
  MeshRecord* mesh = FindMesh(entity);
  LightRecord* light = mesh ? nullptr : FindLight(entity);
  if (!mesh && !light) return 0;
  if (!TurnsThisFrame(engine.timing)) return 0;
  const Vec3 step{TurnStep(engine.timing, ax), TurnStep(engine.timing, ay), TurnStep(engine.timing, az)};
  if (mesh) {
    mesh->turn = AddTurn(mesh->turn, Vec3{step.y, step.x, step.z});
    RebuildWorld(*mesh);
    return 1;
  }
  // A light has no roll: az is added to a placeholder 0 and dropped.
  const Vec3 angles = AddTurn(Vec3{light->yaw, light->pitch, 0}, step);
  light->yaw = angles.x;
  light->pitch = angles.y;
  light->light.direction = LightDirectionOf(light->yaw, light->pitch);
  SetDeviceLight(*light);
  return 1;
}

int HideEntity(Handle handle, int value) {
  MeshRecord* mesh = FindMesh(handle);
  if (!mesh) return 0;
  // Only the low byte is kept, and DrawMesh skips a mesh only at exactly 1: 257 hides it, while 2
  // or 256 leaves it drawn.
  mesh->hidden = static_cast<uint8_t>(value & 0xFF);
  return 1;
}

int EntityTexture(Handle handle, Handle texture) {
  MeshRecord* mesh = FindMesh(handle);
  if (!mesh || (texture != 0 && !engine.textures.Find(texture))) return 0;
  SetSlotTexture(*mesh, texture);
  return 1;
}

bool SetMeshDrawOrder(Handle handle, int where) {
  MeshRecord* mesh = FindMesh(handle);
  if (!mesh) return false;
  // The passes draw the list from front to back, so a mesh at the end is drawn last. Any value
  // other than 1 moves it to the start.
  if (where == 1)
    scene.meshes.MoveToEnd(mesh);
  else
    scene.meshes.MoveToStart(mesh);
  return true;
}

// ---- camera, lights, fog

Handle CreateCamera(float zoom) {
  if (!engine.device) return 0;
  D3DVIEWPORT9 viewport;
  // Asked before anything is changed, so a failure leaves the earlier camera active.
  if (!DEVICE_CALL("GetViewport", engine.device->GetViewport(&viewport))) return 0;
  // At most one camera stays active, so RestoreScene sends one set of transforms and not several
  // over each other.
  for (CameraRecord& camera : scene.cameras.records) camera.active = 0;
  CameraRecord& camera = scene.cameras.Append();
  camera.zoom = zoom;
  camera.view_width = static_cast<int32_t>(viewport.Width - viewport.X);
  camera.view_height = static_cast<int32_t>(viewport.Height - viewport.Y);
  engine.screen_w = camera.view_width;
  engine.screen_h = camera.view_height;
  // Worked out from the record, so zoom and view size must be stored in it first.
  camera.projection = CameraProjectionFor(camera);
  camera.active = 1;
  camera.view = LookAtLH(camera.eye, camera.target, camera.up);
  SetCameraTransforms(camera);
  KeepSceneAcrossResets();
  return HandleOf(camera);
}

Handle CreateLight(int kind) {
  if (!engine.device) return 0;
  LightRecord& light = scene.lights.Append();
  light.light = LightOfKind(kind);
  // Counted after appending, so the first light gets index 1 and the second 2. Indices stay
  // distinct because lights are not removed singly here, only cleared together in ReleaseMeshes.
  light.index = static_cast<int32_t>(scene.lights.records.size());
  SetDeviceLight(light);
  DEVICE_CALL("LightEnable", engine.device->LightEnable(static_cast<DWORD>(light.index), TRUE));
  KeepSceneAcrossResets();
  return HandleOf(light);
}

int SetFog(int colour_bgr, float start, float end) {
  if (!engine.device) return 0;
  const uint32_t c = static_cast<uint32_t>(colour_bgr);
  // Swaps red and blue into Direct3D's ARGB order and sets alpha to full: 0x112233 (blue 11, green
  // 22, red 33) becomes 0xFF332211.
  scene.fog = FogSetting{1, 0xFF000000u | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF), start, end};
  SetFogStates(scene.fog);
  KeepSceneAcrossResets();
  return 0;
}
