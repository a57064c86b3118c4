// The model readers of our own: 3DS and B3D files held in memory become
// plain geometry in the engine's vertex format, with the mesh's material
// and the texture file the model names. Every chunk, count and index is
// checked against the data and the arrays: nothing is read outside the
// data, and a model that gives no vertices or no triangles is refused with
// the reason. Platform-free: the engine turns the result into a Direct3D
// mesh, and the authoring tool checks and describes models with the same
// code. X files have a reader of their own (model_x.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/mesh_data.h"
#include "geometry/material.h"

enum class ModelFormat { kNone, k3ds, kX, kB3d };

// By the first bytes: "MM" 3DS, "xof " X, "BB3D" B3D.
ModelFormat DetectModelFormat(const uint8_t* data, size_t length);
const char* ModelFormatName(ModelFormat format);

// One material of an X model's lists.
struct ModelMaterial {
  Material colours;          // the ambient colour is the diffuse one
  std::string texture_name;  // as the file names it; empty for none
};

struct ModelRead {
  bool ok = false;
  std::string failure;  // why the model gives no mesh
  MeshData mesh;
  Material material;          // 3DS colours are on the 0..255 scale
  std::string texture_name;   // as the file names it; empty for none
  int objects = 0;            // 3DS object chunks, B3D MESH chunks (the last one is kept), X meshes (joined)
  std::string object_name;    // 3DS, X: the last object's name
  int materials = 0;          // X: the materials of the meshes' lists
  int dropped_triangles = 0;  // triangles naming a vertex the array lacks
  // X only: what the vertices carry besides their place (the player keeps
  // the file's vertex format: what no mesh gives stays out of it), every
  // material of the meshes' lists in order, and each triangle's index
  // among them (all 0 when there are none).
  bool has_normals = false;
  bool has_colours = false;
  bool has_tex_coords = false;
  std::vector<ModelMaterial> material_list;
  std::vector<uint32_t> triangle_materials;
  std::string note;           // where the walk stopped early, when it did
};

ModelRead Read3ds(const uint8_t* data, size_t length);
ModelRead ReadB3d(const uint8_t* data, size_t length);

// The part of a file name after its last '/', '\\' or ':': texture files
// named inside a model are opened in the current folder only.
std::string TextureFilePart(const std::string& name);

// ---- inside the readers
// Drops the triangles that name a vertex outside the array, and fails a
// model left without vertices or triangles.
void FinishModel(ModelRead& model);
