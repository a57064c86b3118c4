// The shader layers over the engine without a device: what each effect is
// fed every frame and in which order, the pointer's three modes, the object
// texture from a texture shader, and the object effect's technique.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_settings.h"
#include "effects/picture/background_border.h"
#include "effects/picture/object3d.h"
#include "effects/picture/rasters.h"
#include "effects/picture/shader_layers.h"
#include "effects/scene_objects.h"
#include "effects/text/scrollers.h"
#include "engine/blank/blank_effects.h"
#include "engine/blank/blank_engine.h"
#include "engine/blank/blank_windows.h"
#include "engine/effects.h"
#include "engine/meshes.h"
#include "engine/textures_sprites.h"
#include "tests/support/fake_host.h"
#include "tests/support/headless_show.h"
#include "tests/support/test_block.h"

namespace {

// Declares every parameter either role is fed.
const char kEveryParameter[] = R"(
float3 mouse; float postfx; float time; float Var1, Var2, Var3;
float4x4 worldViewProjI, worldViewProj, matWorld, matWorldI, matLightWorld, matCamView, matCamViewI, matCamProj;
float3 lightDir, vecEye;
texture textureBG, texture0, texture1, texture2, texture3;
float4 PS() : COLOR { return postfx; }
technique First { pass P { PixelShader = compile ps_2_0 PS(); } }
technique PostProcess { pass P { PixelShader = compile ps_2_0 PS(); } }
technique Technique0 { pass P { PixelShader = compile ps_2_0 PS(); } }
)";

// In feeding order, shared by both roles. The first four belong to the 3D object and are skipped
// when there is none, so they must stay at the front: a test below cuts them off by position.
const std::vector<std::string> kScene = {"worldViewProjI", "worldViewProj", "matWorld", "matWorldI", "lightDir",
                                         "matLightWorld", "matCamView", "matCamViewI", "matCamProj", "vecEye"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The engine objects the layers read, as start-up leaves them.
void SceneWithObject(bool with_object) {
  // The reset comes first, so that the handles created below belong to the fresh state and nothing
  // from an earlier test is left in it.
  ResetShowState();
  scene_camera = CreateCamera(0);
  scene_light = CreateLight(3);
  // Handle 0 stands for no object.
  object3d.object_mesh = with_object ? CreateCube() : 0;
  rasters.screen_target = CreateTargetTexture();
  background.texture = CreateTexture(4, 4, 0);
  shader_layers.object_texture = CreateTexture(256, 256, 255);
  for (Handle& t : shader_layers.v_texture) t = CreateTexture(8, 8, 0);
  // Three different values, so a mixed-up index shows; all are exact in binary, so they can be
  // compared with EXPECT_EQ.
  shader_layers.var[0] = 0.25f, shader_layers.var[1] = 0.5f, shader_layers.var[2] = 0.75f;
}

// The parameter must have been fed before, since the result is dereferenced unchecked; i picks the
// component and stays 0 for a single float.
float Value(Handle effect, const std::string& name, int i = 0) { return (*BlankEffectValue(effect, name))[i]; }

TEST(ShaderLayers, TheObjectEffectIsFedEveryParameterInOrder) {
  SceneWithObject(true);
  const Handle effect = shader_layers.object_effect = CreateEffect(kEveryParameter);
  // A handle of 0 means the text did not compile; stopping here keeps the lookups below from
  // working on no effect.
  ASSERT_NE(effect, 0u);
  FeedObjectEffect();
  // sets lists the parameter names as they were fed, so this checks order and completeness
  // together. The order differs from the layer's: here postfx follows the scene and time follows
  // the textures.
  EXPECT_EQ(BlankEffectOf(effect)->sets,
            Join({{"mouse"}, kScene, {"postfx", "texture0", "texture1", "texture2", "texture3", "time"},
                  {"Var1", "Var2", "Var3"}}));
  // A shader can tell its role by postfx: 0 on the object, 1 as the screen layer.
  EXPECT_EQ(Value(effect, "postfx"), 0.0f);
  EXPECT_EQ(Value(effect, "Var2"), 0.5f);
  EXPECT_EQ(BlankEffectOf(effect)->textures.at("texture0"), shader_layers.object_texture);
  // On the object, texture0 is the object's own texture and texture1 to texture3 are v_texture[0]
  // to [2].
  EXPECT_EQ(BlankEffectOf(effect)->textures.at("texture3"), shader_layers.v_texture[2]);

  // Without a 3D object its four matrices stay unset; the rest is fed.
  SceneWithObject(false);
  const Handle alone = shader_layers.object_effect = CreateEffect(kEveryParameter);
  FeedObjectEffect();
  // begin() + 4 drops worldViewProjI to matWorldI; the light and camera values from lightDir on do
  // not depend on the object.
  EXPECT_EQ(BlankEffectOf(alone)->sets,
            Join({{"mouse"}, std::vector<std::string>(kScene.begin() + 4, kScene.end()),
                  {"postfx", "texture0", "texture1", "texture2", "texture3", "time", "Var1", "Var2", "Var3"}}));
}

TEST(ShaderLayers, TheLayerGrabsAndIsFedInOrderWithPostfxOne) {
  SceneWithObject(true);
  // The effect is created directly, so 10 need not match its text. A length of 0 is what turns the
  // layer off, as the end of this test shows.
  shader_layers.layer_length = 10;
  const Handle effect = shader_layers.shader_effect = CreateEffect(kEveryParameter);
  ApplyShaderLayer();
  const BlankEffect& e = *BlankEffectOf(effect);
  EXPECT_EQ(e.sets, Join({{"mouse", "postfx", "time"}, kScene,
                          {"textureBG", "texture0", "texture1", "texture2", "texture3", "Var1", "Var2", "Var3"}}));
  EXPECT_EQ(Value(effect, "postfx"), 1.0f);
  // Techniques count from 0 in the order of the text: First is 0, PostProcess 1, Technique0 2. The
  // 1 therefore shows that the layer left the first technique for its own.
  EXPECT_EQ(e.technique, 1) << "PostProcess";
  EXPECT_EQ(e.textures.at("textureBG"), background.texture);
  // The grabbed screen takes texture0, which moves the others up by one compared with the object
  // effect: the object's texture is texture1, and v_texture[2] is not fed at all.
  EXPECT_EQ(e.textures.at("texture0"), rasters.screen_target);
  EXPECT_EQ(e.textures.at("texture1"), shader_layers.object_texture);
  EXPECT_EQ(e.textures.at("texture2"), shader_layers.v_texture[0]);
  EXPECT_EQ(e.textures.at("texture3"), shader_layers.v_texture[1]);
  EXPECT_EQ(e.renders, 1);
  FinishShaderLayer();
  const Handle target = rasters.screen_target;
  using Steps = std::vector<BlankTargetStep>;
  EXPECT_EQ(blank_engine.target_steps, (Steps{{"grab", target}, {"effect", target}, {"render", target}, {"copy back", target}}))
      << "the frame is grabbed, the effect rendered over it, the late pass drawn and the whole copied back";

  // With text that did not compile only the effect's part is left out: the
  // grabbed frame and the late pass still show.
  blank_engine.target_steps.clear();
  // The length stays 10, so this is a layer with source text but no effect, unlike the case
  // without text further down.
  shader_layers.shader_effect = 0;
  ApplyShaderLayer();
  FinishShaderLayer();
  EXPECT_EQ(blank_engine.target_steps, (Steps{{"grab", target}, {"render", target}, {"copy back", target}}));
  // The first effect still exists but is no longer the layer's, so its count must not rise.
  EXPECT_EQ(e.renders, 1);

  // Without source text nothing happens.
  blank_engine.target_steps.clear();
  shader_layers.layer_length = 0;
  ApplyShaderLayer();
  FinishShaderLayer();
  EXPECT_TRUE(blank_engine.target_steps.empty());
}

TEST(ShaderLayers, ThePointerInItsThreeModes) {
  SceneWithObject(false);
  screen_width = 800, screen_height = 600;
  // The window sits away from the screen's corner, so mode 0 only comes out right if the window's
  // position is subtracted from the cursor's.
  blank_windows.main_window = WindowRect{112, 84, 800, 600};
  // Mode 2 takes both coordinates from the first scroller's wave; the -0.375 must come out as
  // 0.375.
  scrollers[0].wave_value = -0.375f;
  shader_layers.mouse_x = 400, shader_layers.mouse_y = 150;
  // Mode 0 divides the position in the window by the screen size less 10: 395 / 790 and 295 / 590
  // both give 0.5. Outside the window the position counts as -1, -1. Mode 1 divides mouse_x and
  // mouse_y by the full size: 400 / 800 = 0.5 and 150 / 600 = 0.25. An unknown mode gives 0.
  const struct {
    int mode, cursor_x, cursor_y;
    float x, y;
  } cases[] = {
      {0, 112 + 799, 84, 799.0f / 790, 0.0f},   // the right edge: a little over 1
      {0, 112 + 395, 84 + 295, 0.5f, 0.5f},
      {0, 50, 50, -1.0f / 790, -1.0f / 590},   // outside the window
      {1, 0, 0, 0.5f, 0.25f},
      {2, 0, 0, 0.375f, 0.375f},
      {7, 0, 0, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    shader_layers.mouse_mode = c.mode;
    fake_host.cursor_x = c.cursor_x, fake_host.cursor_y = c.cursor_y;
    UpdateMouse();
    EXPECT_FLOAT_EQ(shader_layers.mouse[0], c.x) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(shader_layers.mouse[1], c.y) << "mode " << c.mode;
    EXPECT_EQ(shader_layers.mouse[2], 0.0f);
  }
  // A screen 10 pixels wide divides by nothing: 0.
  screen_width = screen_height = 10;
  blank_windows.main_window = WindowRect{0, 0, 10, 10};
  shader_layers.mouse_mode = 0;
  // The cursor is inside the window and off its corner, so without a guard this would be 5 / 0,
  // infinity.
  fake_host.cursor_x = fake_host.cursor_y = 5;
  UpdateMouse();
  EXPECT_EQ(shader_layers.mouse[0], 0.0f);
  EXPECT_EQ(shader_layers.mouse[1], 0.0f);
}

// Fills only the fields the two loaders need: in ZOMK_3T the data's length, its kind and the
// bytes, in ZOMK_VS the length and text of the object effect. The lengths are taken from the
// strings and no terminator is added.
TestBlock ObjectBlock(int kind, const std::string& data, const std::string& object_effect) {
  TestBlock block;
  block.PutInt(SlotId::ZOMK_3T, 8, static_cast<int32_t>(data.size()));
  block.PutInt(SlotId::ZOMK_3T, 12, kind);
  block.PutBytes(SlotId::ZOMK_3T, 16, std::vector<uint8_t>(data.begin(), data.end()));
  block.PutInt(SlotId::ZOMK_VS, 8, static_cast<int32_t>(object_effect.size()));
  block.PutBytes(SlotId::ZOMK_VS, 36, std::vector<uint8_t>(object_effect.begin(), object_effect.end()));
  return block;
}

TEST(ShaderLayers, TheObjectTextureAndTheObjectEffect) {
  const std::string shader = "float4 Testout(float3 p : POSITION) : COLOR { return float4(p, 1); }";
  const std::string other = "float4 PS() : COLOR { return 1; }\ntechnique Other { pass P { PixelShader = compile ps_2_0 PS(); } }";
  // A texture shader's texture is 256 x 256 on any screen, and the object
  // is hidden until the pre-roll ends.
  SceneWithObject(true);
  // A large screen that is not square, so a texture sized after it could not pass for 256 x 256.
  screen_width = 1920, screen_height = 1080;
  TestBlock block = ObjectBlock(1, shader, other);
  block.Use();
  LoadObjectTexture();
  const BlankTexture* texture = BlankTextureOf(shader_layers.object_texture);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 256);
  EXPECT_EQ(texture->height, 256);
  // The loader also puts the texture on the mesh, so the mesh has to exist before it runs.
  EXPECT_EQ(BlankEntityOf(object3d.object_mesh)->texture, shader_layers.object_texture);
  EXPECT_EQ(BlankEntityOf(object3d.object_mesh)->hidden, 1);
  // An effect without "Technique0" keeps its first technique.
  LoadObjectEffect();
  ASSERT_NE(shader_layers.object_effect, 0u);
  EXPECT_EQ(BlankEntityOf(object3d.object_mesh)->effect, shader_layers.object_effect);
  // The text's only technique is Other, so index 0 is the one an effect starts with; the missing
  // name must not make the load fail.
  EXPECT_EQ(BlankEffectOf(shader_layers.object_effect)->technique, 0);

  // Kinds other than 0 and 1 make no texture; the object is hidden all
  // the same.
  SceneWithObject(true);
  // The data is the same valid shader as before, so the kind alone decides that no texture is
  // made. The empty effect text has length 0.
  TestBlock none = ObjectBlock(2, shader, "");
  none.Use();
  LoadObjectTexture();
  LoadObjectEffect();
  // SceneWithObject had put a texture here, so the 0 shows that the loader clears the old handle.
  EXPECT_EQ(shader_layers.object_texture, 0u);
  EXPECT_EQ(BlankEntityOf(object3d.object_mesh)->hidden, 1);
  EXPECT_EQ(shader_layers.object_effect, 0u);
}

}  // namespace
