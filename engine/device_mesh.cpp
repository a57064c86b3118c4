/*
 * Builds indexed triangle meshes whose index buffer is sorted by subset, so that one subset is one
 * unbroken range and takes a single draw call. Creation checks the input, sorts triangle numbers
 * rather than the triangles, notes each subset's range and then fills both buffers. Vertices keep
 * their given order, which lets the indices be copied unchanged. The caller owns the returned mesh
 * and gives it back through ReleaseDeviceMesh.
 */
#include "engine/device_mesh.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/device_check.h"
#include "engine/engine_state.h"

namespace {

// Writes the indices in subset order, 16 or 32 bits each.
bool FillIndices(IDirect3DIndexBuffer9* buffer, bool wide, const uint32_t* indices,
                 const std::vector<uint32_t>& order) {
  void* data = nullptr;
  if (!DEVICE_CALL("IDirect3DIndexBuffer9::Lock", buffer->Lock(0, 0, &data, 0))) return false;
  size_t at = 0;
  for (uint32_t t : order)
    for (int c = 0; c < 3; ++c, ++at) {
      // `t` is the triangle's number in the caller's array, while `at` runs on through the sorted
      // buffer.
      const uint32_t index = indices[static_cast<size_t>(t) * 3 + c];
      if (wide)
        static_cast<uint32_t*>(data)[at] = index;
      else
        static_cast<uint16_t*>(data)[at] = static_cast<uint16_t>(index);
    }
  buffer->Unlock();
  return true;
}

}  // namespace

DeviceMesh* CreateDeviceMesh(const void* vertices, uint32_t vertex_count, uint32_t vertex_size, uint32_t fvf,
                             const uint32_t* indices, uint32_t triangle_count, const uint32_t* subset_of) {
  IDirect3DDevice9* device = engine.device;
  // The divisions keep the 32-bit byte sizes below from wrapping; 12 is three indices of 4 bytes,
  // the wide case.
  if (!device || !vertices || !indices || vertex_count == 0 || vertex_size == 0 || triangle_count == 0 ||
      vertex_count > UINT32_MAX / vertex_size || triangle_count > UINT32_MAX / 12)
    return nullptr;
  for (size_t i = 0; i < static_cast<size_t>(triangle_count) * 3; ++i)
    if (indices[i] >= vertex_count) return nullptr;

  // The triangles in subset order, each subset keeping the file's order.
  std::vector<uint32_t> order(triangle_count);
  std::iota(order.begin(), order.end(), 0u);
  const auto subset = [subset_of](uint32_t t) { return subset_of ? subset_of[t] : 0u; };
  // The sort must be stable, or triangles of one subset could change their order.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return subset(a) < subset(b); });

  auto* mesh = new DeviceMesh;
  mesh->fvf = fvf;
  mesh->vertex_size = vertex_size;
  mesh->vertex_count = vertex_count;
  mesh->triangle_count = triangle_count;
  // Opens a new range wherever the id changes. With subset_of = {1, 0, 1} the order is 1, 0, 2,
  // giving subset 0 first triangle 0, count 1, and subset 1 first triangle 1, count 2.
  for (uint32_t i = 0; i < triangle_count; ++i) {
    const uint32_t id = subset(order[i]);
    if (mesh->subsets.empty() || mesh->subsets.back().id != id) mesh->subsets.push_back(MeshSubset{id, i, 0});
    ++mesh->subsets.back().triangle_count;
  }

  // 65535 vertices have indices up to 65534 and get 16 bits; from 65536 vertices on, indices take
  // 32.
  const bool wide = vertex_count > 0xFFFF;
  const UINT vertex_bytes = vertex_count * vertex_size;
  const UINT index_bytes = triangle_count * 3 * (wide ? 4 : 2);
  void* data = nullptr;
  // The chain stops at the first failure, so nothing is locked unless both buffers exist.
  bool made = DEVICE_CALL("CreateVertexBuffer",
                          device->CreateVertexBuffer(vertex_bytes, 0, fvf, D3DPOOL_MANAGED, &mesh->vertices, nullptr)) &&
              DEVICE_CALL("CreateIndexBuffer",
                          device->CreateIndexBuffer(index_bytes, 0, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                                    D3DPOOL_MANAGED, &mesh->indices, nullptr)) &&
              DEVICE_CALL("IDirect3DVertexBuffer9::Lock", mesh->vertices->Lock(0, 0, &data, 0));
  if (made) {
    std::memcpy(data, vertices, vertex_bytes);
    mesh->vertices->Unlock();
    made = FillIndices(mesh->indices, wide, indices, order);
  }
  if (!made) {
    // Copes with a half-made mesh, as buffers that were never created are still null.
    ReleaseDeviceMesh(mesh);
    return nullptr;
  }
  return mesh;
}

void DrawMeshSubset(const DeviceMesh& mesh, uint32_t subset) {
  const auto found = std::find_if(mesh.subsets.begin(), mesh.subsets.end(),
                                  [subset](const MeshSubset& s) { return s.id == subset; });
  if (found == mesh.subsets.end()) return;
  IDirect3DDevice9* d = engine.device;
  d->SetFVF(mesh.fvf);
  d->SetStreamSource(0, mesh.vertices, 0, mesh.vertex_size);
  d->SetIndices(mesh.indices);
  // The start is counted in indices, three to a triangle: a subset whose first triangle is 1
  // starts at index 3.
  DEVICE_CALL("DrawIndexedPrimitive", d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, mesh.vertex_count,
                                                              found->first_triangle * 3, found->triangle_count));
}

bool EditMeshVertices(DeviceMesh& mesh, void (*edit)(uint8_t* vertices, const DeviceMesh& mesh, void* context),
                      void* context) {
  void* data = nullptr;
  if (!DEVICE_CALL("IDirect3DVertexBuffer9::Lock", mesh.vertices->Lock(0, 0, &data, 0))) return false;
  // The pointer is valid only until Unlock, so `edit` must not keep it.
  edit(static_cast<uint8_t*>(data), mesh, context);
  mesh.vertices->Unlock();
  return true;
}

void ReleaseDeviceMesh(DeviceMesh* mesh) {
  if (!mesh) return;
  if (mesh->vertices) mesh->vertices->Release();
  if (mesh->indices) mesh->indices->Release();
  delete mesh;
}
