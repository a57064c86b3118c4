#include "tests/support/model_fixtures.h"

#include "tools/content/shipped_model.h"

SimpleModel FixtureCube() {
  SimpleModel cube;
  cube.name = "cube";
  for (int i = 0; i < 8; ++i)
    cube.positions.push_back({i & 1 ? 1.0f : 0.0f, i & 2 ? 2.0f : 0.0f, i & 4 ? 3.0f : 0.0f});
  cube.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return cube;
}

SimpleModel ThreeColourSquares() {
  SimpleModel squares;
  squares.name = "squares";
  squares.diffuse = squares.emissive = ModelColour{1.0f, 0.0f, 0.0f};
  squares.more_colours = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  for (uint32_t k = 0; k < 3; ++k) {
    const float left = static_cast<float>(k) - 1.5f;
    for (int corner = 0; corner < 4; ++corner)
      squares.positions.push_back({left + (corner & 1 ? 1.0f : 0.0f), corner & 2 ? 0.5f : -0.5f, 0.0f});
    const uint32_t a = 4 * k;
    squares.triangles.insert(squares.triangles.end(), {{a, a + 2, a + 1}, {a + 1, a + 2, a + 3},
                                                       {a, a + 1, a + 2}, {a + 1, a + 3, a + 2}});
    squares.face_materials.insert(squares.face_materials.end(), {k, k, k, k});
  }
  return squares;
}

std::vector<ModelFixture> ModelFixtures() {
  std::vector<ModelFixture> fixtures;
  for (const auto& [name, model] : {std::pair{std::string("cube"), FixtureCube()}, std::pair{std::string("cog"), ShippedModel()}}) {
    fixtures.push_back({name + "_3ds", "3ds", model, Write3ds(model)});
    fixtures.push_back({name + "_b3d", "b3d", model, WriteB3d(model)});
    fixtures.push_back({name + "_x", "x", model, WriteXText(model)});
  }
  return fixtures;
}

SimpleModel LargeFixtureModel() {
  SimpleModel model;
  constexpr uint32_t n = 145;
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x)
      model.positions.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 7)});
  for (uint32_t y = 0; y + 1 < n; ++y)
    for (uint32_t x = 0; x + 1 < n; ++x) {
      const uint32_t a = y * n + x;
      model.triangles.push_back({a, a + 1, a + n});
      model.triangles.push_back({a + 1, a + n + 1, a + n});
    }
  return model;
}
