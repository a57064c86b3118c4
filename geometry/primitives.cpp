/*
 * Generates box, cylinder, torus, sphere, pyramid and teapot meshes, and adjusts the texture
 * coordinates and sizes of vertices already made. The builders share no state: each fills its own
 * MeshData and returns it. Box, cylinder, torus and sphere write their normals as they go; pyramid
 * and teapot leave them at zero, for ComputeNormals to fill. Corner order matters throughout,
 * because the cross product of a triangle's edges decides which way it faces.
 */
#include "geometry/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "geometry/teapot_patches.h"
#include "geometry/vector_math.h"

namespace {

constexpr float kPi = 3.14159265358979f;

EngineVertex Vertex(float x, float y, float z, float u, float v) {
  return EngineVertex{x, y, z, 0.0f, 0.0f, 0.0f, kPrimitiveColour, u, v};
}

void AddTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// ---- teapot

// The cubic Bernstein weights at t.
void Bernstein(float t, float w[4]) {
  // The weights sum to 1, so a blended point stays among its control points: t = 0.5 gives 0.125,
  // 0.375, 0.375, 0.125.
  const float s = 1.0f - t;
  w[0] = s * s * s;
  w[1] = 3.0f * t * s * s;
  w[2] = 3.0f * t * t * s;
  w[3] = t * t * t;
}

// A point of a patch, in the engine's axes: the data's z is our y, its y
// our z (which also turns its right-handed faces into left-handed ones);
// half size, the body's height centred on 0.
Vec3 PatchPoint(const uint16_t patch[16], float u, float v) {
  float wu[4], wv[4];
  Bernstein(u, wu);
  Bernstein(v, wv);
  double x = 0, y = 0, z = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const float* p = kTeapotPoints[patch[i * 4 + j]];
      const double w = static_cast<double>(wu[i]) * wv[j];
      x += w * p[0];
      y += w * p[1];
      z += w * p[2];
    }
  constexpr double kHalfHeight = 3.15 / 2;
  // A data height of 0 becomes y = -0.7875, and 3.15 becomes 0.7875.
  return Vec3{static_cast<float>(x * 0.5), static_cast<float>((z - kHalfHeight) * 0.5), static_cast<float>(y * 0.5)};
}

// Shares vertices between patches: positions equal to within 1e-5 are one
// vertex.
struct Welder {
  MeshData& mesh;
  std::map<std::tuple<long, long, long>, uint32_t> index_of;

  uint32_t Add(Vec3 p) {
    // The key is the position rounded to a 1e-5 grid: 0.50001 and 0.500012 both give 50001. The
    // first position to arrive keeps its coordinates; later ones only get its index.
    // ComputeNormals sums by index, so this sharing is what lets shading run smoothly across patch
    // borders.
    const auto key = std::make_tuple(std::lround(p.x * 1e5f), std::lround(p.y * 1e5f), std::lround(p.z * 1e5f));
    const auto found = index_of.find(key);
    if (found != index_of.end()) return found->second;
    const auto index = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(Vertex(p.x, p.y, p.z, 0.5f - 0.5f * p.x, 0.5f - 0.5f * p.y));
    index_of.emplace(key, index);
    return index;
  }
};

void AddTriangleUnlessDegenerate(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
  // Where a patch edge shrinks to a point, welding gives its corners one index and the triangle
  // has no area.
  if (a != b && b != c && a != c) AddTriangle(mesh, a, b, c);
}

}  // namespace

int ClampSegments(int segments) { return std::clamp(segments, 3, 120); }

MeshData BuildBox(float width, float height, float depth) {
  const float w = width / 2, h = height / 2, d = depth / 2;
  // Each face's corners as signs of x, y, z, and its normal.
  static const int kCorners[6][4][3] = {
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
      {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},     {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}};
  // Rows pair with those of kCorners, so the two tables must be reordered together.
  static const float kNormals[6][3] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  MeshData mesh;
  // Faces share no corners, since each needs its own flat normal: 24 vertices and 36 indices in
  // all.
  for (uint32_t face = 0; face < 6; ++face) {
    for (const auto& c : kCorners[face]) {
      EngineVertex v = Vertex(c[0] * w, c[1] * h, c[2] * d, 0, 0);
      v.nx = kNormals[face][0], v.ny = kNormals[face][1], v.nz = kNormals[face][2];
      mesh.vertices.push_back(v);
    }
    const uint32_t b = 4 * face;
    AddTriangle(mesh, b, b + 1, b + 2);
    AddTriangle(mesh, b + 2, b + 3, b);
  }
  return mesh;
}

MeshData BuildCylinder(float length, int slices, int stacks) {
  MeshData mesh;
  // The negated comparison makes a NaN length fail too; the result is then an empty mesh.
  if (!(length >= 0.0f) || slices < 3 || stacks < 1) return mesh;
  const float half = length / 2;
  const float step = 2 * kPi / static_cast<float>(slices);
  std::vector<float> cosines, sines;
  for (int i = 0; i < slices; ++i) {
    const float angle = kPi / 2 - static_cast<float>(i) * step;
    cosines.push_back(std::cos(angle));
    sines.push_back(std::sin(angle));
  }
  const auto add = [&](float x, float y, float z, float nx, float ny, float nz) {
    EngineVertex v = Vertex(x, y, z, 0, 0);
    v.nx = nx, v.ny = ny, v.nz = nz;
    mesh.vertices.push_back(v);
  };
  const uint32_t n = static_cast<uint32_t>(slices);
  // The last slice joins the first: with 8 slices, 7 is followed by 0.
  const auto next = [n](uint32_t i) { return (i + 1) % n; };
  // The end at -z: its centre, then its ring.
  add(0, 0, -half, 0, 0, -1);
  for (uint32_t i = 0; i < n; ++i) add(cosines[i], sines[i], -half, 0, 0, -1);
  for (uint32_t i = 0; i < n; ++i) AddTriangle(mesh, 0, 1 + i, 1 + next(i));
  // The side: stacks + 1 rings from -z to +z.
  const uint32_t side = 1 + n;
  // The end rings are repeated here because a cap's normals point along z and the side's point
  // away from the axis. With 8 slices and 1 stack, the side starts at index 9, the top ring at 25,
  // and the last centre is 33.
  for (int s = 0; s <= stacks; ++s) {
    const float z = -half + static_cast<float>(s) * length / static_cast<float>(stacks);
    for (uint32_t i = 0; i < n; ++i) add(cosines[i], sines[i], z, cosines[i], sines[i], 0);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(stacks); ++s)
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t a = side + s * n + i, a1 = side + s * n + next(i);
      AddTriangle(mesh, a, a + n, a1);
      AddTriangle(mesh, a1, a + n, a1 + n);
    }
  // The end at +z: its ring, then its centre.
  const uint32_t top = side + (static_cast<uint32_t>(stacks) + 1) * n;
  for (uint32_t i = 0; i < n; ++i) add(cosines[i], sines[i], half, 0, 0, 1);
  add(0, 0, half, 0, 0, 1);
  // The centre comes second, the opposite turn to the first cap, so that this one faces +z.
  for (uint32_t i = 0; i < n; ++i) AddTriangle(mesh, top + i, top + n, top + next(i));
  return mesh;
}

MeshData BuildTorus(float inner, float outer, int sides, int rings) {
  MeshData mesh;
  if (!(inner >= 0.0f) || !(outer >= 0.0f) || sides < 3 || rings < 3) return mesh;
  for (int j = 0; j < rings; ++j) {
    // The angle runs backwards to suit the corner order below; growing instead, it would turn the
    // faces inward.
    const float phi = -static_cast<float>(j) * 2 * kPi / static_cast<float>(rings);
    const float cp = std::cos(phi), sp = std::sin(phi);
    for (int i = 0; i < sides; ++i) {
      const float theta = static_cast<float>(i) * 2 * kPi / static_cast<float>(sides);
      const float ct = std::cos(theta), st = std::sin(theta);
      // outer reaches from the axis to the middle of the tube, and inner is the tube's radius: 3
      // and 1 give r between 4 and 2.
      const float r = outer + inner * ct;
      EngineVertex v = Vertex(r * cp, r * sp, inner * st, 0, 0);
      v.nx = ct * cp, v.ny = ct * sp, v.nz = st;
      mesh.vertices.push_back(v);
    }
  }
  const uint32_t n = static_cast<uint32_t>(sides), m = static_cast<uint32_t>(rings);
  for (uint32_t j = 0; j < m; ++j)
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t a = j * n + i, a1 = j * n + (i + 1) % n;
      // The remainder is taken before the product, so the last ring joins the first: with 3 sides
      // and 4 rings, j = 3 and i = 2 give a = 11, a1 = 9, b = 2, b1 = 0.
      const uint32_t b = (j + 1) % m * n + i, b1 = (j + 1) % m * n + (i + 1) % n;
      AddTriangle(mesh, a, a1, b);
      AddTriangle(mesh, b, a1, b1);
    }
  return mesh;
}

MeshData BuildSphere(int segments) {
  const int s = ClampSegments(segments);
  const int h = 2 * s;
  MeshData mesh;
  // The clamp keeps this product small: at most 121 * 241 = 29161 vertices.
  mesh.vertices.reserve(static_cast<size_t>((s + 1) * (h + 1)));
  for (int j = 0; j <= s; ++j) {
    const float theta = -kPi / 2 + static_cast<float>(j) * kPi / static_cast<float>(s);
    // Column h repeats the position of column 0 with u = 1 instead of 0; sharing one vertex would
    // squeeze the whole texture backwards into the last quad.
    for (int i = 0; i <= h; ++i) {
      const float phi = static_cast<float>(i) * kPi / static_cast<float>(s);
      EngineVertex v = Vertex(std::cos(phi) * std::cos(theta), std::sin(theta), std::sin(phi) * std::cos(theta),
                              static_cast<float>(i) / static_cast<float>(h),
                              1.0f - static_cast<float>(j) / static_cast<float>(s));
      v.nx = v.x, v.ny = v.y, v.nz = v.z;
      mesh.vertices.push_back(v);
    }
  }
  // Row j starts at b = j (h + 1): the first band closes on the south pole,
  // the last on the north pole, the bands between are two triangles a quad.
  mesh.indices.reserve(static_cast<size_t>(12 * s * (s - 1)));
  uint32_t b = 0;
  const uint32_t uh = static_cast<uint32_t>(h);
  for (int band = 0; band < s; ++band, b += uh + 1) {
    for (uint32_t i = 0; i < uh; ++i) {
      // A pole row is h + 1 vertices in one place, so the triangle left out of each end band is
      // the one without area.
      if (band < s - 1) AddTriangle(mesh, b + uh + i + 1, b + uh + i + 2, b + i);
      if (band > 0) AddTriangle(mesh, b + uh + i + 2, b + i + 1, b + i);
    }
  }
  return mesh;
}

MeshData BuildPyramid(float width, float height, float depth) {
  const float w = width / 2, d = depth / 2;
  MeshData mesh;
  // The base lies at y = 0, not centred as the box is. All faces share these five vertices, so
  // computed normals blend across the edges.
  mesh.vertices = {Vertex(0, height, 0, 0.5f, 0.5f), Vertex(-w, 0, -d, 0, 0), Vertex(w, 0, -d, 1, 0),
                   Vertex(-w, 0, d, 0, 1), Vertex(w, 0, d, 1, 1)};
  mesh.indices = {0, 2, 1, 0, 4, 2, 0, 3, 4, 0, 1, 3, 4, 3, 1, 4, 1, 2};
  return mesh;
}

MeshData BuildTeapot() {
  MeshData mesh;
  // One welder serves all patches, so that neighbours can share border vertices; it refers to the
  // local mesh and must not outlive it.
  Welder welder{mesh, {}};
  constexpr int n = kTeapotDivisions;
  for (const auto& patch : kTeapotPatches) {
    uint32_t grid[n + 1][n + 1];
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j)
        grid[i][j] = welder.Add(PatchPoint(patch, static_cast<float>(i) / n, static_cast<float>(j) / n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        AddTriangleUnlessDegenerate(mesh, grid[i][j], grid[i + 1][j], grid[i + 1][j + 1]);
        AddTriangleUnlessDegenerate(mesh, grid[i][j], grid[i + 1][j + 1], grid[i][j + 1]);
      }
  }
  return mesh;
}

// One pair per corner, four corners a face: the same count as BuildBox's vertices, whose own
// coordinates are all 0.
const float kCubeTexCoords[24][2] = {
    {1, 1}, {0, 1}, {0, 0}, {1, 0},  // face 1
    {0, 1}, {0, 0}, {1, 0}, {1, 1},  // face 2
    {0, 0}, {1, 0}, {1, 1}, {0, 1},  // face 3
    {0, 1}, {0, 0}, {1, 0}, {1, 1},  // face 4
    {1, 1}, {0, 1}, {0, 0}, {1, 0},  // face 5
    {0, 1}, {0, 0}, {1, 0}, {1, 1},  // face 6
};

// For x and y within -1..1, u spans 0..1 and v spans -1..0: the point (1, 1) gives (1, 0), and
// (-1, -1) gives (0, -1).
void SetRoundTexCoords(EngineVertex& vertex) {
  vertex.u = 0.5f + 0.5f * vertex.x;
  vertex.v = 0.5f * vertex.y - 0.5f;
}

// Scales in place about the origin. Each vertex must begin with its position as three floats; the
// rest of the stride, normals included, is left alone. When it returns false, nothing has been
// written.
bool ScalePositions(uint8_t* vertices, size_t count, size_t stride, float sx, float sy, float sz) {
  if (!(sx > 0.0f && sy > 0.0f && sz > 0.0f) || stride < 12) return false;
  // Starting from 0 makes the measured range include the origin: x from 2 to 4 counts as an extent
  // of 4, so sx = 8 gives a factor of 2 and x from 4 to 8.
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    float p[3];
    std::memcpy(p, vertices + i * stride, sizeof p);
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], p[a]);
      high[a] = std::max(high[a], p[a]);
    }
  }
  const float size[3] = {sx, sy, sz};
  float factor[3];
  for (int a = 0; a < 3; ++a) {
    const float extent = high[a] - low[a];
    // An extent of 0 leaves a flat axis as it is instead of dividing by 0.
    factor[a] = extent > 0.0f ? size[a] / extent : 1.0f;
  }
  for (size_t i = 0; i < count; ++i) {
    float p[3];
    std::memcpy(p, vertices + i * stride, sizeof p);
    for (int a = 0; a < 3; ++a) p[a] *= factor[a];
    std::memcpy(vertices + i * stride, p, sizeof p);
  }
  return true;
}
