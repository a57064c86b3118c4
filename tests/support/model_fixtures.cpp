/*
 * Builds the test models, either as plain geometry for the format writers or as trees of X
 * objects. The helpers for X objects append numbers together with the separators that follow them,
 * so a list's counts, order and last element decide whether the text form parses. ModelFixtures
 * and RefusedXFixtures turn models and trees into file bytes; the remaining builders hand back
 * their model, tree or picture for the caller to use.
 */
#include "tests/support/model_fixtures.h"

#include <cmath>

#include "tools/content/shipped_model.h"

SimpleModel FixtureCube() {
  SimpleModel cube;
  cube.name = "cube";
  // The bits of i choose the corner: bit 0 sets x to 1, bit 1 sets y to 2, bit 2 sets z to 3.
  // Corner 5 is (1, 0, 3). The three lengths differ, so swapped axes show in the bounds.
  for (int i = 0; i < 8; ++i)
    cube.positions.push_back({i & 1 ? 1.0f : 0.0f, i & 2 ? 2.0f : 0.0f, i & 4 ? 3.0f : 0.0f});
  // Two triangles a side, in the order z = 0, z = 3, y = 0, y = 2, x = 0, x = 1. The cross product
  // of a triangle's first two edges points out of the box; reordering corners would turn a side
  // inward.
  cube.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return cube;
}

namespace {

XNode Matrix(const std::vector<double>& m) {
  XNode matrix{"FrameTransformMatrix", "", {}, {}};
  // The last number closes both the array and the member that holds it, hence two semicolons.
  for (size_t i = 0; i < m.size(); ++i) matrix.values.push_back(XFloat(m[i], i + 1 < m.size() ? "," : ";;"));
  return matrix;
}

XNode Material(const std::string& name, double r, double g, double b, const std::string& texture) {
  // In order: face colour with alpha 1, power 8, specular colour 0.5 and emissive colour 0. Each
  // colour ends with a doubled semicolon.
  XNode material{"Material", name, {XFloat(r), XFloat(g), XFloat(b), XFloat(1.0, ";;"), XFloat(8.0), XFloat(0.5),
                                    XFloat(0.5), XFloat(0.5, ";;"), XFloat(0.0), XFloat(0.0), XFloat(0.0, ";;")},
                 {}};
  material.children.push_back(XNode{"TextureFilename", "", {XString(texture)}, {}});
  return material;
}

// A mesh of `corners` (x, y, z each) and faces given as corner lists.
XNode Mesh(const std::string& name, const std::vector<std::array<double, 3>>& corners,
           const std::vector<std::vector<int>>& faces, std::vector<XNode> materials) {
  XNode mesh{"Mesh", name, {XInt(static_cast<double>(corners.size()))}, {}};
  for (size_t i = 0; i < corners.size(); ++i) {
    mesh.values.push_back(XFloat(corners[i][0]));
    mesh.values.push_back(XFloat(corners[i][1]));
    // Corners are separated by ";,", and the last one ends the list with ";;".
    mesh.values.push_back(XFloat(corners[i][2], i + 1 < corners.size() ? ";," : ";;"));
  }
  mesh.values.push_back(XInt(static_cast<double>(faces.size())));
  for (size_t f = 0; f < faces.size(); ++f) {
    // Each face starts with its own corner count, so triangles and quads can share a mesh. A
    // single quad reads 1, then 4, then 0,1,2,3.
    mesh.values.push_back(XInt(static_cast<double>(faces[f].size())));
    for (size_t k = 0; k < faces[f].size(); ++k)
      mesh.values.push_back(XInt(faces[f][k], k + 1 < faces[f].size() ? "," : f + 1 < faces.size() ? ";," : ";;"));
  }
  // The sizes are read before the move empties the vector, as a braced list is evaluated from left
  // to right.
  XNode list{"MeshMaterialList", "", {XInt(static_cast<double>(materials.size())), XInt(static_cast<double>(faces.size()))},
             std::move(materials)};
  // Faces take the materials in turn. The list must hold at least one, since its size is the
  // divisor.
  for (size_t f = 0; f < faces.size(); ++f)
    list.values.push_back(XInt(static_cast<double>(f % list.children.size()), f + 1 < faces.size() ? "," : ";"));
  mesh.children.push_back(list);
  return mesh;
}

}  // namespace

std::vector<XNode> FramesXObjects() {
  XNode child{"Frame", "Turned", {}, {}};
  // Row vectors: (x, y, z) goes to (2 - y, x, z). The quad's corner (2, 1, 1) lands on (1, 2, 1),
  // and the root's shift by 5 then brings it to z 6.
  child.children.push_back(Matrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1}));
  child.children.push_back(Mesh("quad", {{0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}}, {{0, 1, 2, 3}},
                                {XReference("Red")}));
  XNode root{"Frame", "Root", {}, {}};
  root.children.push_back(Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}));
  root.children.push_back(child);
  // The one face takes material 0, Red; Blue is listed but no face uses it. Corner 3 is likewise
  // in no face, yet counts among the vertices.
  root.children.push_back(Mesh("plate", {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}}, {{0, 1, 2}},
                               {XReference("Red"), Material("Blue", 0, 0, 1, "blue.png")}));
  // Red stands before the root, so both references name an object already written.
  return {Material("Red", 1, 0, 0, "red.png"), root};
}

namespace {

XNode Floats(const char* type, const std::vector<std::vector<double>>& rows) {
  XNode node{type, "", {XInt(static_cast<double>(rows.size()))}, {}};
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t k = 0; k < rows[r].size(); ++k)
      node.values.push_back(XFloat(rows[r][k], k + 1 < rows[r].size() ? ";" : r + 1 < rows.size() ? ";," : ";;"));
  return node;
}

// Face lists as the Mesh and MeshNormals templates write them.
void AppendFaces(XNode& node, const std::vector<std::vector<int>>& faces) {
  node.values.push_back(XInt(static_cast<double>(faces.size())));
  for (size_t f = 0; f < faces.size(); ++f) {
    node.values.push_back(XInt(static_cast<double>(faces[f].size())));
    for (size_t k = 0; k < faces[f].size(); ++k)
      node.values.push_back(XInt(faces[f][k], k + 1 < faces[f].size() ? "," : f + 1 < faces.size() ? ";," : ";;"));
  }
}

}  // namespace

std::vector<XNode> LitBoxXObjects() {
  std::vector<std::vector<double>> corners;
  // Same bit scheme as the cube, with -1 and 1: corner 5 is (1, -1, 1).
  for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});
  // Clockwise seen from outside, as the left-handed front faces are.
  const std::vector<std::vector<int>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2},
                                               {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
  XNode mesh{"Mesh", "box", {}, {}};
  // Only the values are wanted here, so the node gets no type.
  const XNode positions = Floats("", corners);
  mesh.values = positions.values;
  AppendFaces(mesh, faces);
  // In the order of the faces above: z = -1, z = 1, x = -1, x = 1, y = -1, y = 1. Changing one
  // list without the other would light the sides wrongly.
  XNode normals = Floats("MeshNormals", {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}});
  std::vector<std::vector<int>> normal_faces;
  // All four corners of face f use normal f. The normals' face list must match the mesh's in faces
  // and in corners per face.
  for (int f = 0; f < 6; ++f) normal_faces.push_back({f, f, f, f});
  AppendFaces(normals, normal_faces);
  mesh.children.push_back(normals);
  std::vector<std::vector<double>> coords;
  // The extra 0.5 for the far corners lets v vary on the sides of constant y: corners 0 and 1 get
  // 1, corners 4 and 5 get 1.5.
  for (int i = 0; i < 8; ++i) coords.push_back({i & 1 ? 1.0 : 0.0, (i & 2 ? 0.0 : 1.0) + (i & 4 ? 0.5 : 0.0)});
  mesh.children.push_back(Floats("MeshTextureCoords", coords));
  XNode list{"MeshMaterialList", "", {XInt(2), XInt(6)},
             {Material("Checked", 1, 1, 1, "checker.bmp"), Material("Yellow", 1, 1, 0, "")}};
  // Material adds a texture child even for an empty name, so it is taken out again.
  list.children[1].children.clear();  // no picture
  // Faces 0, 2 and 4 get the checker, faces 1, 3 and 5 the yellow.
  for (int f = 0; f < 6; ++f) list.values.push_back(XInt(f % 2, f < 5 ? "," : ";"));
  mesh.children.push_back(list);
  const double y = 35 * 3.14159265358979 / 180, x = 25 * 3.14159265358979 / 180;
  // Row vectors: first about y, then about x.
  const double cy = std::cos(y), sy = std::sin(y), cx = std::cos(x), sx = std::sin(x);
  XNode frame{"Frame", "Tilted", {}, {}};
  // The product of the turn about y and the turn about x, in that order; swapping them gives
  // another tilt. The point (1, 0, 0) goes to the first row, about (0.819, 0.242, -0.520).
  frame.children.push_back(Matrix({cy, sy * sx, -sy * cx, 0, 0, cx, sx, 0, sy, -cy * sx, cy * cx, 0, 0, 0, 0, 1}));
  frame.children.push_back(mesh);
  return {frame};
}

std::vector<XNode> VertexColourXObjects() {
  XNode mesh{"Mesh", "colours", {}, {}};
  mesh.values = Floats("", {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}}).values;
  AppendFaces(mesh, {{0, 1, 2}});
  XNode normals = Floats("MeshNormals", {{0, 0, -1}});
  // The three corners share the single normal.
  AppendFaces(normals, {{0, 0, 0}});
  mesh.children.push_back(normals);
  XNode colours{"MeshVertexColors", "", {XInt(3)}, {}};
  const double rgba[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    colours.values.push_back(XInt(i));
    // Three levels close at once after a colour's alpha, so the separators are longer than in the
    // other lists.
    for (int k = 0; k < 4; ++k) colours.values.push_back(XFloat(rgba[i][k], k < 3 ? ";" : i < 2 ? ";;," : ";;;"));
  }
  mesh.children.push_back(colours);
  return {mesh};
}

std::vector<uint8_t> CheckerBmp() {
  // A row is 96 bytes, already a multiple of four as BMP demands, so no padding is needed. The
  // file has 54 + 3072 = 3126 bytes.
  constexpr uint32_t side = 32, row = side * 3, pixels = row * side, size = 54 + pixels;
  std::vector<uint8_t> file(size, 0);
  const auto put = [&file](size_t at, uint32_t value, int bytes) {
    // Lowest byte first: 3126 is 0x0C36 and is stored as 36 0C 00 00.
    for (int k = 0; k < bytes; ++k) file[at + k] = static_cast<uint8_t>(value >> (8 * k));
  };
  file[0] = 'B', file[1] = 'M';
  // A positive height means rows run from the bottom up, so the red square at x = 0, y = 0 is the
  // lower left one.
  put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, side, 4), put(22, side, 4), put(26, 1, 2), put(28, 24, 2);
  put(34, pixels, 4);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      const bool red = ((x / 8) + (y / 8)) % 2 == 0;
      const size_t at = 54 + y * row + x * 3;  // blue, green, red
      file[at] = file[at + 1] = red ? 0 : 255;
      file[at + 2] = 255;
    }
  return file;
}

SimpleModel ThreeColourSquares() {
  SimpleModel squares;
  squares.name = "squares";
  squares.diffuse = squares.emissive = ModelColour{1.0f, 0.0f, 0.0f};
  squares.more_colours = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  for (uint32_t k = 0; k < 3; ++k) {
    // Left edges at -1.5, -0.5 and 0.5 put the centres at -1, 0 and 1.
    const float left = static_cast<float>(k) - 1.5f;
    for (int corner = 0; corner < 4; ++corner)
      squares.positions.push_back({left + (corner & 1 ? 1.0f : 0.0f), corner & 2 ? 0.5f : -0.5f, 0.0f});
    const uint32_t a = 4 * k;
    // The second pair repeats the first with two corners swapped, so each square faces both ways.
    // That makes four triangles, and the four material entries below must keep pace with them.
    squares.triangles.insert(squares.triangles.end(), {{a, a + 2, a + 1}, {a + 1, a + 2, a + 3},
                                                       {a, a + 1, a + 2}, {a + 1, a + 3, a + 2}});
    squares.face_materials.insert(squares.face_materials.end(), {k, k, k, k});
  }
  return squares;
}

// Sixteen fixtures: six each for the cube and the cog, then the frames in the four X forms. The
// frames entries carry an empty model, so a test cannot take its expected geometry from there.
std::vector<ModelFixture> ModelFixtures() {
  std::vector<ModelFixture> fixtures;
  const std::pair<const char*, XForm> x_forms[] = {{"_x", XForm::kText},
                                                   {"_x_bin", XForm::kBinary},
                                                   {"_x_tzip", XForm::kCompressedText},
                                                   {"_x_bzip", XForm::kCompressedBinary}};
  for (const auto& [name, model] : {std::pair{std::string("cube"), FixtureCube()}, std::pair{std::string("cog"), ShippedModel()}}) {
    fixtures.push_back({name + "_3ds", "3ds", model, Write3ds(model)});
    fixtures.push_back({name + "_b3d", "b3d", model, WriteB3d(model)});
    for (const auto& [suffix, form] : x_forms)
      fixtures.push_back({name + suffix, "x", model, WriteX(model, form, name == "cog" ? 2048 : 32768)});
  }
  for (const auto& [suffix, form] : x_forms)
    fixtures.push_back({std::string("frames") + suffix, "x", SimpleModel{}, WriteX(FramesXObjects(), form)});
  return fixtures;
}

std::vector<ModelFixture> RefusedXFixtures() {
  const SimpleModel cog = ShippedModel();
  return {{"cog_x_tzip_history", "x", cog, WriteX(std::vector<XNode>{XMesh(cog)}, XForm::kCompressedText, 2048, true)}};
}

SimpleModel LargeFixtureModel() {
  SimpleModel model;
  constexpr uint32_t n = 145;
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x)
      model.positions.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 7)});
  for (uint32_t y = 0; y + 1 < n; ++y)
    for (uint32_t x = 0; x + 1 < n; ++x) {
      // The cell's lowest corner. At x = 2, y = 1 it is 147, with 148 beside it and 292 and 293 in
      // the next row. The loops stop one short of n so these indices stay inside the 21025
      // vertices.
      const uint32_t a = y * n + x;
      model.triangles.push_back({a, a + 1, a + n});
      model.triangles.push_back({a + 1, a + n + 1, a + n});
    }
  return model;
}
