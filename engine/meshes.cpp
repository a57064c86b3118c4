// Meshes, camera, lights and fog on the device.
#include "engine/meshes.h"

#include <d3dx9.h>

#include <cmath>
#include <cstring>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "engine/entity_rules.h"
#include "engine/mesh_direct3d.h"
#include "geometry/primitives.h"
#include "engine/scene_state.h"

SceneState scene;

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

ID3DXMesh* CreateEngineMesh(const MeshData& data) {
  ID3DXMesh* mesh = nullptr;
  if (!engine.device || data.vertices.empty() || data.indices.empty() ||
      !DEVICE_CALL("D3DXCreateMeshFVF",
                   D3DXCreateMeshFVF(static_cast<DWORD>(data.TriangleCount()), static_cast<DWORD>(data.vertices.size()),
                                     kEngineMeshOptions, kEngineVertexFormat, engine.device, &mesh)))
    return nullptr;
  void* vertices = nullptr;
  void* indices = nullptr;
  DWORD* attributes = nullptr;
  bool filled = false;
  if (DEVICE_CALL("ID3DXMesh::LockVertexBuffer", mesh->LockVertexBuffer(0, &vertices))) {
    std::memcpy(vertices, data.vertices.data(), data.vertices.size() * sizeof(EngineVertex));
    mesh->UnlockVertexBuffer();
    if (DEVICE_CALL("ID3DXMesh::LockIndexBuffer", mesh->LockIndexBuffer(0, &indices))) {
      std::memcpy(indices, data.indices.data(), data.TriangleCount() * 3 * sizeof(uint32_t));
      mesh->UnlockIndexBuffer();
      if (DEVICE_CALL("ID3DXMesh::LockAttributeBuffer", mesh->LockAttributeBuffer(0, &attributes))) {
        std::memset(attributes, 0, data.TriangleCount() * sizeof(DWORD));
        mesh->UnlockAttributeBuffer();
        filled = true;
      }
    }
  }
  if (!filled) {
    mesh->Release();
    return nullptr;
  }
  return mesh;
}

MeshRecord& AppendMesh(ID3DXMesh* mesh) {
  MeshRecord& record = scene.meshes.Append();
  record.mesh = mesh;
  record.vertex_size = mesh->GetNumBytesPerVertex();
  return record;
}

namespace {

// A shape of the engine's own: its diffuse material is its vertex colour
// (white), which fixed-function drawing takes from the vertices anyway;
// the shadow pass lights it through the material.
MeshRecord& AppendPrimitive(ID3DXMesh* mesh) {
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
  if (scene.reset_registered) return;
  RegisterDeviceResource([](void*) {}, RestoreScene, nullptr);
  scene.reset_registered = 1;
}

// Lets `edit` change every vertex of an engine-format mesh.
template <typename Edit>
bool EditVertices(ID3DXMesh* mesh, Edit edit) {
  void* data = nullptr;
  if (mesh->GetNumBytesPerVertex() != sizeof(EngineVertex) ||
      !DEVICE_CALL("ID3DXMesh::LockVertexBuffer", mesh->LockVertexBuffer(0, &data)))
    return false;
  auto* vertices = static_cast<EngineVertex*>(data);
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) edit(i, vertices[i]);
  mesh->UnlockVertexBuffer();
  return true;
}

bool ComputeNormals(ID3DXMesh* mesh) {
  return DEVICE_CALL("D3DXComputeNormals", D3DXComputeNormals(mesh, nullptr));
}

// One of the platform's shapes, in the engine's format: white vertices,
// texture coordinates from `tex_coords`, computed normals.
template <typename TexCoords>
Handle FromPlatformShape(const char* what, HRESULT made, ID3DXMesh* shape, TexCoords tex_coords) {
  if (!DEVICE_CALL(what, made) || !shape) return 0;
  ID3DXMesh* mesh = nullptr;
  const bool cloned = DEVICE_CALL("ID3DXMesh::CloneMeshFVF",
                                  shape->CloneMeshFVF(kEngineMeshOptions, kEngineVertexFormat, engine.device, &mesh));
  shape->Release();
  if (!cloned) return 0;
  const bool done = EditVertices(mesh,
                                 [&](DWORD i, EngineVertex& v) {
                                   v.diffuse = kPrimitiveColour;
                                   tex_coords(i, v);
                                 }) &&
                    ComputeNormals(mesh);
  if (!done) {
    mesh->Release();
    return 0;
  }
  return HandleOf(AppendPrimitive(mesh));
}

Handle FromOwnShape(const MeshData& data, bool compute_normals) {
  ID3DXMesh* mesh = CreateEngineMesh(data);
  if (!mesh) return 0;
  if (compute_normals && !ComputeNormals(mesh)) {
    mesh->Release();
    return 0;
  }
  return HandleOf(AppendPrimitive(mesh));
}

void RoundTexCoords(DWORD, EngineVertex& v) { SetRoundTexCoords(v); }

}  // namespace

// ---- meshes

Handle CreateCube() {
  if (!engine.device) return 0;
  ID3DXMesh* box = nullptr;
  const HRESULT made = D3DXCreateBox(engine.device, 1.0f, 1.0f, 1.0f, &box, nullptr);
  return FromPlatformShape("D3DXCreateBox", made, box, [](DWORD i, EngineVertex& v) {
    if (i < 24) v.u = kCubeTexCoords[i][0], v.v = kCubeTexCoords[i][1];
  });
}

Handle CreateSphere(int segments) { return engine.device ? FromOwnShape(BuildSphere(segments), false) : 0; }

Handle CreateCylinder(int segments, float length) {
  if (!engine.device) return 0;
  ID3DXMesh* cylinder = nullptr;
  const HRESULT made = D3DXCreateCylinder(engine.device, 1.0f, 1.0f, length,
                                          static_cast<UINT>(ClampSegments(segments)), 4, &cylinder, nullptr);
  return FromPlatformShape("D3DXCreateCylinder", made, cylinder, RoundTexCoords);
}

Handle CreateTorus(float inner_radius, float outer_radius, int segments) {
  if (!engine.device) return 0;
  ID3DXMesh* torus = nullptr;
  const UINT n = static_cast<UINT>(ClampSegments(segments));
  const HRESULT made = D3DXCreateTorus(engine.device, inner_radius, outer_radius, n, n, &torus, nullptr);
  return FromPlatformShape("D3DXCreateTorus", made, torus, RoundTexCoords);
}

// The platform's teapot is not the teapot everywhere: ours comes from the
// classic patches.
Handle CreateTeapot() { return engine.device ? FromOwnShape(BuildTeapot(), true) : 0; }

Handle CreatePyramid(float width, float height, float depth) {
  return engine.device ? FromOwnShape(BuildPyramid(width, height, depth), true) : 0;
}

void ReleaseMeshes() {
  ReleasedKind& kind = RecordRelease("meshes");
  for (MeshRecord& mesh : scene.meshes.records) ReleaseCounted(kind, mesh.mesh);
  scene.meshes.Clear();
  scene.cameras.Clear();
  scene.lights.Clear();
}

int ScaleMesh(Handle handle, float sx, float sy, float sz) {
  MeshRecord* record = FindMesh(handle);
  if (!record || !record->mesh || !(sx > 0.0f && sy > 0.0f && sz > 0.0f)) return 0;
  void* data = nullptr;
  if (!DEVICE_CALL("ID3DXMesh::LockVertexBuffer", record->mesh->LockVertexBuffer(0, &data))) return 0;
  const bool scaled = ScalePositions(static_cast<uint8_t*>(data), record->mesh->GetNumVertices(),
                                     record->mesh->GetNumBytesPerVertex(), sx, sy, sz);
  record->mesh->UnlockVertexBuffer();
  return scaled ? 1 : 0;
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
    if (set == 0) mesh->turn = Vec3{ay, ax, az};
    if (set == 1) mesh->pre_turn = Vec3{ay, ax, az};
    RebuildWorld(*mesh);
    return 1;
  }
  LightRecord* light = FindLight(entity);
  if (!light) return 0;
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
  if (!DEVICE_CALL("GetViewport", engine.device->GetViewport(&viewport))) return 0;
  for (CameraRecord& camera : scene.cameras.records) camera.active = 0;
  CameraRecord& camera = scene.cameras.Append();
  camera.zoom = zoom;
  camera.view_width = static_cast<int32_t>(viewport.Width - viewport.X);
  camera.view_height = static_cast<int32_t>(viewport.Height - viewport.Y);
  engine.screen_w = camera.view_width;
  engine.screen_h = camera.view_height;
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
  light.index = static_cast<int32_t>(scene.lights.records.size());
  SetDeviceLight(light);
  DEVICE_CALL("LightEnable", engine.device->LightEnable(static_cast<DWORD>(light.index), TRUE));
  KeepSceneAcrossResets();
  return HandleOf(light);
}

int SetFog(int colour_bgr, float start, float end) {
  if (!engine.device) return 0;
  const uint32_t c = static_cast<uint32_t>(colour_bgr);
  scene.fog = FogSetting{1, 0xFF000000u | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF), start, end};
  SetFogStates(scene.fog);
  KeepSceneAcrossResets();
  return 0;
}
