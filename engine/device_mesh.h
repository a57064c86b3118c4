// Meshes on the device: a vertex buffer of any fixed-function vertex format
// and an index buffer in the managed pool (so a device reset keeps them),
// the triangles ordered by subset, each subset drawn on its own. Private to
// the engine.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

struct MeshSubset {
  uint32_t id;
  uint32_t first_triangle;
  uint32_t triangle_count;
};

struct DeviceMesh {
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  uint32_t fvf = 0;
  uint32_t vertex_size = 0;  // bytes a vertex
  uint32_t vertex_count = 0;
  uint32_t triangle_count = 0;
  std::vector<MeshSubset> subsets;  // by id
};

// A mesh of `vertex_count` vertices of `vertex_size` bytes in the vertex
// format `fvf`, and triangles of three indices each; `subset_of` gives
// each triangle's subset (all 0 when null), and triangles keep their order
// within a subset. Indices are 16 bits wide when the vertices allow it.
// Null when the buffers cannot be made or an index lies outside the
// vertices.
DeviceMesh* CreateDeviceMesh(const void* vertices, uint32_t vertex_count, uint32_t vertex_size, uint32_t fvf,
                             const uint32_t* indices, uint32_t triangle_count, const uint32_t* subset_of = nullptr);

// Draws the triangles of one subset (nothing for a subset the mesh lacks)
// with the mesh's vertex format.
void DrawMeshSubset(const DeviceMesh& mesh, uint32_t subset);

// Lets `edit` change the vertices (vertex_count of vertex_size bytes);
// false when the buffer cannot be locked.
bool EditMeshVertices(DeviceMesh& mesh, void (*edit)(uint8_t* vertices, const DeviceMesh& mesh, void* context),
                      void* context);

void ReleaseDeviceMesh(DeviceMesh* mesh);
