// LoadMeshFromMemory: 3DS and B3D through our own readers, X through the
// platform's loader; texture files named by a model are opened by their
// file part in the current folder.
#include <d3dx9.h>

#include <string>

#include "engine/core.h"
#include "engine/device_check.h"
#include "engine/engine_state.h"
#include "engine/mesh_direct3d.h"
#include "engine/meshes.h"
#include "models/model_readers.h"
#include "engine/scene_state.h"
#include "engine/textures_sprites.h"

namespace {

constexpr DWORD kXMeshOptions = 0x331;  // 32-bit indices, system-memory and managed buffers

void UseLinearFilters() {
  engine.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  engine.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

// A texture record carrying a model's texture file name, loaded from the
// current folder; it stays without a Direct3D texture when the file cannot
// be loaded.
TextureRecord& ModelTexture(const std::string& file) {
  TextureRecord& texture = engine.textures.Append();
  texture.material = kZeroMaterial;
  texture.file_name = file;
  if (DEVICE_CALL("D3DXCreateTextureFromFileA",
                  D3DXCreateTextureFromFileA(engine.device, file.c_str(), &texture.texture))) {
    ReadLevelDesc(texture);
    UseLinearFilters();
  } else {
    texture.texture = nullptr;
  }
  return texture;
}

// 3DS and B3D: the geometry in the engine's format, the model's material,
// and its texture in slot 0.
Handle LoadOwnFormat(const ModelRead& model, bool texture_takes_material) {
  if (!model.ok) return 0;
  DeviceMesh* mesh = CreateEngineMesh(model.mesh);
  if (!mesh) return 0;
  MeshRecord& record = AppendMesh(mesh);
  record.material = model.material;
  const std::string file = TextureFilePart(model.texture_name);
  if (!file.empty()) {
    TextureRecord& texture = ModelTexture(file);
    // Without its picture the mesh is drawn with its own material.
    if (texture_takes_material || !texture.texture) texture.material = record.material;
    record.texture_slots[0] = HandleOf(texture);
  }
  return HandleOf(record);
}

D3DFORMAT XTextureFormat(const std::string& file) {
  D3DXIMAGE_INFO info;
  if (!DEVICE_CALL("D3DXGetImageInfoFromFileA", D3DXGetImageInfoFromFileA(file.c_str(), &info))) return D3DFMT_UNKNOWN;
  return info.Depth == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
}

// The texture of one X material in slot `slot`; a file that cannot be
// loaded leaves the slot to an already loaded texture of that name, or
// empty.
void LoadXMaterial(MeshRecord& record, size_t slot, const D3DXMATERIAL& material) {
  TextureRecord& texture = engine.textures.Append();
  D3DMATERIAL9 d3d_material = material.MatD3D;
  d3d_material.Ambient = d3d_material.Diffuse;
  texture.material = FromD3DMaterial(d3d_material);
  texture.file_name = material.pTextureFilename ? TextureFilePart(material.pTextureFilename) : "";
  if (record.texture_slots.size() <= slot) record.texture_slots.resize(slot + 1, 0);
  record.texture_slots[slot] = HandleOf(texture);
  if (texture.file_name.empty()) return;

  const D3DFORMAT format = XTextureFormat(texture.file_name);
  if (format != D3DFMT_UNKNOWN &&
      DEVICE_CALL("D3DXCreateTextureFromFileExA",
                  D3DXCreateTextureFromFileExA(engine.device, texture.file_name.c_str(), D3DX_DEFAULT_NONPOW2,
                                               D3DX_DEFAULT_NONPOW2, 1, 0, format, D3DPOOL_MANAGED,
                                               D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0xFF000000, nullptr,
                                               nullptr, &texture.texture))) {
    ReadLevelDesc(texture);
    UseLinearFilters();
    return;
  }
  texture.texture = nullptr;
  const std::string name = texture.file_name;
  engine.textures.Remove(&texture);
  record.texture_slots[slot] = 0;
  for (TextureRecord& loaded : engine.textures.records) {
    if (loaded.texture && _stricmp(loaded.file_name.c_str(), name.c_str()) == 0) {
      record.texture_slots[slot] = HandleOf(loaded);
      break;
    }
  }
}

// The platform's mesh as one of ours: its vertices in their format, its
// triangles with their subsets.
DeviceMesh* FromPlatformMesh(ID3DXMesh* mesh) {
  void* vertices = nullptr;
  void* indices = nullptr;
  DWORD* attributes = nullptr;
  DeviceMesh* ours = nullptr;
  if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices))) {
    if (SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices))) {
      if (SUCCEEDED(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) {
        ours = CreateDeviceMesh(vertices, mesh->GetNumVertices(), mesh->GetNumBytesPerVertex(), mesh->GetFVF(),
                                static_cast<const uint32_t*>(indices), mesh->GetNumFaces(),
                                reinterpret_cast<const uint32_t*>(attributes));
        mesh->UnlockAttributeBuffer();
      }
      mesh->UnlockIndexBuffer();
    }
    mesh->UnlockVertexBuffer();
  }
  return ours;
}

Handle LoadX(const void* data, int length) {
  ID3DXMesh* platform_mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  if (!DEVICE_CALL("D3DXLoadMeshFromXInMemory",
                   D3DXLoadMeshFromXInMemory(data, static_cast<DWORD>(length), kXMeshOptions, engine.device, nullptr,
                                             &materials, nullptr, &count, &platform_mesh)) ||
      !platform_mesh) {
    if (materials) materials->Release();
    RecordEngineError(kErrorXModel, "X MODEL: the model could not be read");
    return 0;
  }
  DeviceMesh* mesh = FromPlatformMesh(platform_mesh);
  platform_mesh->Release();
  if (!mesh) {
    if (materials) materials->Release();
    RecordEngineError(kErrorXModel, "X MODEL: the model could not be read");
    return 0;
  }
  MeshRecord& record = AppendMesh(mesh);
  // A file without materials may give no material buffer at all.
  const auto* list = materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
  if (!list) count = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (i == 0) {
      D3DMATERIAL9 first = list[0].MatD3D;
      first.Ambient = first.Diffuse;
      record.material = FromD3DMaterial(first);
    }
    LoadXMaterial(record, i, list[i]);
  }
  if (materials) materials->Release();
  return HandleOf(record);
}

}  // namespace

Handle LoadMeshFromMemory(const void* data, int length) {
  if (!engine.device || !data || length <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const auto size = static_cast<size_t>(length);
  switch (DetectModelFormat(bytes, size)) {
    case ModelFormat::k3ds: return LoadOwnFormat(Read3ds(bytes, size), true);
    case ModelFormat::kB3d: return LoadOwnFormat(ReadB3d(bytes, size), false);
    case ModelFormat::kX: return LoadX(data, length);
    default: return 0;
  }
}
