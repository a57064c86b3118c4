// Writing small model files: 3DS and B3D chunk by chunk, and whole models
// in 3DS, B3D and X (x_writer.h). The shipped model's generator and the tests of
// the model readers use them. Platform-free.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/x_writer.h"

// ---- chunks

// A 3DS chunk: 16-bit id, 32-bit length with the 6-byte header, its own
// bytes, then its sub-chunks.
struct Chunk3ds {
  uint16_t id;
  std::vector<uint8_t> body;
  std::vector<Chunk3ds> children;
};

// A B3D chunk: four-character tag, 32-bit body length, its own bytes, then
// its children.
struct ChunkB3d {
  std::string tag;
  std::vector<uint8_t> body;
  std::vector<ChunkB3d> children;
};

std::vector<uint8_t> ChunkBytes(const Chunk3ds& chunk);
std::vector<uint8_t> ChunkBytes(const ChunkB3d& chunk);

// Appending little-endian values and NUL-terminated names to a body.
void PutU16(std::vector<uint8_t>& out, uint16_t value);
void PutU32(std::vector<uint8_t>& out, uint32_t value);
void PutF32(std::vector<uint8_t>& out, float value);
void PutName(std::vector<uint8_t>& out, const std::string& name);

// ---- whole models

struct ModelColour {
  float r, g, b;
};

struct SimpleModel {
  std::string name = "object";
  std::vector<std::array<float, 3>> positions;  // in the file's own axes
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<std::array<float, 2>> tex_coords;  // one per position, or none
  std::string texture;                           // file name, or none
  ModelColour ambient{0.1f, 0.1f, 0.1f};
  ModelColour diffuse{0.8f, 0.8f, 0.8f};
  ModelColour specular{0.0f, 0.0f, 0.0f};
  // X only: the first material's emissive colour; further untextured
  // materials, each of one colour (as diffuse and emissive, so that it shows
  // whatever the light); and each triangle's material (0: the first, k:
  // more_colours[k - 1]), empty when every triangle has the first.
  ModelColour emissive{0.0f, 0.0f, 0.0f};
  std::vector<ModelColour> more_colours;
  std::vector<uint32_t> face_materials;
};

// 3DS: one object (the colours as 24-bit colour chunks, 0..255).
std::vector<uint8_t> Write3ds(const SimpleModel& model);
// B3D version 1: one brush, one node with one mesh, normals-free vertices
// with one texture coordinate set of two values when the model has them.
std::vector<uint8_t> WriteB3d(const SimpleModel& model);
// X: one mesh with its materials, in any of the four forms.
XNode XMesh(const SimpleModel& model);
std::vector<uint8_t> WriteX(const SimpleModel& model, XForm form = XForm::kText, size_t block = 32768);
