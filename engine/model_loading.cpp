// LoadMeshFromMemory: 3DS, B3D and X through our own readers (models/);
// the picture files a model names are opened by their file part in the
// current folder and decoded by the engine's picture decoder.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/device_check.h"
#include "engine/engine_state.h"
#include "engine/mesh_direct3d.h"
#include "engine/meshes.h"
#include "engine/picture_decoding.h"
#include "engine/picture_texture.h"
#include "engine/scene_state.h"
#include "engine/textures_sprites.h"
#include "models/model_readers.h"
#include "models/model_x.h"

namespace {

// The largest picture file read: an uncompressed picture of the most
// pixels, and its header.
constexpr int64_t kLargestPictureFile = kLargestPicturePixels * 4 + (1 << 20);

void UseLinearFilters() {
  engine.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  engine.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

// A picture file of the current folder, decoded; false when it cannot be
// read or is no picture the decoder takes.
bool DecodePictureFile(const std::string& file, DecodedPicture* picture) {
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  std::vector<uint8_t> bytes;
  bool read = GetFileSizeEx(handle, &size) && size.QuadPart > 0 && size.QuadPart <= kLargestPictureFile;
  if (read) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    read = ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
  }
  CloseHandle(handle);
  return read && DecodePicture(bytes.data(), bytes.size(), picture);
}

// A model's picture at its own size, with `mip_levels` levels (0: the whole
// chain) halved by a box filter; A8R8G8B8 when the file gives alpha, else
// X8R8G8B8. Null when the file cannot be had.
IDirect3DTexture9* PictureFileTexture(const std::string& file, int mip_levels, bool key_black) {
  DecodedPicture picture;
  if (!DecodePictureFile(file, &picture)) return nullptr;
  PictureTextureForm form;
  form.format = picture.has_alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  form.key_black = key_black;
  form.box_filtered_mips = true;
  return CreatePictureTexture(picture, mip_levels, form);
}

// A texture record carrying a model's texture file name, loaded from the
// current folder with its whole mip chain; it stays without a Direct3D
// texture when the file cannot be loaded.
TextureRecord& ModelTexture(const std::string& file) {
  TextureRecord& texture = engine.textures.Append();
  texture.material = kZeroMaterial;
  texture.file_name = file;
  texture.texture = PictureFileTexture(file, 0, false);
  if (texture.texture) {
    ReadLevelDesc(texture);
    UseLinearFilters();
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

// The texture of one X material in slot `slot`: one level, opaque black
// keyed out. A file that cannot be loaded leaves the slot to an already
// loaded texture of that name, or empty.
void LoadXMaterial(MeshRecord& record, size_t slot, const ModelMaterial& material) {
  TextureRecord& texture = engine.textures.Append();
  texture.material = material.colours;
  texture.file_name = TextureFilePart(material.texture_name);
  if (record.texture_slots.size() <= slot) record.texture_slots.resize(slot + 1, 0);
  record.texture_slots[slot] = HandleOf(texture);
  if (texture.file_name.empty()) return;

  texture.texture = PictureFileTexture(texture.file_name, 1, true);
  if (texture.texture) {
    ReadLevelDesc(texture);
    UseLinearFilters();
    return;
  }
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

// An X model's mesh in the file's own vertex format: the position, then
// the normal, the colour and the texture coordinates where the file gives
// them; a subset for each material.
DeviceMesh* CreateXMesh(const ModelRead& model) {
  uint32_t fvf = D3DFVF_XYZ, size = 12;
  if (model.has_normals) fvf |= D3DFVF_NORMAL, size += 12;
  if (model.has_colours) fvf |= D3DFVF_DIFFUSE, size += 4;
  if (model.has_tex_coords) fvf |= D3DFVF_TEX1, size += 8;
  std::vector<uint8_t> packed(model.mesh.vertices.size() * size);
  uint8_t* out = packed.data();
  for (const EngineVertex& v : model.mesh.vertices) {
    const auto put = [&out](const void* from, size_t bytes) {
      std::memcpy(out, from, bytes);
      out += bytes;
    };
    put(&v.x, 12);
    if (model.has_normals) put(&v.nx, 12);
    if (model.has_colours) put(&v.diffuse, 4);
    if (model.has_tex_coords) put(&v.u, 8);
  }
  const size_t triangles = model.mesh.TriangleCount();
  return CreateDeviceMesh(packed.data(), static_cast<uint32_t>(model.mesh.vertices.size()), size, fvf,
                          model.mesh.indices.data(), static_cast<uint32_t>(triangles),
                          model.triangle_materials.size() == triangles ? model.triangle_materials.data() : nullptr);
}

// A model whose meshes have no material list has one material: grey,
// with a grey highlight of power 0 (so none is drawn).
ModelMaterial DefaultXMaterial() {
  ModelMaterial material;
  material.colours.diffuse = material.colours.ambient = Colour4{0.5f, 0.5f, 0.5f, 0.0f};
  material.colours.specular = Colour4{0.5f, 0.5f, 0.5f, 0.0f};
  material.colours.emissive = Colour4{0.0f, 0.0f, 0.0f, 0.0f};
  material.colours.power = 0.0f;
  return material;
}

Handle LoadX(const uint8_t* data, size_t length) {
  ModelRead model = ReadX(data, length);
  if (model.ok && model.material_list.empty()) model.material_list.push_back(DefaultXMaterial());
  DeviceMesh* mesh = model.ok ? CreateXMesh(model) : nullptr;
  if (!mesh) {
    RecordEngineError(kErrorXModel, "X MODEL: the model could not be read");
    return 0;
  }
  MeshRecord& record = AppendMesh(mesh);
  if (!model.material_list.empty()) record.material = model.material_list[0].colours;
  for (size_t i = 0; i < model.material_list.size(); ++i) LoadXMaterial(record, i, model.material_list[i]);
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
    case ModelFormat::kX: return LoadX(bytes, size);
    default: return 0;
  }
}
