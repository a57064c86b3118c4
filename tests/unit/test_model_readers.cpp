// The 3DS and B3D readers: what they make of well-formed files, and of
// files whose chunks, counts and indices point outside the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "models/model_readers.h"
#include "tools/content/model_writers.h"
#include "tools/content/shipped_model.h"

namespace {

// Anything not recognised as B3D goes to the 3DS reader, so a broken header gets that reader's
// refusal.
ModelRead Read(const std::vector<uint8_t>& bytes) {
  return DetectModelFormat(bytes.data(), bytes.size()) == ModelFormat::kB3d ? ReadB3d(bytes.data(), bytes.size())
                                                                             : Read3ds(bytes.data(), bytes.size());
}

// ---- 3DS

Chunk3ds Vertices(const std::vector<std::array<float, 3>>& points, int count = -1) {
  // A count of -1 writes the true number of points; any other count is written as given, so that a
  // list can claim more than it holds.
  Chunk3ds chunk{0x4110, {}, {}};
  PutU16(chunk.body, static_cast<uint16_t>(count < 0 ? points.size() : count));
  for (const auto& p : points)
    for (float v : p) PutF32(chunk.body, v);
  return chunk;
}

// Each face takes 8 bytes: three 16-bit indices and a 16-bit flags word, left at 0 here.
Chunk3ds Faces(const std::vector<std::array<uint16_t, 3>>& faces) {
  Chunk3ds chunk{0x4120, {}, {}};
  PutU16(chunk.body, static_cast<uint16_t>(faces.size()));
  for (const auto& f : faces) {
    for (uint16_t i : f) PutU16(chunk.body, i);
    PutU16(chunk.body, 0);
  }
  return chunk;
}

// The object's body is its name; the mesh chunk 0x4100 with the vertex and face lists is its
// child.
Chunk3ds Object(const std::string& name, std::vector<Chunk3ds> mesh) {
  Chunk3ds object{0x4000, {}, {Chunk3ds{0x4100, {}, std::move(mesh)}}};
  PutName(object.body, name);
  return object;
}

// Wraps the given chunks in the editor chunk 0x3D3D and that in the main chunk 0x4D4D, so
// materials and objects lie side by side.
std::vector<uint8_t> File3ds(std::vector<Chunk3ds> editor) {
  return ChunkBytes(Chunk3ds{0x4D4D, {}, {Chunk3ds{0x3D3D, {}, std::move(editor)}}});
}

// All nine coordinates differ, so a swapped or misplaced one shows. The points lie on one line,
// and the reader still keeps the triangle.
const std::vector<std::array<float, 3>> kTriangle = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

// Swapping y and z mirrors the model, so the last two indices of each face change places too and
// its front stays the front. The point (1, 2, 3) becomes (1, 3, 2), and the normal starts out as
// the position.
TEST(Read3ds, SwapsYAndZAndTheFaceOrder) {
  const ModelRead model = Read(File3ds({Object("tri", {Vertices(kTriangle), Faces({{0, 1, 2}})})}));
  ASSERT_TRUE(model.ok) << model.failure;
  const EngineVertex& v = model.mesh.vertices[0];
  EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.nx, v.ny, v.nz}), (std::vector<float>{1, 3, 2, 1, 3, 2}));
  EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(model.mesh.indices, (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_EQ(model.object_name, "tri");
}

TEST(Read3ds, MaterialColoursOnThe0To255ScaleForBothColourChunks) {
  // Colour chunk 0x0011 holds three bytes, which are kept as they are; 0x0010 holds three floats,
  // which are multiplied by 255: 0.5 gives 127.5 and 0.25 gives 63.75.
  Chunk3ds diffuse{0xA020, {}, {Chunk3ds{0x0011, {128, 64, 0}, {}}}};
  Chunk3ds ambient{0xA010, {}, {Chunk3ds{0x0010, {}, {}}}};
  for (float f : {0.5f, 0.25f, 1.0f}) PutF32(ambient.children[0].body, f);
  Chunk3ds file{0xA300, {}, {}};
  PutName(file.body, "maps\\WOOD.PNG");
  Chunk3ds material{0xAFFF, {}, {diffuse, ambient, Chunk3ds{0xA200, {}, {file}}}};
  const ModelRead model = Read(File3ds({material, Object("tri", {Vertices(kTriangle), Faces({{0, 1, 2}})})}));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_EQ((std::vector<float>{model.material.diffuse.r, model.material.diffuse.g, model.material.diffuse.b}),
            (std::vector<float>{128, 64, 0}));
  EXPECT_EQ((std::vector<float>{model.material.ambient.r, model.material.ambient.g, model.material.ambient.b}),
            (std::vector<float>{127.5f, 63.75f, 255}));
  // A colour the material does not give stays 0.
  EXPECT_EQ(model.material.specular.r, 0.0f);
  // The name keeps its folder as written in the file; TextureFilePart is what cuts it down to the
  // part after the last backslash.
  EXPECT_EQ(model.texture_name, "maps\\WOOD.PNG");
  EXPECT_EQ(TextureFilePart(model.texture_name), "WOOD.PNG");
}

// The second mesh replaces the first instead of being joined to it, while the object count still
// goes up for both.
TEST(Read3ds, OfTwoObjectsOnlyTheSecondSurvives) {
  const ModelRead model =
      Read(File3ds({Object("first", {Vertices(kTriangle), Faces({{0, 1, 2}})}),
                    Object("second", {Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), Faces({{0, 1, 2}, {1, 2, 3}})})}));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_EQ(model.objects, 2);
  EXPECT_EQ(model.object_name, "second");
  EXPECT_EQ(model.mesh.vertices.size(), 4u);
  EXPECT_EQ(model.mesh.TriangleCount(), 2u);
}

TEST(Read3ds, TextureCoordinatesInOrderAtMostOnePerVertex) {
  Chunk3ds uvs{0x4140, {}, {}};
  // Four pairs for three vertices: vertex 2 takes the third pair, 0.5 and 0.6, unchanged, and the
  // fourth pair has no vertex to go to.
  PutU16(uvs.body, 4);
  for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}) PutF32(uvs.body, f);
  const ModelRead model = Read(File3ds({Object("tri", {Vertices(kTriangle), Faces({{0, 1, 2}}), uvs})}));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_FLOAT_EQ(model.mesh.vertices[2].u, 0.5f);
  EXPECT_FLOAT_EQ(model.mesh.vertices[2].v, 0.6f);
}

// The chunk's length wins over the count inside it: 36 bytes of points make 3 vertices, whatever
// is claimed. Index 9 is then checked against those 3, and its whole face is dropped and counted.
TEST(Read3ds, CountsAreCutToTheirChunkAndFacesOutsideTheVerticesDropped) {
  // The vertex list claims 100 vertices and holds 3; one face names vertex 9.
  const ModelRead model =
      Read(File3ds({Object("tri", {Vertices(kTriangle, 100), Faces({{0, 1, 2}, {0, 9, 1}})})}));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_EQ(model.mesh.vertices.size(), 3u);
  EXPECT_EQ(model.mesh.TriangleCount(), 1u);
  EXPECT_EQ(model.dropped_triangles, 1);
}

TEST(Read3ds, BrokenFilesAreRefusedWithoutReadingPastTheData) {
  // The intact file from which the damaged ones are cut or patched, so each case differs from a
  // readable file in one thing.
  const std::vector<uint8_t> good = File3ds({Object("tri", {Vertices(kTriangle), Faces({{0, 1, 2}})})});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* failure;
  };
  // The face list's body is 10 bytes, a count and one 8-byte face. With 5 bytes gone the face is
  // no longer whole, so no triangle is left although the vertices were readable.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 5);  // inside the face list
  std::vector<uint8_t> short_length = good;  // the vertex list claims 2 bytes
  const uint8_t vertex_list_id[] = {0x10, 0x41};
  // Finds the vertex list by its id 0x4110, stored low byte first. The four bytes after the id are
  // the chunk's length, which counts the 6-byte header, so a length of 2 cannot be valid.
  const auto vertex_list = std::search(good.begin(), good.end(), std::begin(vertex_list_id), std::end(vertex_list_id));
  short_length[vertex_list - good.begin() + 2] = 2;
  short_length[vertex_list - good.begin() + 3] = 0;
  std::vector<uint8_t> not_main = good;
  // Changes the high byte of the first id, making 0x4D4D into 0x4C4D.
  not_main[1] = 0x4C;
  std::vector<uint8_t> unnamed;  // an object name without its NUL, running to the end
  {
    Chunk3ds object{0x4000, {'a', 'b', 'c'}, {}};
    unnamed = File3ds({object});
  }
  const Case cases[] = {
      {"truncated", truncated, "the model has no triangles"},
      {"length below 6", short_length, "the model has no vertices"},
      {"not the main chunk", not_main, "the data does not begin with the main chunk 0x4D4D"},
      {"a name without its NUL", unnamed, "the model has no vertices"},
      {"the header alone", std::vector<uint8_t>(good.begin(), good.begin() + 6), "the model has no vertices"},
      {"nothing", {}, "the data does not begin with the main chunk 0x4D4D"},
  };
  for (const Case& c : cases) {
    // The empty case passes a null pointer with size 0, so the reader has to look at the size
    // before the first byte.
    const ModelRead model = Read3ds(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(model.ok) << c.what;
    EXPECT_EQ(model.failure, c.failure) << c.what;
    // A refused model hands out no vertices, even where some had been read before the failure, as
    // in the truncated file.
    EXPECT_TRUE(model.mesh.vertices.empty()) << c.what;
  }
  // The failure says what is lacking; the note keeps the reason, that a chunk ran past the end of
  // the data.
  EXPECT_NE(Read3ds(truncated.data(), truncated.size()).note.find("reading stops there"), std::string::npos);
}

// An object chunk whose length, added to its place, reaches 2^32: a 32-bit
// program that adds them wraps to byte 0 and walks the file for ever (the
// 93-byte file, kept as a fuzzing regression too).
TEST(Read3ds, AnObjectLengthThatReaches2To32EndsTheWalk) {
  // The intact file is 87 bytes. The 6-byte header added behind it has the length 2^32 - 87, so
  // place plus length is exactly 2^32, which is 0 in 32 bits.
  std::vector<uint8_t> bytes = File3ds({Object("ab", {Vertices(kTriangle), Faces({{0, 1, 2}})})});
  const uint32_t at = static_cast<uint32_t>(bytes.size());
  PutU16(bytes, 0x4000);
  PutU32(bytes, 0u - at);
  ASSERT_EQ(bytes.size(), 93u);
  const ModelRead model = Read(bytes);
  ASSERT_TRUE(model.ok) << model.failure;
  // The added chunk is counted as an object though it lies behind the main chunk's own end. It
  // brings no mesh, so the first object's triangle stays.
  EXPECT_EQ(model.objects, 2);
  EXPECT_EQ(model.mesh.TriangleCount(), 1u);
}

// ---- B3D

std::vector<uint8_t> FileB3d(std::vector<ChunkB3d> chunks, int version = 1) {
  // The version is the first thing in the root chunk's body, ahead of the chunks inside it.
  ChunkB3d root{"BB3D", {}, std::move(chunks)};
  PutU32(root.body, static_cast<uint32_t>(version));
  return ChunkBytes(root);
}

// The three header numbers fix the size of a vertex: 3 floats of position, 3 more for a normal if
// flag 1 is set, 4 for a colour if flag 2 is set, then sets times set_size. The values are written
// as given, so a test can make the body disagree with its header.
ChunkB3d Vrts(int32_t flags, int32_t sets, int32_t set_size, const std::vector<float>& values) {
  ChunkB3d chunk{"VRTS", {}, {}};
  PutU32(chunk.body, static_cast<uint32_t>(flags));
  PutU32(chunk.body, static_cast<uint32_t>(sets));
  PutU32(chunk.body, static_cast<uint32_t>(set_size));
  for (float v : values) PutF32(chunk.body, v);
  return chunk;
}

// A brush id comes before the indices, which are 32 bits wide and signed, so a test can write a
// negative one.
ChunkB3d Tris(const std::vector<int32_t>& indices) {
  ChunkB3d chunk{"TRIS", {}, {}};
  PutU32(chunk.body, 0);
  for (int32_t i : indices) PutU32(chunk.body, static_cast<uint32_t>(i));
  return chunk;
}

ChunkB3d Mesh(std::vector<ChunkB3d> children) {
  ChunkB3d mesh{"MESH", {}, std::move(children)};
  // The mesh's brush id of -1 means no brush.
  PutU32(mesh.body, 0xFFFFFFFFu);
  return mesh;
}

// Three plain vertices (position only).
const std::vector<float> kPlain = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST(ReadB3d, FlagsThreeWithOneSetOfTwoTake48BytesAVertex) {
  // Position, normal, colour (r, g, b, a), u, v: 12 floats.
  std::vector<float> values;
  // In order: position (i, 2, 3), normal (0, 1, 0), colour (1, 0.5, 0, 2), texture coordinates
  // (0.25, 0.75). The x of i shows that vertex 2 was read from its own 48 bytes.
  for (int i = 0; i < 3; ++i)
    values.insert(values.end(), {float(i), 2, 3, 0, 1, 0, 1, 0.5f, 0, 2.0f, 0.25f, 0.75f});
  const ModelRead model = Read(FileB3d({Mesh({Vrts(3, 1, 2, values), Tris({0, 1, 2})})}));
  ASSERT_TRUE(model.ok) << model.failure;
  ASSERT_EQ(model.mesh.vertices.size(), 3u);
  const EngineVertex& v = model.mesh.vertices[2];
  EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}),
            (std::vector<float>{2, 2, 3, 0, 1, 0, 0.25f, 0.75f}));
  // r << 24 | g << 16 | b << 8 | a, alpha 2.0 clamped to 255.
  EXPECT_EQ(v.diffuse, 0xFF8000FFu);
  // Unlike in the 3DS reader, neither the axes nor the face order are swapped.
  EXPECT_EQ(model.mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
  // A file without brushes gets a white material on a scale of 0 to 1, not the 0 to 255 of the 3DS
  // reader.
  EXPECT_EQ(model.material.diffuse.r, 1.0f);
  EXPECT_EQ(model.material.emissive.r, 0.0f);
}

TEST(ReadB3d, WithoutNormalsOrColoursTheNormalIsThePositionAndTheColourWhite) {
  const ModelRead model = Read(FileB3d({Mesh({Vrts(0, 0, 0, kPlain), Tris({0, 1, 2})})}));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_EQ(model.mesh.vertices[1].nx, 1.0f);
  // The default colour has a top byte of 0, unlike the 0xFFFFFFFF that the 3DS reader gives its
  // vertices.
  EXPECT_EQ(model.mesh.vertices[1].diffuse, 0x00FFFFFFu);
  EXPECT_EQ(model.mesh.vertices[1].u, 0.0f);
}

TEST(ReadB3d, TheTrisChunksOfASurfaceAddUpAndALaterVrtsStartsAgain) {
  const std::vector<float> four = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  // The second list holds one good triangle and one naming vertex -1, so 2 of the 3 triangles
  // remain.
  ModelRead model = Read(FileB3d({Mesh({Vrts(0, 0, 0, four), Tris({0, 1, 2}), Tris({1, 3, 2, -1, 0, 1})})}));
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_EQ(model.mesh.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2})) << "the negative index is dropped";
  EXPECT_EQ(model.dropped_triangles, 1);
  // The later VRTS replaces the four vertices by three and clears the indices gathered so far,
  // which referred to the old list. Objects are counted by MESH, so the count stays 1.
  model = Read(FileB3d({Mesh({Vrts(0, 0, 0, four), Tris({0, 1, 2}), Vrts(0, 0, 0, kPlain), Tris({2, 1, 0})})}));
  EXPECT_EQ(model.mesh.vertices.size(), 3u);
  EXPECT_EQ(model.mesh.indices, (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_EQ(model.objects, 1);
}

TEST(ReadB3d, TheLastTextureNameOfTexs) {
  ChunkB3d textures{"TEXS", {}, {}};
  for (const char* name : {"a.png", "C:\\art\\b.png"}) {
    PutName(textures.body, name);
    // Seven 32-bit fields follow each texture's name; the reader must step over these 28 bytes to
    // find the next name.
    for (int i = 0; i < 7; ++i) PutU32(textures.body, 0);
  }
  const ModelRead model = Read(FileB3d({textures, Mesh({Vrts(0, 0, 0, kPlain), Tris({0, 1, 2})})}));
  EXPECT_EQ(model.texture_name, "C:\\art\\b.png");
  EXPECT_EQ(TextureFilePart(model.texture_name), "b.png");
}

TEST(ReadB3d, BrokenFilesAreRefused) {
  const std::vector<uint8_t> good = FileB3d({Mesh({Vrts(0, 0, 0, kPlain), Tris({0, 1, 2})})});
  std::vector<float> odd = kPlain;
  // A tenth float makes the body 40 bytes, which 12-byte vertices do not divide.
  odd.push_back(5);
  ChunkB3d short_tris = Tris({0, 1, 2});
  // Leaves the brush id and two indices, 12 bytes in all, with the chunk's length still true to
  // its body.
  short_tris.body.resize(short_tris.body.size() - 4);
  std::vector<uint8_t> negative = good;
  // The root's tag, length and version take 12 bytes and the MESH tag 4, so the MESH length lies
  // at bytes 16 to 19.
  negative[12 + 4] = 0xFF, negative[12 + 5] = 0xFF, negative[12 + 6] = 0xFF, negative[12 + 7] = 0xFF;  // MESH length -1
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* failure;
  };
  // The huge sets multiply to 2^32, which is 0 in 32 bits and would pass as plain 12-byte
  // vertices, so the two numbers must be refused before they are multiplied. The truncated file
  // ends inside its TRIS chunk and is refused for having no triangles, not for the odd size of
  // that chunk's body.
  const Case cases[] = {
      {"version 2", FileB3d({Mesh({Vrts(0, 0, 0, kPlain), Tris({0, 1, 2})})}, 2), "version 2; only version 1 is read"},
      {"a VRTS body that is not whole vertices", FileB3d({Mesh({Vrts(0, 0, 0, odd), Tris({0, 1, 2})})}),
       "a VRTS body of 40 bytes is not a whole number of 12-byte vertices"},
      {"a VRTS without vertices", FileB3d({Mesh({Vrts(0, 0, 0, {}), Tris({0, 1, 2})})}),
       "a VRTS body of 0 bytes is not a whole number of 12-byte vertices"},
      {"negative sets", FileB3d({Mesh({Vrts(0, -1, 2, kPlain)})}),
       "a VRTS chunk with -1 texture coordinate sets of 2 values"},
      {"huge sets", FileB3d({Mesh({Vrts(0, 65536, 65536, kPlain)})}),
       "a VRTS chunk with 65536 texture coordinate sets of 65536 values"},
      {"a TRIS body that is not whole triangles", FileB3d({Mesh({Vrts(0, 0, 0, kPlain), short_tris})}),
       "a TRIS body of 12 bytes is not a brush id and whole triangles"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 6), "the model has no triangles"},
      {"a negative length", negative, "the model has no vertices"},
      {"not BB3D", std::vector<uint8_t>{'B', 'B', '3', 'X', 0, 0, 0, 0, 1, 0, 0, 0}, "the data does not begin with \"BB3D\", its length and its version"},
  };
  for (const Case& c : cases) {
    const ModelRead model = ReadB3d(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(model.ok) << c.what;
    EXPECT_EQ(model.failure, c.failure) << c.what;
    EXPECT_TRUE(model.mesh.vertices.empty()) << c.what;
  }
}

// ---- formats and the writers

TEST(ModelFormat, TheFirstBytesDecide) {
  // Passes the string's own length, so a short string also tests how many bytes each format needs:
  // "xof" alone is not enough for an X file.
  const auto detect = [](const std::string& s) {
    return DetectModelFormat(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(detect("MM\x10"), ModelFormat::k3ds);
  EXPECT_EQ(detect("xof 0303txt 0032"), ModelFormat::kX);
  EXPECT_EQ(detect("BB3D...."), ModelFormat::kB3d);
  EXPECT_EQ(detect("xof"), ModelFormat::kNone);
  EXPECT_EQ(detect("PK"), ModelFormat::kNone);
  // A null pointer is no format, whatever size comes with it.
  EXPECT_EQ(DetectModelFormat(nullptr, 10), ModelFormat::kNone);
}

TEST(ModelWriters, WhatTheyWriteTheReadersReadBack) {
  // Four vertices with one texture coordinate each, the count the 3DS reader can keep; the last
  // has u = 1, which shows that the coordinates reach the end of the list.
  SimpleModel simple;
  simple.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  simple.triangles = {{0, 1, 2}, {0, 2, 3}};
  simple.tex_coords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  simple.texture = "skin.png";
  for (const std::vector<uint8_t>& bytes : {Write3ds(simple), WriteB3d(simple)}) {
    const ModelRead model = Read(bytes);
    ASSERT_TRUE(model.ok) << model.failure;
    EXPECT_EQ(model.mesh.vertices.size(), 4u);
    EXPECT_EQ(model.mesh.TriangleCount(), 2u);
    EXPECT_EQ(model.texture_name, "skin.png");
    EXPECT_EQ(model.mesh.vertices[3].u, 1.0f);
    // An empty note means that the reader found nothing to remark on in the writers' chunks.
    EXPECT_TRUE(model.note.empty()) << model.note;
  }
}

TEST(ShippedModel, TheCommittedFileIsWhatTheGeneratorWritesAndReadsAsOneObject) {
  std::ifstream file(MARQUEE_SOURCE_DIR "/content/models/cog.3ds", std::ios::binary);
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::vector<uint8_t> written = Write3ds(ShippedModel());
  // The size of a pointer tells a 64-bit build, which must match byte for byte, from a 32-bit one.
  if (sizeof(void*) == 8) {
    EXPECT_EQ(committed, written) << "run build/native/marquee-make-model content/models/cog.3ds";
  } else {
    // A 32-bit generator's float products round in the x87's wider
    // registers: the same model, its positions within a rounding.
    const ModelRead ours = Read(committed), theirs = Read(written);
    // Must hold before the loop, which uses one index for both vertex lists. The triangles are
    // whole numbers and have to be equal in any build.
    ASSERT_EQ(ours.mesh.vertices.size(), theirs.mesh.vertices.size());
    EXPECT_EQ(ours.mesh.indices, theirs.mesh.indices);
    for (size_t i = 0; i < ours.mesh.vertices.size(); ++i) {
      const EngineVertex &a = ours.mesh.vertices[i], &b = theirs.mesh.vertices[i];
      EXPECT_NEAR(a.x, b.x, 1e-5f) << i;
      EXPECT_NEAR(a.y, b.y, 1e-5f) << i;
      EXPECT_NEAR(a.z, b.z, 1e-5f) << i;
    }
  }
  const ModelRead model = Read(committed);
  ASSERT_TRUE(model.ok) << model.failure;
  EXPECT_EQ(model.objects, 1);
}

}  // namespace
