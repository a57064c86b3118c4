/*
 * Builds small 3DS, B3D and X models from a SimpleModel. The 3DS and B3D writers fill a tree of
 * chunks, bodies through the Put helpers, and ChunkBytes then flattens it from the leaves up,
 * because a parent's length depends on its children. For X, a tree of XNode values is made here
 * and handed to the writer that takes nodes. Children are held by value, so a chunk or node must
 * be complete before it is copied into its parent.
 */
#include "tools/content/model_writers.h"

#include <cstdio>
#include <cstring>
#include <string>

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  // Shifting out the bytes gives little-endian order whatever the machine's own order is.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  // Copying the bits is the well-defined way to see a float as an integer; 1.0f is written as 00
  // 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

std::vector<uint8_t> ChunkBytes(const Chunk3ds& chunk) {
  std::vector<uint8_t> content = chunk.body;
  for (const Chunk3ds& child : chunk.children) {
    const std::vector<uint8_t> bytes = ChunkBytes(child);
    content.insert(content.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> out;
  PutU16(out, chunk.id);
  // The length counts the 6-byte header too: a colour chunk with 3 bytes has length 9, and the
  // chunk around it 15.
  PutU32(out, static_cast<uint32_t>(content.size() + 6));
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

std::vector<uint8_t> ChunkBytes(const ChunkB3d& chunk) {
  std::vector<uint8_t> content = chunk.body;
  for (const ChunkB3d& child : chunk.children) {
    const std::vector<uint8_t> bytes = ChunkBytes(child);
    content.insert(content.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> out(chunk.tag.begin(), chunk.tag.end());
  // Forces the tag to four characters, padding a short one with spaces, so that the length always
  // follows at offset 4.
  out.resize(4, ' ');
  // Unlike in 3DS, the 8 header bytes are not counted, so an empty chunk has length 0.
  PutU32(out, static_cast<uint32_t>(content.size()));
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

namespace {

Chunk3ds Colour24(uint16_t which, ModelColour c) {
  // Limits the value to 0..1 and rounds to the nearest step: 0.8 becomes 204.
  const auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  return Chunk3ds{which, {}, {Chunk3ds{0x0011, {byte(c.r), byte(c.g), byte(c.b)}, {}}}};
}

}  // namespace

std::vector<uint8_t> Write3ds(const SimpleModel& model) {
  Chunk3ds vertices{0x4110, {}, {}};
  // Counts and vertex indices are 16 bits wide in this format, so a model must keep within 65535
  // positions and triangles.
  PutU16(vertices.body, static_cast<uint16_t>(model.positions.size()));
  for (const auto& p : model.positions)
    for (float v : p) PutF32(vertices.body, v);
  Chunk3ds faces{0x4120, {}, {}};
  PutU16(faces.body, static_cast<uint16_t>(model.triangles.size()));
  for (const auto& t : model.triangles) {
    for (uint32_t i : t) PutU16(faces.body, static_cast<uint16_t>(i));
    PutU16(faces.body, 7);  // edge flags
  }
  Chunk3ds mesh{0x4100, {}, {vertices, faces}};
  if (!model.tex_coords.empty()) {
    Chunk3ds uvs{0x4140, {}, {}};
    PutU16(uvs.body, static_cast<uint16_t>(model.tex_coords.size()));
    for (const auto& uv : model.tex_coords)
      for (float v : uv) PutF32(uvs.body, v);
    // Has to happen before the object below takes its copy of the mesh.
    mesh.children.push_back(uvs);
  }
  Chunk3ds object{0x4000, {}, {mesh}};
  // The name may be added after the mesh, since ChunkBytes puts a chunk's own body ahead of its
  // children.
  PutName(object.body, model.name);

  Chunk3ds material{0xAFFF, {}, {}};
  Chunk3ds material_name{0xA000, {}, {}};
  PutName(material_name.body, model.name + "_material");
  material.children = {material_name, Colour24(0xA010, model.ambient), Colour24(0xA020, model.diffuse),
                       Colour24(0xA030, model.specular)};
  if (!model.texture.empty()) {
    Chunk3ds file{0xA300, {}, {}};
    PutName(file.body, model.texture);
    material.children.push_back(Chunk3ds{0xA200, {}, {file}});
  }
  Chunk3ds version{0x0002, {}, {}};
  PutU32(version.body, 3);
  Chunk3ds editor{0x3D3D, {}, {material, object}};
  return ChunkBytes(Chunk3ds{0x4D4D, {}, {version, editor}});
}

std::vector<uint8_t> WriteB3d(const SimpleModel& model) {
  const bool with_uv = !model.tex_coords.empty();
  ChunkB3d vertices{"VRTS", {}, {}};
  PutU32(vertices.body, 0);              // flags: no normals, no colours
  PutU32(vertices.body, with_uv ? 1 : 0);  // texture coordinate sets
  PutU32(vertices.body, with_uv ? 2 : 0);  // values per set
  for (size_t i = 0; i < model.positions.size(); ++i) {
    for (float v : model.positions[i]) PutF32(vertices.body, v);
    // Coordinates are interleaved with positions and looked up by the same index, so there must be
    // one for each position.
    if (with_uv)
      for (float v : model.tex_coords[i]) PutF32(vertices.body, v);
  }
  ChunkB3d triangles{"TRIS", {}, {}};
  PutU32(triangles.body, 0);  // the brush
  for (const auto& t : model.triangles)
    for (uint32_t i : t) PutU32(triangles.body, i);
  ChunkB3d mesh{"MESH", {}, {vertices, triangles}};
  PutU32(mesh.body, 0);  // the brush
  ChunkB3d node{"NODE", {}, {mesh}};
  PutName(node.body, model.name);
  // Position 0, scale 1 and the identity rotation, a quaternion with w first, leave the vertices
  // where they are.
  for (float v : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f}) PutF32(node.body, v);
  ChunkB3d root{"BB3D", {}, {}};
  PutU32(root.body, 1);
  const bool textured = !model.texture.empty();
  if (textured) {
    ChunkB3d textures{"TEXS", {}, {}};
    PutName(textures.body, model.texture);
    PutU32(textures.body, 1);
    PutU32(textures.body, 2);
    for (float v : {0.f, 0.f, 1.f, 1.f, 0.f}) PutF32(textures.body, v);
    root.children.push_back(textures);
  }
  // One brush: the diffuse colour, and the texture when there is one.
  ChunkB3d brushes{"BRUS", {}, {}};
  // The number of texture slots in each brush; the index written at the end of the brush must be
  // present exactly when this is 1, or a reader loses its place.
  PutU32(brushes.body, textured ? 1 : 0);
  PutName(brushes.body, model.name + "_brush");
  for (float v : {model.diffuse.r, model.diffuse.g, model.diffuse.b, 1.0f, 0.0f}) PutF32(brushes.body, v);
  PutU32(brushes.body, 1);  // blend
  PutU32(brushes.body, 0);  // effects
  if (textured) PutU32(brushes.body, 0);
  root.children.push_back(brushes);
  root.children.push_back(node);
  return ChunkBytes(root);
}

// Builds the Mesh node as a flat list of values that carry their own separators. Entries of a list
// are parted by ";," and the last one ends in ";;", which is why the loops test for the final
// index.
XNode XMesh(const SimpleModel& model) {
  XNode mesh{"Mesh", model.name, {XInt(static_cast<double>(model.positions.size()))}, {}};
  for (size_t i = 0; i < model.positions.size(); ++i) {
    const auto& p = model.positions[i];
    mesh.values.push_back(XFloat(p[0]));
    mesh.values.push_back(XFloat(p[1]));
    mesh.values.push_back(XFloat(p[2], i + 1 < model.positions.size() ? ";," : ";;"));
  }
  mesh.values.push_back(XInt(static_cast<double>(model.triangles.size())));
  for (size_t i = 0; i < model.triangles.size(); ++i) {
    const auto& t = model.triangles[i];
    // Each face starts with its number of corners, then the three indices.
    mesh.values.push_back(XInt(3));
    mesh.values.push_back(XInt(t[0], ","));
    mesh.values.push_back(XInt(t[1], ","));
    mesh.values.push_back(XInt(t[2], i + 1 < model.triangles.size() ? ";," : ";;"));
  }
  const auto material = [](const ModelColour& diffuse, const ModelColour& specular, const ModelColour& emissive) {
    XNode m{"Material", "", {XFloat(diffuse.r), XFloat(diffuse.g), XFloat(diffuse.b), XFloat(1.0, ";;"), XFloat(0.0)}, {}};
    m.values.insert(m.values.end(), {XFloat(specular.r), XFloat(specular.g), XFloat(specular.b, ";;")});
    m.values.insert(m.values.end(), {XFloat(emissive.r), XFloat(emissive.g), XFloat(emissive.b, ";;")});
    return m;
  };
  XNode first = material(model.diffuse, model.specular, model.emissive);
  // The texture must be attached before the material list copies this node.
  if (!model.texture.empty()) first.children.push_back(XNode{"TextureFilename", "", {XString(model.texture)}, {}});
  XNode list{"MeshMaterialList", "",
             {XInt(static_cast<double>(model.more_colours.size() + 1)), XInt(static_cast<double>(model.triangles.size()))},
             {first}};
  for (const ModelColour& colour : model.more_colours) list.children.push_back(material(colour, ModelColour{0, 0, 0}, colour));
  for (size_t i = 0; i < model.triangles.size(); ++i)
    list.values.push_back(XInt(i < model.face_materials.size() ? model.face_materials[i] : 0, i + 1 < model.triangles.size() ? "," : ";"));
  mesh.children.push_back(list);
  if (!model.tex_coords.empty()) {
    XNode coords{"MeshTextureCoords", "", {XInt(static_cast<double>(model.tex_coords.size()))}, {}};
    for (size_t i = 0; i < model.tex_coords.size(); ++i) {
      coords.values.push_back(XFloat(model.tex_coords[i][0]));
      coords.values.push_back(XFloat(model.tex_coords[i][1], i + 1 < model.tex_coords.size() ? ";," : ";;"));
    }
    mesh.children.push_back(coords);
  }
  return mesh;
}

std::vector<uint8_t> WriteX(const SimpleModel& model, XForm form, size_t block) {
  // Naming the vector type selects the overload that takes nodes, with this mesh as the only one.
  return WriteX(std::vector<XNode>{XMesh(model)}, form, block);
}
