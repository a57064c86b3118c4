/*
 * Rewrites a mesh's normals in two passes: the first adds each triangle's weighted normal to a
 * running sum for its corners, the second normalizes the sums into the vertices. Old normals are
 * never read, so the mesh can be passed again after its positions change.
 */
#include "geometry/mesh_normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/vector_math.h"

namespace {

Vec3 PositionOf(const EngineVertex& v) { return Vec3{v.x, v.y, v.z}; }

// The angle between two edges leaving a corner, or 0 when one has no length.
float CornerAngle(Vec3 to_a, Vec3 to_b) {
  const float la = Length(to_a), lb = Length(to_b);
  if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
  // Rounding can push the quotient slightly past 1, where acos would give NaN and spoil the
  // vertex's whole sum.
  return std::acos(std::clamp(Dot(to_a, to_b) / (la * lb), -1.0f, 1.0f));
}

}  // namespace

void ComputeNormals(MeshData& mesh) {
  std::vector<Vec3> sums(mesh.vertices.size(), Vec3{0, 0, 0});
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t corner[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    if (corner[0] >= sums.size() || corner[1] >= sums.size() || corner[2] >= sums.size()) continue;
    const Vec3 p[3] = {PositionOf(mesh.vertices[corner[0]]), PositionOf(mesh.vertices[corner[1]]),
                       PositionOf(mesh.vertices[corner[2]])};
    const Vec3 face = Cross(Subtract(p[1], p[0]), Subtract(p[2], p[0]));
    if (!(Length(face) > 0.0f)) continue;
    const Vec3 unit = Normalize(face);
    for (int c = 0; c < 3; ++c) {
      // The modulo picks the other two corners: for c = 2 they are p[0] and p[1].
      const float angle = CornerAngle(Subtract(p[(c + 1) % 3], p[c]), Subtract(p[(c + 2) % 3], p[c]));
      sums[corner[c]] = Add(sums[corner[c]], Scale(unit, angle));
    }
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    const Vec3 n = Normalize(sums[i]);
    mesh.vertices[i].nx = n.x, mesh.vertices[i].ny = n.y, mesh.vertices[i].nz = n.z;
  }
}
