// The authoring tool's X reader: every form of every fixture gives the same
// mesh, frames place their meshes, the first material and its texture are
// the model's, damaged files are refused with the reason and without
// reading outside the data, and the reference reader (assimp) agrees on
// triangles and bounds. (The Wine tests compare it with the platform's
// loader.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "models/model_x.h"
#include "tests/support/model_fixtures.h"

namespace {

ModelRead Read(const std::vector<uint8_t>& bytes) { return ReadX(bytes.data(), bytes.size()); }

struct Bounds {
  float low[3], high[3];
};

Bounds BoundsOf(const MeshData& mesh) {
  Bounds b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
  for (const EngineVertex& v : mesh.vertices) {
    const float p[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) b.low[a] = std::min(b.low[a], p[a]), b.high[a] = std::max(b.high[a], p[a]);
  }
  return b;
}

TEST(ReadX, EveryFormOfEveryFixtureGivesTheSameMesh) {
  std::map<std::string, ModelRead> text;
  for (const ModelFixture& fixture : ModelFixtures()) {
    if (fixture.extension != "x") continue;
    SCOPED_TRACE(fixture.name);
    const ModelRead model = Read(fixture.bytes);
    ASSERT_TRUE(model.ok) << model.failure;
    const std::string base = fixture.name.substr(0, fixture.name.find("_x"));
    if (!fixture.model.positions.empty()) {
      EXPECT_EQ(model.mesh.vertices.size(), fixture.model.positions.size());
      EXPECT_EQ(model.mesh.TriangleCount(), fixture.model.triangles.size());
    }
    if (fixture.name == base + "_x") {
      text[base] = model;
      continue;
    }
    const ModelRead& plain = text.at(base);
    ASSERT_EQ(model.mesh.vertices.size(), plain.mesh.vertices.size());
    EXPECT_EQ(model.mesh.indices, plain.mesh.indices);
    for (size_t i = 0; i < model.mesh.vertices.size(); ++i) {
      EXPECT_NEAR(model.mesh.vertices[i].x, plain.mesh.vertices[i].x, 1e-5);
      EXPECT_NEAR(model.mesh.vertices[i].z, plain.mesh.vertices[i].z, 1e-5);
    }
    EXPECT_EQ(model.texture_name, plain.texture_name);
    EXPECT_EQ(model.materials, plain.materials);
  }
}

TEST(ReadX, FramesPlaceTheirMeshesAndTheFirstMaterialIsTheModels) {
  const ModelRead model = Read(WriteX(FramesXObjects(), XForm::kText));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_EQ(model.objects, 2);
  EXPECT_EQ(model.object_name, "plate");
  EXPECT_EQ(model.mesh.vertices.size(), 8u);
  EXPECT_EQ(model.mesh.TriangleCount(), 3u);  // the quad in two
  const Bounds b = BoundsOf(model.mesh);
  const float low[3] = {0, 0, 5}, high[3] = {3, 2, 6};
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(b.low[a], low[a], 1e-5) << a;
    EXPECT_NEAR(b.high[a], high[a], 1e-5) << a;
  }
  // The quad's corner (0, 1, 1) turned a quarter about z, moved by (2, 0, 0)
  // and then by (0, 0, 5).
  EXPECT_NEAR(model.mesh.vertices[3].x, 1.0f, 1e-5);
  EXPECT_NEAR(model.mesh.vertices[3].y, 0.0f, 1e-5);
  EXPECT_NEAR(model.mesh.vertices[3].z, 6.0f, 1e-5);
  EXPECT_EQ(model.texture_name, "red.png");
  EXPECT_EQ(model.materials, 3);
  EXPECT_EQ(model.material.diffuse.r, 1.0f);
  EXPECT_EQ(model.material.diffuse.b, 0.0f);
  EXPECT_EQ(model.material.ambient.r, 1.0f);
  EXPECT_EQ(model.material.power, 8.0f);
}

// The lit box: 8 corners, each on three faces with three normals, become
// 24 vertices; the frame turns the normals as it turns the corners; the
// two materials alternate face by face.
TEST(ReadX, NormalsByFaceCornerMaterialsByFaceAndTheFramesTurn) {
  const ModelRead model = Read(WriteX(LitBoxXObjects(), XForm::kBinary));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_TRUE(model.has_normals);
  EXPECT_TRUE(model.has_tex_coords);
  EXPECT_FALSE(model.has_colours);
  EXPECT_EQ(model.mesh.vertices.size(), 24u);
  ASSERT_EQ(model.mesh.TriangleCount(), 12u);
  ASSERT_EQ(model.triangle_materials.size(), 12u);
  for (size_t t = 0; t < 12; ++t) EXPECT_EQ(model.triangle_materials[t], (t / 2) % 2) << t;
  ASSERT_EQ(model.material_list.size(), 2u);
  EXPECT_EQ(model.material_list[0].texture_name, "checker.bmp");
  EXPECT_EQ(model.material_list[1].texture_name, "");
  EXPECT_EQ(model.material_list[1].colours.diffuse.b, 0.0f);
  EXPECT_EQ(model.material_list[1].colours.ambient.g, 1.0f);
  // Each triangle's corners share its face's normal, turned as the box is:
  // the face's normal at length 1, pointing away from the box's centre.
  for (size_t t = 0; t < 12; ++t) {
    const EngineVertex* v[3];
    for (int k = 0; k < 3; ++k) v[k] = &model.mesh.vertices[model.mesh.indices[3 * t + k]];
    const float cx = (v[0]->x + v[1]->x + v[2]->x) / 3, cy = (v[0]->y + v[1]->y + v[2]->y) / 3,
                cz = (v[0]->z + v[1]->z + v[2]->z) / 3;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[k]->nx * v[k]->nx + v[k]->ny * v[k]->ny + v[k]->nz * v[k]->nz, 1.0f, 1e-5);
      EXPECT_NEAR(v[k]->nx, v[0]->nx, 1e-6);
      EXPECT_NEAR(v[k]->nz, v[0]->nz, 1e-6);
    }
    EXPECT_GT(cx * v[0]->nx + cy * v[0]->ny + cz * v[0]->nz, 0.5f) << t;
  }
  // The first face's normal (0, 0, -1), turned 35 degrees about y, then 25
  // about x.
  const EngineVertex& front = model.mesh.vertices[model.mesh.indices[0]];
  EXPECT_NEAR(front.nx, -std::sin(35 * M_PI / 180), 1e-5);
  EXPECT_NEAR(front.ny, std::cos(35 * M_PI / 180) * std::sin(25 * M_PI / 180), 1e-5);
  EXPECT_NEAR(front.nz, -std::cos(35 * M_PI / 180) * std::cos(25 * M_PI / 180), 1e-5);
}

TEST(ReadX, VertexColoursMaterialIndicesAndNormalsThatDoNotFit) {
  const auto read = [](const std::string& body) {
    const std::string text = "xof 0303txt 0032\n" + body;
    return ReadX(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  const std::string square = "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 3; 3;0,1,2;, 3;0,2,3;, 3;0,1,3;; ";
  const std::string two = "Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } ";
  // Fewer indices than faces: the rest take the last; an index the list
  // lacks takes its first.
  const ModelRead fewer = read(square + "MeshMaterialList { 2; 2; 1, 1;; " + two + "} }");
  ASSERT_TRUE(fewer.ok) << fewer.failure;
  EXPECT_EQ(fewer.triangle_materials, (std::vector<uint32_t>{1, 1, 1}));
  const ModelRead outside = read(square + "MeshMaterialList { 2; 3; 1, 7, 1;; " + two + "} }");
  EXPECT_EQ(outside.triangle_materials, (std::vector<uint32_t>{1, 0, 1}));
  // Colours by vertex, opaque white where none is given.
  const ModelRead coloured = read(square + "MeshVertexColors { 2; 0; 1;0;0;1;;, 2; 0;0;1;0.5;;; } }");
  ASSERT_TRUE(coloured.ok) << coloured.failure;
  EXPECT_TRUE(coloured.has_colours);
  EXPECT_FALSE(coloured.has_normals);
  EXPECT_EQ(coloured.mesh.vertices[0].diffuse, 0xFFFF0000u);
  EXPECT_EQ(coloured.mesh.vertices[1].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(coloured.mesh.vertices[2].diffuse, 0x800000FFu);
  EXPECT_TRUE(coloured.triangle_materials == std::vector<uint32_t>(3, 0)) << "no list: the first";
  // Normals whose faces do not match the mesh's, or name a normal the list
  // lacks, are left out; one a vertex without faces is the vertices' own.
  for (const std::string& normals : {std::string("MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; }"),
                                     std::string("MeshNormals { 1; 0;0;1;; 3; 3;0,0,0;, 3;0,0,0;, 3;0,0,1;; }"),
                                     std::string("MeshNormals { 1; 0;0;1;; 3; 3;0,0,0;, 4;0,0,0,0;, 3;0,0,0;; }")}) {
    const ModelRead model = read(square + normals + " }");
    ASSERT_TRUE(model.ok) << model.failure;
    EXPECT_FALSE(model.has_normals) << normals;
    EXPECT_EQ(model.mesh.vertices.size(), 4u);
  }
  const ModelRead own = read(square + "MeshNormals { 4; 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-2;; 0; } }");
  ASSERT_TRUE(own.has_normals);
  EXPECT_EQ(own.mesh.vertices.size(), 4u);
  EXPECT_EQ(own.mesh.vertices[3].nz, -1.0f) << "at length 1";
}

TEST(ReadX, DamagedFilesAreRefusedWithTheReason) {
  const std::vector<uint8_t> text = WriteX(FramesXObjects(), XForm::kText);
  const std::vector<uint8_t> binary = WriteX(FramesXObjects(), XForm::kBinary);
  const std::vector<uint8_t> compressed = WriteX(FramesXObjects(), XForm::kCompressedBinary);
  const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  const auto as_bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string deep = "xof 0303txt 0032\n";
  for (int i = 0; i < 100; ++i) deep += "Frame {";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* failure;  // a fragment
  };
  const Case cases[] = {
      {"a short header", as_bytes("xof 0303"), "the X header is cut short"},
      {"an odd format", as_bytes("xof 0303zip 0032 Mesh {}"), "names the format \"zip \""},
      {"an odd float size", as_bytes("xof 0303txt 0016 Mesh {}"), "names the float size \"0016\""},
      {"no mesh", as_bytes("xof 0303txt 0032\nMaterial M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n"), "holds no Mesh"},
      {"text cut in a mesh", cut(text, text.size() / 2), "is cut short"},
      {"a count beyond the numbers", as_bytes("xof 0303txt 0032\nMesh { 1000; 1;2;3;, 4;5;6;; }"),
       "ends before its vertices and faces do"},
      {"a negative count", as_bytes("xof 0303txt 0032\nMesh { -3; 1;2;3;; 1; 3;0,0,0;; }"),
       "ends before its vertices and faces do"},
      {"a face beyond the numbers", as_bytes("xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 9;0,1,2;; }"),
       "ends in its face 0"},
      {"nesting without end", as_bytes(deep), "nest deeper than 64"},
      {"binary cut short", cut(binary, binary.size() - 40), "the binary X file cuts"},
      {"a binary token of no meaning", with(binary, 16, 99), "holds the token 99"},
      {"compressed, cut", cut(compressed, compressed.size() - 10), "is damaged"},
      {"compressed, damaged", with(compressed, 30, compressed[30] ^ 0x55), "does not inflate"},
      {"compressed, lying about its size", with(compressed, 19, 0x40), "says it holds"},
      {"blocks that refer back", RefusedXFixtures()[0].bytes, "does not inflate"},
  };
  for (const Case& c : cases) {
    const ModelRead model = Read(c.bytes);
    EXPECT_FALSE(model.ok) << c.what;
    EXPECT_NE(model.failure.find(c.failure), std::string::npos) << c.what << ": " << model.failure;
    EXPECT_TRUE(model.mesh.vertices.empty()) << c.what;
  }
  // A face naming a vertex the mesh lacks is left out, as in the other readers.
  const ModelRead dropped = Read(as_bytes("xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,1,7;; }"));
  ASSERT_TRUE(dropped.ok) << dropped.failure;
  EXPECT_EQ(dropped.mesh.TriangleCount(), 1u);
  EXPECT_EQ(dropped.dropped_triangles, 1);
}

// assimp reads every form too; it counts triangles after its own split of
// larger faces, turns the file into its right-handed axes (z negated) and
// leaves out vertices no face uses, so vertices are not compared.
TEST(ReadX, TheReferenceReaderAgreesOnTrianglesAndBounds) {
  ASSERT_EQ(std::system("command -v assimp >/dev/null"), 0) << "assimp-utils (tools/setup.sh) is missing";
  const std::string dir = testing::TempDir();
  for (const ModelFixture& fixture : ModelFixtures()) {
    if (fixture.extension != "x") continue;
    SCOPED_TRACE(fixture.name);
    const std::string path = dir + "/marquee-x-" + fixture.name + ".x";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(fixture.bytes.data()),
                                                static_cast<std::streamsize>(fixture.bytes.size()));
    FILE* out = popen(("assimp info '" + path + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(out, nullptr);
    long faces = -1;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
      std::sscanf(line, "Faces: %ld", &faces);
      std::sscanf(line, "Minimum point (%lf %lf %lf)", &low[0], &low[1], &low[2]);
      std::sscanf(line, "Maximum point (%lf %lf %lf)", &high[0], &high[1], &high[2]);
    }
    pclose(out);
    std::remove(path.c_str());
    const ModelRead ours = Read(fixture.bytes);
    ASSERT_TRUE(ours.ok) << ours.failure;
    EXPECT_EQ(static_cast<long>(ours.mesh.TriangleCount()), faces);
    const Bounds b = BoundsOf(ours.mesh);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(b.low[a], a == 2 ? -high[2] : low[a], 1e-3) << a;
      EXPECT_NEAR(b.high[a], a == 2 ? -low[2] : high[a], 1e-3) << a;
    }
  }
}

}  // namespace
