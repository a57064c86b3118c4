// The 3D scenes of engine-scenes.exe: primitives lit and textured, an X
// model of three materials, fog, hidden meshes, a device reset, the model
// loaders and the results of the 3D operations. Each opens the scenes' 320 x 240 window with a 45-degree
// camera at the origin looking along +z.
#include <windows.h>
#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/template_embedded.h"
#include "app/template_slots.h"
#include "effects/picture/object3d.h"
#include "effects/scene_objects.h"
#include "engine/engine_state.h"
#include "engine/entity_rules.h"
#include "engine/mesh_direct3d.h"
#include "engine/mesh_passes.h"
#include "engine/meshes.h"
#include "engine/render_pipeline.h"
#include "engine/scene_state.h"
#include "engine/textures_sprites.h"
#include "tests/support/model_fixtures.h"
#include "tools/content/shipped_model.h"
#include "tools/capture/host_capture.h"

namespace {

[[noreturn]] void Run(const std::function<void(int frame)>& each_frame) {
  for (int frame = 1;; ++frame) {
    each_frame(frame);
    RenderWorld();
    Flip();
  }
}

// A light shining along +z, straight at what the camera sees.
Handle FrontLight() {
  const Handle light = CreateLight(1);
  RotateEntity(light, 0, 0, 0, 0);
  return light;
}

// The six shapes, 2 units on each axis, on a 3 x 2 grid at z = 10: top row
// cube, sphere, cylinder (seen along its axis); bottom row torus, teapot,
// pyramid.
std::vector<Handle> SixShapes() {
  const std::vector<Handle> shapes = {CreateCube(),  CreateSphere(32),   CreateCylinder(24, 4.0f),
                                      CreateTorus(0.7f, 2.0f, 24), CreateTeapot(), CreatePyramid(1.5f, 2.0f, 1.5f)};
  for (size_t i = 0; i < shapes.size(); ++i) {
    ScaleMesh(shapes[i], 2, 2, 2);
    PositionEntity(shapes[i], -3.5f + 3.5f * static_cast<float>(i % 3), i < 3 ? 1.8f : -1.8f, 10.0f);
  }
  return shapes;
}

// Two 2-unit cubes at z = 10, left and right of the view's middle; the
// right one hidden.
void TwoCubesTheRightHidden() {
  const Handle left = CreateCube(), right = CreateCube();
  ScaleMesh(left, 2, 2, 2);
  ScaleMesh(right, 2, 2, 2);
  PositionEntity(left, -2, 0, 10);
  PositionEntity(right, 2, 0, 10);
  HideEntity(right, 1);
}

void ReportLine(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  AddReportLine(line);
}

// What a loaded model came to: its vertices, triangles, bytes a vertex and
// bounds.
void ReportMesh(const char* name, Handle handle) {
  const MeshRecord* record = scene.meshes.Find(handle);
  if (!record) {
    ReportLine("model %s none", name);
    return;
  }
  const DeviceMesh& mesh = *record->mesh;
  void* data = nullptr;
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  if (SUCCEEDED(mesh.vertices->Lock(0, 0, &data, D3DLOCK_READONLY))) {
    for (uint32_t i = 0; i < mesh.vertex_count; ++i) {
      float p[3];
      std::memcpy(p, static_cast<const uint8_t*>(data) + static_cast<size_t>(i) * mesh.vertex_size, sizeof p);
      for (int a = 0; a < 3; ++a) {
        low[a] = i == 0 ? p[a] : std::min(low[a], p[a]);
        high[a] = i == 0 ? p[a] : std::max(high[a], p[a]);
      }
    }
    mesh.vertices->Unlock();
  }
  ReportLine("model %s vertices %u triangles %u stride %u bounds %.4f %.4f %.4f %.4f %.4f %.4f", name,
             mesh.vertex_count, mesh.triangle_count, mesh.vertex_size, low[0], low[1], low[2], high[0], high[1],
             high[2]);
}

// "shadow_map_F LEFT RIGHT": the texels of the shadow map written with a
// depth (the map is cleared to 0), in its left and its right half.
void ReportShadowMapHalves(int frame) {
  const TextureRecord* map = engine.textures.Find(scene.shadows.shadow_map);
  IDirect3DSurface9 *level = nullptr, *copy = nullptr;
  long halves[2] = {-1, -1};
  if (map && map->texture && SUCCEEDED(map->texture->GetSurfaceLevel(0, &level)) &&
      SUCCEEDED(engine.device->CreateOffscreenPlainSurface(map->width, map->height, D3DFMT_R32F, D3DPOOL_SYSTEMMEM,
                                                           &copy, nullptr)) &&
      SUCCEEDED(engine.device->GetRenderTargetData(level, copy))) {
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      halves[0] = halves[1] = 0;
      for (int y = 0; y < map->height; ++y) {
        const auto* row = reinterpret_cast<const float*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < map->width; ++x) halves[x < map->width / 2 ? 0 : 1] += row[x] > 0.0f;
      }
      copy->UnlockRect();
    }
  }
  for (IDirect3DSurface9* surface : {level, copy})
    if (surface) surface->Release();
  ReportLine("shadow_map_%d %ld %ld", frame, halves[0], halves[1]);
}

Handle Load(const std::vector<uint8_t>& bytes) {
  return LoadMeshFromMemory(bytes.data(), static_cast<int>(bytes.size()));
}

bool Near(const Matrix4& ours, const D3DXMATRIX& theirs) {
  const Matrix4 other = FromD3DMatrix(theirs);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(ours.m[i][j] - other.m[i][j]) > 1e-5f * std::max(1.0f, std::fabs(other.m[i][j]))) return false;
  return true;
}

const std::map<std::string, std::function<void()>> kScenes3d = {
    // Untextured shapes lit by a white light from the camera's side.
    {"shapes_lit",
     [] {
       CreateCamera(0);
       FrontLight();
       SixShapes();
       Run([](int) {});
     }},
    // The same shapes, each with a texture of one colour: a textured mesh
    // shows its texture at full brightness whatever the light.
    {"shapes_textured",
     [] {
       CreateCamera(0);
       CreateLight(1);  // pointing away from what the camera sees
       const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
       const std::vector<Handle> shapes = SixShapes();
       for (size_t i = 0; i < shapes.size(); ++i) EntityTexture(shapes[i], CreateTexture(8, 8, colours[i]));
       Run([](int) {});
     }},
    // Three spheres at growing distances in black fog from 20 to 100.
    {"fog",
     [] {
       CreateCamera(0);
       FrontLight();
       const float place[3][3] = {{-4, 0, 15}, {0, 0, 60}, {14, 0, 95}};
       for (const auto& p : place) {
         const Handle sphere = CreateSphere(24);
         const float size = p[2] / 5;
         ScaleMesh(sphere, size, size, size);
         PositionEntity(sphere, p[0], p[1], p[2]);
       }
       SetFog(0x000000, 20, 100);
       Run([](int) {});
     }},
    // Two cubes; the right one hidden. Shadow mode is asked for too.
    {"hidden",
     [] {
       CreateCamera(0);
       FrontLight();
       TwoCubesTheRightHidden();
       ReportLine("enable_shadows %d", EnableShadows(1));
       Run([](int) {});
     }},
    // The same two cubes in shadow mode with the light 5 units behind the
    // camera, so that both shadow passes run. From frame 3 on reports the
    // texels of the shadow map that the last frame wrote, in its left and
    // its right half.
    {"hidden_shadowed",
     [] {
       CreateCamera(0);
       PositionEntity(CreateLight(1), 0, 0, -5);
       TwoCubesTheRightHidden();
       ReportLine("enable_shadows %d", EnableShadows(1));
       Run([](int frame) {
         if (frame >= 3) ReportShadowMapHalves(frame);
       });
     }},
    // Lit, textured and fogged shapes and shadow mode's device objects; the
    // script loses the device in the middle. Reports whether the shadow
    // objects are back after the reset.
    {"reset_3d",
     [] {
       CreateCamera(0);
       FrontLight();
       const std::vector<Handle> shapes = SixShapes();
       EntityTexture(shapes[1], CreateTexture(8, 8, 0xFF00FF00));
       SetFog(0x000000, 9, 14);
       const bool made = MakeShadowObjects();
       Run([&](int frame) {
         if (frame % 10 == 0) {
           const TextureRecord* map = engine.textures.Find(scene.shadows.shadow_map);
           ReportLine("shadow_objects_%d %d %d", frame, made && map && map->texture ? 1 : 0,
                      scene.shadows.shadow_depth ? 1 : 0);
         }
       });
     }},
    // An X model of three untextured materials, red, green and blue, at
    // z = 5 in front of the camera.
    {"x_materials",
     [] {
       CreateCamera(0);
       FrontLight();
       PositionEntity(Load(WriteX(ThreeColourSquares())), 0, 0, 5);
       Run([](int) {});
     }},
    // X models drawn lit and textured, kept as reference frames: the lit
    // box (its picture written into a folder of its own, made the current
    // one), the triangle of vertex colours and the three squares.
    {"x_models_drawn",
     [] {
       char temp[MAX_PATH];
       GetTempPathA(MAX_PATH, temp);
       const std::string folder = std::string(temp) + "marquee-x-models-" + std::to_string(GetCurrentProcessId());
       CreateDirectoryA(folder.c_str(), nullptr);
       SetCurrentDirectoryA(folder.c_str());
       const std::vector<uint8_t> checker = CheckerBmp();
       if (FILE* file = std::fopen("checker.bmp", "wb")) {
         std::fwrite(checker.data(), 1, checker.size(), file);
         std::fclose(file);
       }
       CreateCamera(0);
       FrontLight();
       PositionEntity(Load(WriteX(LitBoxXObjects(), XForm::kText)), -1.6f, 0.6f, 6);
       PositionEntity(Load(WriteX(VertexColourXObjects(), XForm::kBinary)), 1.8f, 0.8f, 6);
       PositionEntity(Load(WriteX(ThreeColourSquares())), 0, -1.6f, 7);
       DeleteFileA("checker.bmp");
       SetCurrentDirectoryA(temp);
       RemoveDirectoryA(folder.c_str());
       Run([](int) {});
     }},
    // A sphere lit from the right by a light whose direction was set (the
    // default direction would light its left); the script loses the device.
    {"reset_light",
     [] {
       CreateCamera(0);
       const Handle light = CreateLight(1);
       RotateEntity(light, -90, 0, 0, 0);  // shining along -x
       const Handle sphere = CreateSphere(32);
       ScaleMesh(sphere, 4, 4, 4);
       PositionEntity(sphere, 0, 0, 10);
       Run([](int) {});
     }},
    // A shape turned 1 degree a frame about y: a 4 x 1 x 0.2 bar.
    {"turning",
     [] {
       CreateCamera(0);
       FrontLight();
       const Handle bar = CreateCube();
       ScaleMesh(bar, 4, 1, 0.2f);
       PositionEntity(bar, 0, 0, 8);
       AddReportLine(std::string("turn_before_flip ") + (TurnEntity(bar, 0, 1, 0) == 0 ? "0" : "1"));
       Run([&](int) { TurnEntity(bar, 0, 1, 0); });
     }},
    // The shipped intro's 3D object as the start-up makes it, but in the
    // middle of the view at its own distance, lit from the front by a
    // directional light, turning once a frame.
    {"shipped_object",
     [] {
       TemplateBlock::Use(EmbeddedTemplateBlock());
       scene_camera = CreateCamera(0);
       scene_light = CreateLight(1);
       RotateEntity(scene_light, 0, 0, 0, 0);
       LoadObject3D();
       PositionEntity(object3d.object_mesh, 0, 0, object3d.pos_z);
       ShowObject3D();
       Run([](int) { TurnObject3D(); });
     }},
    // A benchmark: the mean real time of a frame's RenderWorld with the six
    // shapes and the shipped cog lit and fogged (the plain mesh pass), and
    // of a model of about 500 KB loaded from memory.
    {"bench_meshes",
     [] {
       CreateCamera(0);
       FrontLight();
       SixShapes();
       SetFog(0x000000, 9, 14);
       const std::vector<uint8_t> cog = Write3ds(ShippedModel()), large = Write3ds(LargeFixtureModel());
       LARGE_INTEGER frequency, start, end;
       QueryPerformanceFrequency(&frequency);
       const auto ms = [&] { return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart; };
       QueryPerformanceCounter(&start);
       const Handle shipped = Load(cog);
       QueryPerformanceCounter(&end);
       ReportLine("load_shipped_ms %.3f", ms());
       QueryPerformanceCounter(&start);
       const Handle big = Load(large);
       QueryPerformanceCounter(&end);
       ReportLine("load_500kb_ms %.3f bytes %zu", ms(), large.size());
       HideEntity(big, 1);
       PositionEntity(shipped, 0, 0, 12);
       double total = 0;
       int measured = 0;
       for (int frame = 1;; ++frame) {
         QueryPerformanceCounter(&start);
         RenderWorld();
         QueryPerformanceCounter(&end);
         if (frame > 10) {
           total += ms();
           ReportLine("plain_pass_frame_ms %.3f", total / ++measured);
         }
         Flip();
       }
     }},
    // The models the readers' fixtures describe, each loaded and reported.
    {"models",
     [] {
       for (const ModelFixture& fixture : ModelFixtures()) ReportMesh(fixture.name.c_str(), Load(fixture.bytes));
       for (const ModelFixture& fixture : RefusedXFixtures()) ReportMesh(fixture.name.c_str(), Load(fixture.bytes));
       Run([](int) {});
     }},
    // Results of the 3D operations: one square each, green when right.
    {"results_3d",
     [] {
       const Handle bogus = 12345;
       const Handle camera = CreateCamera(0);
       const Handle cube = CreateCube();
       const size_t meshes_before = scene.meshes.records.size();
       std::vector<uint8_t> truncated = Write3ds(FixtureCube());
       truncated.resize(truncated.size() - 8);
       const Handle x_cube = Load(WriteX(FixtureCube()));
       const MeshRecord* x_record = scene.meshes.Find(x_cube);
       D3DXMATRIX d3dx;
       const D3DXVECTOR3 eye(1, 2, -3), at(0, 0, 1), up(0, 1, 0);
       const Vec2 sprite_scaling{2.0f, 0.5f}, sprite_at{100.0f, 40.0f}, pivot{12.0f, 0.0f};
       const D3DXVECTOR2 d3dx_scaling(2.0f, 0.5f), d3dx_at(100.0f, 40.0f), d3dx_pivot(12.0f, 0.0f);
       const bool checks[] = {
           cube != 0 && scene.meshes.Find(cube)->mesh->vertex_count == 24,
           CreateSphere(3) != 0 && CreateSphere(500) != 0 && CreateTeapot() != 0,
           Load(truncated) == 0 && Load(std::vector<uint8_t>{'B', 'B', '3', 'D', 4, 0, 0, 0, 2, 0, 0, 0}) == 0 &&
               LoadMeshFromMemory("xof 0303txt 0032 garbage", 24) == 0 && engine.last_error_code == kErrorXModel &&
               LoadMeshFromMemory(nullptr, 10) == 0 && LoadMeshFromMemory("PK..", 4) == 0,
           scene.meshes.records.size() == meshes_before + 4,  // the X cube, two spheres and the teapot only
           x_record && x_record->vertex_size == 12 && ScaleMesh(x_cube, 4, 4, 4) == 1,  // the file's own format
           ScaleMesh(cube, 0, 1, 1) == 0 && ScaleMesh(bogus, 1, 1, 1) == 0,
           PositionEntity(bogus, 1, 2, 3) == 0 && RotateEntity(bogus, 1, 2, 3, 0) == 0 &&
               TurnEntity(cube, 1, 1, 1) == 0,  // before the first Flip
           HideEntity(bogus, 1) == 0 && EntityTexture(bogus, 0) == 0 && EntityTexture(cube, bogus) == 0,
           SetDrawOrder(cube, 1) == 1 && &scene.meshes.records.back() == scene.meshes.Find(cube),
           Near(RotationOfSet(Vec3{30, 40, 50}),
                *D3DXMatrixRotationYawPitchRoll(&d3dx, 30 * kDegreesToRadians, 40 * kDegreesToRadians,
                                                50 * kDegreesToRadians)),
           Near(LookAtLH({1, 2, -3}, {0, 0, 1}, {0, 1, 0}), *D3DXMatrixLookAtLH(&d3dx, &eye, &at, &up)),
           Near(scene.cameras.Find(camera)->projection,
                *D3DXMatrixPerspectiveFovLH(&d3dx, 45 * kDegreesToRadians, 320.0f / 240, 1, 1000)),
           Near(OrthoLH(6.4f, 4.8f, 1, 1000), *D3DXMatrixOrthoLH(&d3dx, 6.4f, 4.8f, 1, 1000)),
           Near(OrthoOffCenterLH(16.5f, 144.5f, 72.5f, 8.5f, 0.25f, 0.75f),
                *D3DXMatrixOrthoOffCenterLH(&d3dx, 16.5f, 144.5f, 72.5f, 8.5f, 0.25f, 0.75f)),
           // A sprite's (scaled and turned about its centre) and a text's
           // (turned about a pivot) 2D transformations.
           Near(Transformation2D(nullptr, 0.7f, &sprite_scaling, nullptr, 0.7f, &sprite_at),
                *D3DXMatrixTransformation2D(&d3dx, nullptr, 0.7f, &d3dx_scaling, nullptr, 0.7f, &d3dx_at)),
           Near(Transformation2D(&sprite_at, 0.3f, &sprite_scaling, &pivot, -1.2f, &sprite_at),
                *D3DXMatrixTransformation2D(&d3dx, &d3dx_at, 0.3f, &d3dx_scaling, &d3dx_pivot, -1.2f, &d3dx_at)),
           EnableShadows(1) == 1 && scene.shadows.shadows_on == 1 && EnableShadows(1) == 1 && EnableShadows(0) == 1 &&
               scene.shadows.shadows_on == 0,
       };
       const Handle pass = CreateSprite(CreateTexture(8, 8, 0xFF00FF00));
       const Handle fail = CreateSprite(CreateTexture(8, 8, 0xFFFF0000));
       for (MeshRecord& mesh : scene.meshes.records) mesh.hidden = 1;
       Run([&](int) {
         int x = 4;
         for (bool ok : checks) {
           DrawSprite(ok ? pass : fail, x, 4, 255);
           x += 12;
         }
       });
     }},
};

}  // namespace

const std::map<std::string, std::function<void()>>& Scenes3d() { return kScenes3d; }
