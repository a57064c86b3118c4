// The shapes the engine builds itself and ScaleMesh's vertex scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/primitives.h"
#include "geometry/vector_math.h"

namespace {

Vec3 PositionOf(const EngineVertex& v) { return Vec3{v.x, v.y, v.z}; }

// Six times the enclosed volume; positive when every triangle (a, b, c)
// has cross(b - a, c - a) pointing out of the shape.
double SignedVolume6(const MeshData& mesh) {
  double sum = 0;
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const Vec3 a = PositionOf(mesh.vertices[mesh.indices[t]]), b = PositionOf(mesh.vertices[mesh.indices[t + 1]]),
               c = PositionOf(mesh.vertices[mesh.indices[t + 2]]);
    sum += Dot(a, Cross(b, c));
  }
  return sum;
}

void ExpectIndicesInRange(const MeshData& mesh) {
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
}

TEST(Sphere, CountsFollowTheClampedSegments) {
  struct Case {
    int segments;
    size_t vertices, triangles;
  };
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
  EXPECT_EQ(0, std::memcmp(two.vertices.data(), three.vertices.data(), two.vertices.size() * sizeof(EngineVertex)));
}

TEST(Sphere, UnitRadiusNormalsAlongThePositionOutwardFacesAndTheTextureWrap) {
  const MeshData mesh = BuildSphere(8);
  for (const EngineVertex& v : mesh.vertices) {
    EXPECT_NEAR(Length(PositionOf(v)), 1.0f, 1e-5f);
    EXPECT_EQ(v.nx, v.x);
    EXPECT_EQ(v.nz, v.z);
    EXPECT_EQ(v.diffuse, 0x00FFFFFFu);
  }
  // Row j, column i is vertex j (2s + 1) + i: u = i / 2s, v = 1 - j / s.
  const EngineVertex& v = mesh.vertices[3 * 17 + 4];
  EXPECT_FLOAT_EQ(v.u, 4.0f / 16);
  EXPECT_FLOAT_EQ(v.v, 1.0f - 3.0f / 8);
  EXPECT_FLOAT_EQ(mesh.vertices[0].y, -1.0f) << "row 0 is the south pole";
  const double volume = SignedVolume6(mesh) / 6;  // the inscribed solid's
  EXPECT_GT(volume, 3.8);
  EXPECT_LT(volume, 4.0 / 3 * M_PI);
}

TEST(Pyramid, FiveVerticesSixTrianglesAsListed) {
  const MeshData mesh = BuildPyramid(1.5f, 2.0f, 1.5f);
  ASSERT_EQ(mesh.vertices.size(), 5u);
  const float expected[5][5] = {{0, 2, 0, 0.5f, 0.5f}, {-0.75f, 0, -0.75f, 0, 0}, {0.75f, 0, -0.75f, 1, 0},
                                {-0.75f, 0, 0.75f, 0, 1}, {0.75f, 0, 0.75f, 1, 1}};
  for (int i = 0; i < 5; ++i) {
    const EngineVertex& v = mesh.vertices[i];
    EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.u, v.v}), std::vector<float>(expected[i], expected[i] + 5)) << i;
  }
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 2, 1, 0, 4, 2, 0, 3, 4, 0, 1, 3, 4, 3, 1, 4, 1, 2}));
  EXPECT_GT(SignedVolume6(mesh), 0) << "the faces point outwards, as the sphere's do";
}

TEST(Teapot, ClosedOutwardFacingSurfaceOfTheClassicProportions) {
  const MeshData mesh = BuildTeapot();
  ExpectIndicesInRange(mesh);
  // 32 patches of 6 x 6 quads, less the triangles that collapse at the
  // lid's knob and the bottom's centre; shared edges share vertices.
  EXPECT_GT(mesh.TriangleCount(), 2200u);
  EXPECT_LE(mesh.TriangleCount(), 32u * 72);
  EXPECT_LT(mesh.vertices.size(), 1200u) << "of 32 x 49 before sharing";
  Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  for (const EngineVertex& v : mesh.vertices) {
    low = Vec3{std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = Vec3{std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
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
  EXPECT_FLOAT_EQ(v[0].x, 2.0f / 3);
  EXPECT_FLOAT_EQ(v[1].x, 2.0f);
  EXPECT_EQ(v[0].y, 0.0f) << "no division by a zero extent";
  EXPECT_FLOAT_EQ(v[1].z, 1.0f);
}

TEST(ScalePositions, StepsByTheMeshsOwnVertexSizeAndRefusesSizesNotAbove0) {
  // 32-byte vertices (position, normal, u, v), as an X file keeps them.
  float data[2][8] = {{0, 0, 0, 9, 9, 9, 9, 9}, {4, 2, 1, 9, 9, 9, 9, 9}};
  auto* bytes = reinterpret_cast<uint8_t*>(data);
  for (float bad : {0.0f, -1.0f, NAN}) EXPECT_FALSE(ScalePositions(bytes, 2, 32, bad, 1, 1)) << bad;
  EXPECT_EQ(data[1][0], 4.0f) << "a refusal changes nothing";
  ASSERT_TRUE(ScalePositions(bytes, 2, 32, 1, 1, 1));
  EXPECT_EQ((std::vector<float>(data[1], data[1] + 8)), (std::vector<float>{1, 1, 1, 9, 9, 9, 9, 9}));
}

}  // namespace
