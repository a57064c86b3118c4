// Meshes, camera, lights, fog and the matrices the effects are fed with,
// on the second engine. The geometry is the engine's own (geometry/,
// models/); the records and their rules are the Windows engine's
// (entity_rules.h).
#include "engine/meshes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/effects.h"
#include "engine/entity_matrices.h"
#include "engine/entity_rules.h"
#include "engine/gles/gl_engine.h"
#include "engine/gles/gl_pictures.h"
#include "geometry/mesh_normals.h"
#include "geometry/primitives.h"
#include "models/model_readers.h"

namespace {

// Builds or loads meshes, moves them and the lights, and sets up camera and fog. A shape or a read
// model goes through AppendMesh, which keeps the vertices on the CPU and uploads them; later calls
// find the record by handle and return a zero or null result when it is unknown. Lights, camera
// and fog live in gl_engine records, and the copies in gl_device that drawing uses are refreshed
// by SetDeviceLight, SetCameraTransforms and SetFogStates. The matrix getters return pointers into
// records or into shared buffers.
GlMeshRecord* FindMesh(Handle handle) { return gl_engine.meshes.Find(handle); }
LightRecord* FindLight(Handle handle) { return gl_engine.lights.Find(handle); }

// Makes the two buffers on the first call and refills the same ones afterwards, so ScaleMesh can
// call it again.
void UploadMesh(GlMesh& mesh) {
  if (!mesh.buffers.vertices) glGenBuffers(1, &mesh.buffers.vertices);
  if (!mesh.buffers.indices) glGenBuffers(1, &mesh.buffers.indices);
  // The index buffer binding belongs to the bound vertex array, so the engine's own is bound
  // first; otherwise the binding would land in whichever one was current.
  glBindVertexArray(gl_device.vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.buffers.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(EngineVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4), mesh.indices.data(),
               GL_STATIC_DRAW);
  mesh.buffers.index_count = static_cast<int>(mesh.indices.size());
}

GlMeshRecord& AppendMesh(MeshData&& data) {
  GlMeshRecord& record = gl_engine.meshes.Append();
  record.mesh.vertices = std::move(data.vertices);
  record.mesh.indices = std::move(data.indices);
  record.mesh.layout = LayoutOfFvf(kEngineVertexFormat);
  // One subset covers the whole mesh: 36 indices give first 0 and count 36.
  record.mesh.subsets = {{0, static_cast<int>(record.mesh.indices.size())}};
  UploadMesh(record.mesh);
  return record;
}

Handle FromOwnShape(MeshData data, bool compute_normals) {
  if (!gl_device.ready || data.vertices.empty() || data.indices.empty()) return 0;
  if (compute_normals) ComputeNormals(data);
  GlMeshRecord& record = AppendMesh(std::move(data));
  record.record.material.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  return HandleOf(record);
}

MeshData WithRoundTexCoords(MeshData data) {
  for (EngineVertex& v : data.vertices) SetRoundTexCoords(v);
  return data;
}

void SetDeviceLight(const LightRecord& light) {
  // index counts from 1 and the device has eight lights: light 1 goes to slot 0, while light 9
  // keeps its record but does not reach the device.
  if (light.index >= 1 && light.index <= 8) gl_device.lights[light.index - 1] = light.light;
}

// A texture file a model names, read from the current folder; the record
// stays without a picture when it cannot be read.
GlTextureRecord& ModelTexture(const std::string& file) {
  GlTextureRecord& texture = gl_engine.textures.Append();
  texture.material = kZeroMaterial;
  texture.file_name = file;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    // Reads 64 KiB at a time and stops at 64 MiB: after 1024 full chunks the size test fails and
    // the rest of the file is left out.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < (64u << 20))
      bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    DecodedPicture picture;
    if (DecodePicture(bytes.data(), bytes.size(), &picture))
      texture.texture = CreateGlTexture(picture.width, picture.height, kFormatA8R8G8B8, 0, picture.argb.data());
    // This is state of sampler 0, not of the texture, so it also holds for other textures drawn
    // there until it is changed.
    if (texture.texture) gl_device.sampler[0][d3d::kMinFilter] = gl_device.sampler[0][d3d::kMagFilter] = 2;
  }
  return texture;
}

Handle LoadOwnFormat(ModelRead model, bool texture_takes_material) {
  if (!model.ok) return 0;
  GlMeshRecord& record = AppendMesh(std::move(model.mesh));
  record.record.material = model.material;
  const std::string file = TextureFilePart(model.texture_name);
  if (!file.empty()) {
    GlTextureRecord& texture = ModelTexture(file);
    // DrawMesh takes the material from the slot's texture record, not from the mesh, so the
    // model's is copied there when it is to apply.
    if (texture_takes_material || !texture.texture) texture.material = record.record.material;
    record.record.texture_slots[0] = HandleOf(texture);
  }
  return HandleOf(record);
}

void SetCameraTransforms(const CameraRecord& camera) {
  gl_device.projection = camera.projection;
  gl_device.view = camera.view;
}

void SetFogStates(const FogSetting& fog) {
  uint32_t* r = gl_device.render;
  r[d3d::kFogEnable] = 1;
  r[d3d::kFogColor] = fog.colour;
  r[d3d::kFogTableMode] = 3;  // linear
  // Render states are 32-bit integers, so the floats go in bit for bit: 1.0 is stored as
  // 0x3F800000, where a cast would store 1.
  std::memcpy(&r[d3d::kFogStart], &fog.start, 4);
  std::memcpy(&r[d3d::kFogEnd], &fog.end, 4);
}

// Shared by EntityWorldViewProj and EntityWorldViewProjT: a pointer from either shows the newest
// result, so a caller needing two must copy the first.
Matrix4 wvp_buffer;
Matrix4 world_t_buffer;

const float* WorldViewProj(Handle mesh, bool transposed) {
  const GlMeshRecord* record = FindMesh(mesh);
  if (!record || !gl_device.ready) return nullptr;
  wvp_buffer = Multiply(Multiply(record->record.world, gl_device.view), gl_device.projection);
  if (transposed) wvp_buffer = Transpose(wvp_buffer);
  return &wvp_buffer.m[0][0];
}

}  // namespace

// ---- meshes

Handle CreateCube() {
  MeshData box = BuildBox(1.0f, 1.0f, 1.0f);
  // The table is read by vertex number, so it needs an entry for each vertex BuildBox makes, in
  // the same order.
  for (size_t i = 0; i < box.vertices.size(); ++i)
    box.vertices[i].u = kCubeTexCoords[i][0], box.vertices[i].v = kCubeTexCoords[i][1];
  return FromOwnShape(std::move(box), true);
}

Handle CreateSphere(int segments) { return FromOwnShape(BuildSphere(segments), false); }

Handle CreateCylinder(int segments, float length) {
  return FromOwnShape(WithRoundTexCoords(BuildCylinder(length, ClampSegments(segments), 4)), true);
}

Handle CreateTorus(float inner_radius, float outer_radius, int segments) {
  const int n = ClampSegments(segments);
  return FromOwnShape(WithRoundTexCoords(BuildTorus(inner_radius, outer_radius, n, n)), true);
}

Handle CreateTeapot() { return FromOwnShape(BuildTeapot(), true); }
Handle CreatePyramid(float width, float height, float depth) {
  return FromOwnShape(BuildPyramid(width, height, depth), true);
}

Handle LoadMeshFromMemory(const void* data, int length) {
  if (!gl_device.ready || !data || length <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const auto size = static_cast<size_t>(length);
  switch (DetectModelFormat(bytes, size)) {
    case ModelFormat::k3ds: return LoadOwnFormat(Read3ds(bytes, size), true);
    case ModelFormat::kB3d: return LoadOwnFormat(ReadB3d(bytes, size), false);
    case ModelFormat::kX:
      RecordGlError(kErrorXModel, "X MODEL: the model could not be read");
      return 0;
    default: return 0;
  }
}

int ScaleMesh(Handle handle, float sx, float sy, float sz) {
  GlMeshRecord* record = FindMesh(handle);
  // Written as a negated test so that NaN fails too, along with zero and negative factors.
  if (!record || !(sx > 0.0f && sy > 0.0f && sz > 0.0f)) return 0;
  GlMesh& mesh = record->mesh;
  // The kept vertices are changed in place, so scales multiply: 2 and then 3 make 6.
  const bool scaled = ScalePositions(reinterpret_cast<uint8_t*>(mesh.vertices.data()), mesh.vertices.size(),
                                     sizeof(EngineVertex), sx, sy, sz);
  UploadMesh(mesh);
  return scaled ? 1 : 0;
}

int PositionEntity(Handle entity, float x, float y, float z) {
  if (GlMeshRecord* mesh = FindMesh(entity)) {
    // Row 3 holds the translation, as vectors are rows here.
    mesh->record.world.m[3][0] = x, mesh->record.world.m[3][1] = y, mesh->record.world.m[3][2] = z;
    return 1;
  }
  LightRecord* light = FindLight(entity);
  if (!light) return 0;
  light->light.position = Vec3{x, y, z};
  SetDeviceLight(*light);
  return 1;
}

int RotateEntity(Handle entity, float ax, float ay, float az, int set) {
  if (GlMeshRecord* mesh = FindMesh(entity)) {
    // The first two angles swap places, ax going into y and ay into x, so 90, 10, 0 is stored as
    // 10, 90, 0. For a light ax is the yaw, ay the pitch, and az is not used.
    if (set == 0) mesh->record.turn = Vec3{ay, ax, az};
    if (set == 1) mesh->record.pre_turn = Vec3{ay, ax, az};
    RebuildWorld(mesh->record);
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
  GlMeshRecord* mesh = FindMesh(entity);
  LightRecord* light = mesh ? nullptr : FindLight(entity);
  if (!mesh && !light) return 0;
  // In a frame that takes no turn the call changes nothing and returns 0, as for an unknown
  // handle.
  if (!TurnsThisFrame(gl_engine.timing)) return 0;
  const Vec3 step{TurnStep(gl_engine.timing, ax), TurnStep(gl_engine.timing, ay), TurnStep(gl_engine.timing, az)};
  if (mesh) {
    // step keeps the caller's order, so x and y swap here as in RotateEntity; the light below uses
    // it unswapped, as yaw and pitch.
    mesh->record.turn = AddTurn(mesh->record.turn, Vec3{step.y, step.x, step.z});
    RebuildWorld(mesh->record);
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
  GlMeshRecord* mesh = FindMesh(handle);
  if (!mesh) return 0;
  // Only the low byte is kept and DrawMesh hides on exactly 1: 257 hides, 256 and 2 do not.
  mesh->record.hidden = static_cast<uint8_t>(value & 0xFF);
  return 1;
}

int EntityTexture(Handle handle, Handle texture) {
  GlMeshRecord* mesh = FindMesh(handle);
  if (!mesh || (texture != 0 && !FindGlTexture(texture))) return 0;
  SetSlotTexture(mesh->record, texture);
  return 1;
}

bool SetMeshDrawOrder(Handle handle, int where) {
  GlMeshRecord* mesh = FindMesh(handle);
  if (!mesh) return false;
  // The mesh passes walk the list from the front, so the end means drawn last.
  if (where == 1) gl_engine.meshes.MoveToEnd(mesh);
  else gl_engine.meshes.MoveToStart(mesh);
  return true;
}

// ---- camera, lights, fog

Handle CreateCamera(float zoom) {
  if (!gl_device.ready) return 0;
  for (CameraRecord& camera : gl_engine.cameras.records) camera.active = 0;
  CameraRecord& camera = gl_engine.cameras.Append();
  camera.zoom = zoom;
  camera.view_width = gl_device.viewport.width - gl_device.viewport.x;
  camera.view_height = gl_device.viewport.height - gl_device.viewport.y;
  gl_engine.screen_w = camera.view_width;
  gl_engine.screen_h = camera.view_height;
  camera.projection = CameraProjectionFor(camera);
  camera.active = 1;
  camera.view = LookAtLH(camera.eye, camera.target, camera.up);
  SetCameraTransforms(camera);
  return HandleOf(camera);
}

Handle CreateLight(int kind) {
  if (!gl_device.ready) return 0;
  LightRecord& light = gl_engine.lights.Append();
  light.light = LightOfKind(kind);
  // Taken after the append, so the first light gets 1.
  light.index = static_cast<int32_t>(gl_engine.lights.records.size());
  SetDeviceLight(light);
  if (light.index >= 1 && light.index <= 8) gl_device.light_enabled[light.index - 1] = true;
  return HandleOf(light);
}

int SetFog(int colour_bgr, float start, float end) {
  if (!gl_device.ready) return 0;
  const uint32_t c = static_cast<uint32_t>(colour_bgr);
  // Red sits in the low byte of the input and moves to the third: 0x332211 becomes 0xFF112233.
  gl_engine.fog = FogSetting{1, 0xFF000000u | (c & 0xFF) << 16 | ((c >> 8) & 0xFF) << 8 | ((c >> 16) & 0xFF), start, end};
  SetFogStates(gl_engine.fog);
  return 0;
}

// ---- the matrices the effects are fed with

const float* EntityWorldViewProj(Handle mesh) { return WorldViewProj(mesh, false); }
const float* EntityWorldViewProjT(Handle mesh) { return WorldViewProj(mesh, true); }

// Points into the record, so a write through it moves the mesh at its next draw.
float* EntityMatrix(Handle mesh) {
  GlMeshRecord* record = FindMesh(mesh);
  return record ? &record->record.world.m[0][0] : nullptr;
}

const float* EntityMatrixT(Handle mesh) {
  const GlMeshRecord* record = FindMesh(mesh);
  if (!record) return nullptr;
  world_t_buffer = Transpose(record->record.world);
  return &world_t_buffer.m[0][0];
}

// Also a live pointer. A write reaches the record, which the shadow pass reads; gl_device gets it
// with the next SetDeviceLight.
float* LightDirection(Handle light) {
  LightRecord* record = FindLight(light);
  return record ? &record->light.direction.x : nullptr;
}

float* LightProjection(Handle light) {
  LightRecord* record = FindLight(light);
  return record ? &record->light_proj.m[0][0] : nullptr;
}

float* CameraView(Handle camera) {
  CameraRecord* record = gl_engine.cameras.Find(camera);
  return record ? &record->view.m[0][0] : nullptr;
}

const float* CameraViewT(Handle camera) {
  CameraRecord* record = gl_engine.cameras.Find(camera);
  if (!record) return nullptr;
  // Kept per camera, so the results of two cameras stand side by side, and worked out again on
  // each call.
  record->view_t = Transpose(record->view);
  return &record->view_t.m[0][0];
}

float* CameraProjection(Handle camera) {
  CameraRecord* record = gl_engine.cameras.Find(camera);
  return record ? &record->projection.m[0][0] : nullptr;
}

float* CameraPosition(Handle camera) {
  CameraRecord* record = gl_engine.cameras.Find(camera);
  return record ? &record->eye.x : nullptr;
}

int SetEntityEffect(Handle effect, Handle mesh) {
  GlMeshRecord* record = FindMesh(mesh);
  // Handle 0 is let through to take the effect off.
  if (!record || (effect != 0 && !FindEffect(effect))) return 0;
  record->record.effect = effect;
  return 1;
}
