// The shapes the engine builds itself and ScaleMesh's vertex scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/mesh_normals.h"
#include "geometry/primitives.h"
#include "geometry/vector_math.h"

namespace {

// Drops the normal, colour and texture coordinates, so the vector helpers can work on the corners
// of a triangle.
Vec3 PositionOf(const EngineVertex& v) { return Vec3{v.x, v.y, v.z}; }

// Six times the enclosed volume; positive when every triangle (a, b, c)
// has cross(b - a, c - a) pointing out of the shape.
double SignedVolume6(const MeshData& mesh) {
  // Each term is six times the signed volume of the tetrahedron from the origin to one triangle.
  // Over a closed surface the parts outside the shape cancel, wherever the origin lies. A triangle
  // whose plane passes through the origin adds 0, so its winding does not show in the sum.
  double sum = 0;
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const Vec3 a = PositionOf(mesh.vertices[mesh.indices[t]]), b = PositionOf(mesh.vertices[mesh.indices[t + 1]]),
               c = PositionOf(mesh.vertices[mesh.indices[t + 2]]);
    sum += Dot(a, Cross(b, c));
  }
  return sum;
}

void ExpectIndicesInRange(const MeshData& mesh) {
  // These assertions end only this helper, not the test that called it. The multiple of three
  // matters to SignedVolume6, which reads indices t + 1 and t + 2 without looking at the size.
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
}

TEST(Sphere, CountsFollowTheClampedSegments) {
  struct Case {
    int segments;
    size_t vertices, triangles;
  };
  // With s segments there are s + 1 rows of 2s + 1 vertices and 4s(s - 1) triangles: two per quad,
  // less one per quad in the two polar rows. For s = 3 that is 4 * 7 = 28 and 4 * 3 * 2 = 24.
  // Requests of 2 and -5 count as 3, and 500 counts as 120.
  const Case cases[] = {{3, 28, 24}, {2, 28, 24}, {-5, 28, 24}, {64, 65 * 129, 4 * 64 * 63},
                        {120, 121 * 241, 4 * 120 * 119}, {500, 121 * 241, 4 * 120 * 119}};
  for (const Case& c : cases) {
    const MeshData mesh = BuildSphere(c.segments);
    EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.segments;
    EXPECT_EQ(mesh.TriangleCount(), c.triangles) << c.segments;
    ExpectIndicesInRange(mesh);
  }
  const MeshData two = BuildSphere(2), three = BuildSphere(3);
  EXPECT_EQ(two.indices, three.indices);
  // Compares bit for bit, with no tolerance: a clamped request has to give the very same mesh as
  // asking for the limit itself.
  EXPECT_EQ(0, std::memcmp(two.vertices.data(), three.vertices.data(), two.vertices.size() * sizeof(EngineVertex)));
}

TEST(Sphere, UnitRadiusNormalsAlongThePositionOutwardFacesAndTheTextureWrap) {
  const MeshData mesh = BuildSphere(8);
  for (const EngineVertex& v : mesh.vertices) {
    EXPECT_NEAR(Length(PositionOf(v)), 1.0f, 1e-5f);
    // On a unit sphere about the origin the normal equals the position, so the match is exact even
    // where the length is only near 1.
    EXPECT_EQ(v.nx, v.x);
    EXPECT_EQ(v.nz, v.z);
    EXPECT_EQ(v.diffuse, 0x00FFFFFFu);
  }
  // Row j, column i is vertex j (2s + 1) + i: u = i / 2s, v = 1 - j / s.
  const EngineVertex& v = mesh.vertices[3 * 17 + 4];
  // Eight segments give rows of 17 vertices, so this is vertex 55, in row 3 and column 4: u is
  // 0.25 and v is 0.625.
  EXPECT_FLOAT_EQ(v.u, 4.0f / 16);
  EXPECT_FLOAT_EQ(v.v, 1.0f - 3.0f / 8);
  EXPECT_FLOAT_EQ(mesh.vertices[0].y, -1.0f) << "row 0 is the south pole";
  // A true unit sphere holds about 4.19. Flat faces between points on it enclose a little less,
  // and faces wound inwards would make the figure negative, so the lower bound checks the winding
  // too.
  const double volume = SignedVolume6(mesh) / 6;  // the inscribed solid's
  EXPECT_GT(volume, 3.8);
  EXPECT_LT(volume, 4.0 / 3 * M_PI);
}

TEST(Pyramid, FiveVerticesSixTrianglesAsListed) {
  // The base is centred on the origin at y = 0, reaching 0.75 each way in x and z, and the apex
  // stands at y = 2.
  const MeshData mesh = BuildPyramid(1.5f, 2.0f, 1.5f);
  ASSERT_EQ(mesh.vertices.size(), 5u);
  const float expected[5][5] = {{0, 2, 0, 0.5f, 0.5f}, {-0.75f, 0, -0.75f, 0, 0}, {0.75f, 0, -0.75f, 1, 0},
                                {-0.75f, 0, 0.75f, 0, 1}, {0.75f, 0, 0.75f, 1, 1}};
  for (int i = 0; i < 5; ++i) {
    const EngineVertex& v = mesh.vertices[i];
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.u, v.v}), std::vector<float>(expected[i], expected[i] + 5)) << i;
  }
  // The order of the list matters as well as its content: four sides starting from the apex, then
  // the base as two triangles that face down.
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 2, 1, 0, 4, 2, 0, 3, 4, 0, 1, 3, 4, 3, 1, 4, 1, 2}));
  // The base lies in a plane through the origin and adds nothing here, so only the sides decide
  // the sign. They give 4 * 2.25 = 9, six times the volume of 1.5. The winding of the base is held
  // by the index list above.
  EXPECT_GT(SignedVolume6(mesh), 0) << "the faces point outwards, as the sphere's do";
}

// The box, cylinder and torus as the Direct3D 9 helper library makes them
// (D3DXCreateBox (1, 1, 1), D3DXCreateCylinder (1, 1, 2, 5 slices, 4
// stacks), D3DXCreateTorus (0.5, 1, 5 sides, 4 rings), measured under
// Wine): vertex counts, corner vertices and every triangle in order.
struct MeasuredVertex {
  // Only chosen vertices are listed, so each one carries its place in the mesh.
  size_t index;
  float x, y, z;
};

void ExpectMeasured(const MeshData& mesh, size_t vertex_count, const std::vector<MeasuredVertex>& vertices,
                    const std::vector<uint32_t>& indices) {
  // Has to stop the helper on a mismatch, because the listed indices are used below without a
  // range check.
  ASSERT_EQ(mesh.vertices.size(), vertex_count);
  for (const MeasuredVertex& m : vertices) {
    const EngineVertex& v = mesh.vertices[m.index];
    // The tolerance is under two float steps at 1.0, which leaves room for rounding in the last
    // place and no more.
    EXPECT_NEAR(v.x, m.x, 2e-7f) << m.index;
    EXPECT_NEAR(v.y, m.y, 2e-7f) << m.index;
    EXPECT_NEAR(v.z, m.z, 2e-7f) << m.index;
    EXPECT_EQ(v.diffuse, 0x00FFFFFFu);
  }
  EXPECT_EQ(mesh.indices, indices);
}

TEST(PlatformShapes, BoxCylinderAndTorusHaveTheMeasuredVerticesAndTriangles) {
  // Each of the six faces has four corners of its own, which makes 24 and lets the faces keep
  // separate normals: vertices 10 and 17 stand at the same point. Every face uses its corners in
  // the pattern 0 1 2, 2 3 0.
  ExpectMeasured(BuildBox(1, 2, 3), 24,
                 {{0, -0.5f, -1, -1.5f}, {1, -0.5f, -1, 1.5f}, {2, -0.5f, 1, 1.5f}, {5, -0.5f, 1, 1.5f},
                  {9, 0.5f, 1, 1.5f}, {10, 0.5f, -1, 1.5f}, {13, -0.5f, -1, -1.5f}, {17, 0.5f, -1, 1.5f},
                  {21, -0.5f, 1, -1.5f}, {23, 0.5f, -1, -1.5f}},
                 {0,  1,  2,  2,  3,  0,  4,  5,  6,  6,  7,  4,  8,  9,  10, 10, 11, 8,
                  12, 13, 14, 14, 15, 12, 16, 17, 18, 18, 19, 16, 20, 21, 22, 22, 23, 20});
  // The 37 vertices are a centre, a cap ring of 5, five wall rings of 5, the other cap ring and
  // its centre. Cap and wall repeat the rim, as vertices 1 and 6 do, so that each can have its own
  // normal. The wall has no seam column: its last quad returns to the ring's first vertex.
  ExpectMeasured(
      BuildCylinder(2, 5, 4), 37,
      {{0, 0, 0, -1}, {1, -4.37113883e-08f, 1, -1}, {2, 0.95105654f, 0.309017003f, -1},
       {3, 0.587785244f, -0.809017003f, -1}, {4, -0.587785244f, -0.809017003f, -1},
       {5, -0.95105654f, 0.309016973f, -1}, {6, -4.37113883e-08f, 1, -1}, {12, 0.95105654f, 0.309017003f, -0.5f},
       {28, 0.587785244f, -0.809017003f, 1}, {35, -0.95105654f, 0.309016973f, 1}, {36, 0, 0, 1}},
      {0,  1,  2,  0,  2,  3,  0,  3,  4,  0,  4,  5,  0,  5,  1,  6,  11, 7,  7,  11, 12, 7,  12, 8,  8,  12,
       13, 8,  13, 9,  9,  13, 14, 9,  14, 10, 10, 14, 15, 10, 15, 6,  6,  15, 11, 11, 16, 12, 12, 16, 17, 12,
       17, 13, 13, 17, 18, 13, 18, 14, 14, 18, 19, 14, 19, 15, 15, 19, 20, 15, 20, 11, 11, 20, 16, 16, 21, 17,
       17, 21, 22, 17, 22, 18, 18, 22, 23, 18, 23, 19, 19, 23, 24, 19, 24, 20, 20, 24, 25, 20, 25, 16, 16, 25,
       21, 21, 26, 22, 22, 26, 27, 22, 27, 23, 23, 27, 28, 23, 28, 24, 24, 28, 29, 24, 29, 25, 25, 29, 30, 25,
       30, 21, 21, 30, 26, 31, 36, 32, 32, 36, 33, 33, 36, 34, 34, 36, 35, 35, 36, 31});
  // Side s of ring r is vertex 5r + s. Both directions wrap without repeated vertices, so the last
  // ring, 15 to 19, joins back to 0 to 4.
  ExpectMeasured(
      BuildTorus(0.5f, 1, 5, 4), 20,
      {{0, 1.5f, 0, 0}, {1, 1.15450847f, 0, 0.47552827f}, {2, 0.595491529f, 0, 0.293892622f},
       {4, 1.15450859f, 0, -0.47552824f}, {5, 0, -1.5f, 0}, {8, 0, -0.595491529f, -0.293892652f},
       {11, -1.15450847f, 0, 0.47552827f}, {15, 0, 1.5f, 0}, {19, 0, 1.15450859f, -0.47552824f}},
      {0,  1,  5,  5,  1,  6,  1,  2,  6,  6,  2,  7,  2,  3,  7,  7,  3,  8,  3,  4,  8,  8,  4,  9,
       4,  0,  9,  9,  0,  5,  5,  6,  10, 10, 6,  11, 6,  7,  11, 11, 7,  12, 7,  8,  12, 12, 8,  13,
       8,  9,  13, 13, 9,  14, 9,  5,  14, 14, 5,  10, 10, 11, 15, 15, 11, 16, 11, 12, 16, 16, 12, 17,
       12, 13, 17, 17, 13, 18, 13, 14, 18, 18, 14, 19, 14, 10, 19, 19, 10, 15, 15, 16, 0,  0,  16, 1,
       16, 17, 1,  1,  17, 2,  17, 18, 2,  2,  18, 3,  18, 19, 3,  3,  19, 4,  19, 15, 4,  4,  15, 0});
}

TEST(PlatformShapes, CountsAndRefusals) {
  // Two centres, two cap rings and five wall rings of 120 make 2 + 240 + 600 = 842. The triangles
  // are 240 in the caps and 2 * 120 * 4 = 960 in the wall.
  EXPECT_EQ(BuildCylinder(1, 120, 4).vertices.size(), 842u);
  EXPECT_EQ(BuildCylinder(1, 120, 4).TriangleCount(), 1200u);
  EXPECT_EQ(BuildTorus(0.5f, 1, 120, 120).vertices.size(), 14400u);
  EXPECT_EQ(BuildTorus(0.5f, 1, 120, 120).TriangleCount(), 28800u);
  EXPECT_EQ(BuildCylinder(0, 3, 4).vertices.size(), 23u) << "a cylinder of no length is made, flat";
  // What the platform refuses (a negative length or radius) gives nothing.
  for (const MeshData& refused : {BuildCylinder(-1, 5, 4), BuildCylinder(NAN, 5, 4), BuildTorus(-0.5f, 1, 5, 5),
                                  BuildTorus(0.5f, -1, 5, 5), BuildTorus(0.5f, 1, 2, 2)})
    EXPECT_TRUE(refused.vertices.empty() && refused.indices.empty());
}

// D3DXComputeNormals's results on the cylinder and torus above, measured.
TEST(MeshNormals, EachTriangleCountsByItsAngleAtTheVertex) {
  struct Normal {
    size_t index;
    float x, y, z;
  };
  MeshData cylinder = BuildCylinder(2, 5, 4);
  MeshData torus = BuildTorus(0.5f, 1, 5, 4);
  // Junk normals go in first, so a result that added to the old values instead of replacing them
  // would fail.
  for (MeshData* mesh : {&cylinder, &torus})
    for (EngineVertex& v : mesh->vertices) v.nx = 7, v.ny = 8, v.nz = 9;
  ComputeNormals(cylinder);
  ComputeNormals(torus);
  // A side vertex of the cylinder lies in two triangles of the quad on one
  // side and one on the other: by their angles (90 degrees each side) its
  // normal points straight out; by their areas it would lean.
  const Normal cylinder_normals[] = {{0, 0, 0, -1},
                                     {3, 0, 0, -1},
                                     {7, 0.95105648f, 0.309017032f, 0},
                                     {9, -0.587785184f, -0.809017003f, 0},
                                     {19, -0.587785304f, -0.809017003f, 0},
                                     {36, 0, 0, 1}};
  // Vertex 3 belongs to cap triangles only and points along -z, while vertex 7 belongs to wall
  // triangles only and has no z part.
  for (const Normal& n : cylinder_normals) {
    EXPECT_NEAR(cylinder.vertices[n.index].nx, n.x, 2e-7f) << n.index;
    EXPECT_NEAR(cylinder.vertices[n.index].ny, n.y, 2e-7f) << n.index;
    EXPECT_NEAR(cylinder.vertices[n.index].nz, n.z, 2e-7f) << n.index;
  }
  // These are normals of the flat faces, not of a smooth torus. At vertex 1 the smooth one would
  // be about (0.309, 0, 0.951), well away from the measured (0.518, 0, 0.855).
  const Normal torus_normals[] = {{0, 1, 0, 0},
                                  {1, 0.517914057f, 0, 0.85543263f},
                                  {2, -0.6496135f, 0, 0.760264635f},
                                  {6, 0, -0.517913997f, 0.855432689f},
                                  {11, -0.517913997f, 0, 0.855432689f}};
  for (const Normal& n : torus_normals) {
    EXPECT_NEAR(torus.vertices[n.index].nx, n.x, 2e-7f) << n.index;
    EXPECT_NEAR(torus.vertices[n.index].ny, n.y, 2e-7f) << n.index;
    EXPECT_NEAR(torus.vertices[n.index].nz, n.z, 2e-7f) << n.index;
  }
}

TEST(MeshNormals, TrianglesWithoutAreaAddNothing) {
  MeshData mesh;
  mesh.vertices = {{0, 0, 0, 5, 5, 5, 0, 0, 0}, {1, 0, 0, 5, 5, 5, 0, 0, 0}, {0, 1, 0, 5, 5, 5, 0, 0, 0},
                   {2, 0, 0, 5, 5, 5, 0, 0, 0}, {7, 7, 7, 5, 5, 5, 0, 0, 0}};
  // One real triangle, one flat along x (through vertex 3), one with a
  // corner twice (vertex 4 alone in it).
  mesh.indices = {0, 1, 2, 0, 1, 3, 4, 4, 0};
  ComputeNormals(mesh);
  // Vertices 0 and 1 also lie in the triangles without area. A NaN from normalising a zero cross
  // product would spread into their sums, and these exact comparisons would fail.
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(mesh.vertices[i].nx, 0.0f);
    EXPECT_EQ(mesh.vertices[i].ny, 0.0f);
    EXPECT_EQ(mesh.vertices[i].nz, 1.0f) << i;
  }
  // No triangle with area touches these two, so their sum stays zero. The result is a zero normal,
  // neither the old 5s nor the NaN of a division by zero length.
  for (int i : {3, 4}) {
    EXPECT_EQ(mesh.vertices[i].nx, 0.0f) << i;
    EXPECT_EQ(mesh.vertices[i].nz, 0.0f) << i;
  }
}

TEST(Teapot, ClosedOutwardFacingSurfaceOfTheClassicProportions) {
  const MeshData mesh = BuildTeapot();
  ExpectIndicesInRange(mesh);
  // 32 patches of 6 x 6 quads, less the triangles that collapse at the
  // lid's knob and the bottom's centre; shared edges share vertices.
  EXPECT_GT(mesh.TriangleCount(), 2200u);
  // Six by six quads of two triangles make 72 a patch, so 2304 is the count if none collapsed.
  EXPECT_LE(mesh.TriangleCount(), 32u * 72);
  EXPECT_LT(mesh.vertices.size(), 1200u) << "of 32 x 49 before sharing";
  // Starts beyond any coordinate of the shape, so the first vertex replaces both corners.
  Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  for (const EngineVertex& v : mesh.vertices) {
    low = Vec3{std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = Vec3{std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    // The texture is projected flat along z, with u falling as x grows. Parts beyond x = 1 or -1
    // leave the range 0 to 1: the spout at 1.65 gets a u of -0.325.
    EXPECT_FLOAT_EQ(v.u, 0.5f - 0.5f * v.x);
    EXPECT_FLOAT_EQ(v.v, 0.5f - 0.5f * v.y);
  }
  EXPECT_NEAR(low.y, -0.7875f, 1e-4f);
  EXPECT_NEAR(high.y, 0.7875f, 1e-4f);
  EXPECT_NEAR(low.z, -1.0f, 1e-3f) << "the body has radius 1";
  EXPECT_NEAR(high.z, 1.0f, 1e-3f);
  EXPECT_NEAR(low.x, -1.5f, 1e-2f) << "the handle";
  EXPECT_GT(high.x, 1.65f) << "the spout, towards +x";
  EXPECT_GT(SignedVolume6(mesh), 0) << "outward faces, like the sphere's";
}

TEST(ScalePositions, TheRangeIsTakenFromTheOriginAndFlatAxesStayAsTheyAre) {
  // x spans 1..3, so the range is 0..3; y is flat at 0; z spans -1..1.
  std::vector<EngineVertex> v = {{1, 0, -1, 0, 0, 0, 0, 0, 0}, {3, 0, 1, 0, 0, 0, 0, 0, 0}};
  ASSERT_TRUE(ScalePositions(reinterpret_cast<uint8_t*>(v.data()), v.size(), sizeof(EngineVertex), 2, 2, 2));
  // The factor is the wanted size over the range, 2 / 3, and is applied about the origin without
  // moving the mesh. Taken from 1 to 3 the range would be 2 and the factor 1, leaving x unchanged.
  EXPECT_FLOAT_EQ(v[0].x, 2.0f / 3);
  EXPECT_FLOAT_EQ(v[1].x, 2.0f);
  EXPECT_EQ(v[0].y, 0.0f) << "no division by a zero extent";
  // The range of z already spans 2, the size asked for, so its factor is 1.
  EXPECT_FLOAT_EQ(v[1].z, 1.0f);
}

TEST(ScalePositions, StepsByTheMeshsOwnVertexSizeAndRefusesSizesNotAbove0) {
  // 32-byte vertices (position, normal, u, v), as an X file keeps them.
  float data[2][8] = {{0, 0, 0, 9, 9, 9, 9, 9}, {4, 2, 1, 9, 9, 9, 9, 9}};
  auto* bytes = reinterpret_cast<uint8_t*>(data);
  // NAN is among the refused sizes although it compares false with everything, so a test for sizes
  // at or below 0 would let it through.
  for (float bad : {0.0f, -1.0f, NAN}) EXPECT_FALSE(ScalePositions(bytes, 2, 32, bad, 1, 1)) << bad;
  EXPECT_EQ(data[1][0], 4.0f) << "a refusal changes nothing";
  ASSERT_TRUE(ScalePositions(bytes, 2, 32, 1, 1, 1));
  // The second vertex had the largest value on each axis, so (4, 2, 1) becomes (1, 1, 1). The 9s
  // show that only the three position floats of a vertex are written and that the step of 32 bytes
  // lands on its start.
  EXPECT_EQ((std::vector<float>(data[1], data[1] + 8)), (std::vector<float>{1, 1, 1, 9, 9, 9, 9, 9}));
}

}  // namespace
