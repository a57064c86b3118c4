/*
 * Loads two effects and their textures, then feeds them every frame, one for the 3D object and one
 * for the whole frame. UpdateMouse computes the pointer vector first, since both feeding functions
 * send it. FeedObjectEffect sets up the object's effect before the world is rendered;
 * ApplyShaderLayer then grabs the rendered frame into the screen target shared with the rasters
 * and runs the layer's effect on it. FinishShaderLayer adds the late sprites and copies the target
 * to the back buffer. The object, the scene light and camera, the background and the effects'
 * clock come from other units, so those must be set up before.
 */
#include "effects/picture/shader_layers.h"

#include <cmath>
#include <string>

#include "app/main_settings.h"
#include "app/template_slots.h"
#include "effects/picture/background_border.h"
#include "effects/picture/object3d.h"
#include "effects/picture/rasters.h"
#include "effects/scene_objects.h"
#include "effects/text/scrollers.h"
#include "engine/core.h"
#include "engine/effects.h"
#include "engine/entity_matrices.h"
#include "engine/input.h"
#include "engine/meshes.h"
#include "engine/render_pipeline.h"
#include "engine/texture_shaders.h"
#include "engine/textures_sprites.h"

ShaderLayers shader_layers;

namespace {

constexpr int kShaderTextureSize = 256;
constexpr uint32_t kShaderTextureFill = 255;
constexpr SlotId kEffectTextures[3] = {SlotId::ZOMK_V1, SlotId::ZOMK_V2, SlotId::ZOMK_V3};

// a / b, or 0 where b is 0.
float Ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// The matrices and vectors of the 3D object, the light and the camera; a
// getter without its object gives null, and the parameter stays unset.
void FeedScene(Handle effect) {
  const Handle mesh = object3d.object_mesh;
  SetEffectMatrix(effect, "worldViewProjI", EntityWorldViewProjT(mesh));
  SetEffectMatrix(effect, "worldViewProj", EntityWorldViewProj(mesh));
  SetEffectMatrix(effect, "matWorld", EntityMatrix(mesh));
  SetEffectMatrix(effect, "matWorldI", EntityMatrixT(mesh));
  SetEffectVector3(effect, "lightDir", LightDirection(scene_light));
  SetEffectMatrix(effect, "matLightWorld", LightProjection(scene_light));
  SetEffectMatrix(effect, "matCamView", CameraView(scene_camera));
  SetEffectMatrix(effect, "matCamViewI", CameraViewT(scene_camera));
  SetEffectMatrix(effect, "matCamProj", CameraProjection(scene_camera));
  SetEffectVector3(effect, "vecEye", CameraPosition(scene_camera));
}

// Both effects get the same three values, which come from ZOMK_VS and not from the layer's own
// slot.
void FeedVariables(Handle effect) {
  SetEffectFloat(effect, "Var1", shader_layers.var[0]);
  SetEffectFloat(effect, "Var2", shader_layers.var[1]);
  SetEffectFloat(effect, "Var3", shader_layers.var[2]);
}

}  // namespace

void LoadShaderLayer() {
  SlotCursor cursor(SlotId::ZOMK_SH);
  // The stored length, not the effect handle, decides later whether the layer runs.
  shader_layers.layer_length = cursor.NextInt();
  const std::string source = cursor.CountedText(shader_layers.layer_length);
  shader_layers.shader_effect = CreateEffect(source.c_str());
}

void LoadObjectTexture() {
  const Handle mesh = object3d.object_mesh;
  SlotCursor cursor(SlotId::ZOMK_3T);
  const int32_t length_field = cursor.NextInt();
  const int32_t kind = cursor.NextInt();
  const SlotPayload payload = cursor.Payload();
  const uint32_t length = UsedPayloadLength(length_field, payload.room);
  Handle texture = 0;
  // Kind 0 decodes a picture and kind 1 runs a texture shader once; with any other kind the handle
  // stays 0 and the mesh keeps its own look.
  if (kind == 0) {
    texture = LoadTextureFromMemory(payload.data, static_cast<int>(length), 0);
  } else if (kind == 1) {
    // The payload is raw bytes with a length; the string copy adds the terminating zero that
    // c_str() has to deliver.
    const std::string source(reinterpret_cast<const char*>(payload.data), length);
    const Handle shader = CreateTextureShader(source.c_str());
    texture = CreateTexture(kShaderTextureSize, kShaderTextureSize, kShaderTextureFill);
    FillTexture(shader, texture);  // a shader that did not compile leaves the fill colour
  }
  shader_layers.object_texture = texture;
  if (texture) EntityTexture(mesh, texture);
  HideEntity(mesh, 1);  // shown again when the pre-roll ends
}

void LoadObjectEffect() {
  ShaderLayers& s = shader_layers;
  SlotCursor cursor(SlotId::ZOMK_VS);
  s.object_length = cursor.NextInt();
  for (float& v : s.var) v = cursor.NextFloat();
  s.mouse_mode = cursor.NextInt();
  s.mouse_x = cursor.NextInt();
  s.mouse_y = cursor.NextInt();
  const std::string source = s.object_length != 0 ? cursor.CountedText(s.object_length) : std::string();
  for (int n = 0; n < 3; ++n) {
    SlotCursor picture(kEffectTextures[n]);
    const int32_t length = picture.NextInt();
    const SlotPayload payload = picture.Payload();
    const uint32_t used = UsedPayloadLength(length, payload.room);
    s.v_texture[n] = used ? LoadTexture(payload.data, static_cast<int>(used)) : 0;
  }
  // The variables, mouse fields and textures are loaded before this return because the
  // pixel-shader layer uses them even when there is no object effect.
  if (source.empty()) return;
  s.object_effect = CreateEffect(source.c_str());
  SetEntityEffect(s.object_effect, object3d.object_mesh);
  // Without a "Technique0" the effect keeps the technique chosen at its
  // creation.
  SetEffectTechnique(s.object_effect, "Technique0");
}

void UpdateMouse() {
  ShaderLayers& s = shader_layers;
  const float width = static_cast<float>(screen_width), height = static_cast<float>(screen_height);
  switch (s.mouse_mode) {
    case 0: {
      const WindowRect window = MainWindowRect();
      int x = DesktopMouseX() - window.left, y = DesktopMouseY() - window.top;
      // Leaving the window on one side sets both coordinates to -1, so the effect sees a small
      // negative pair: at a width of 800, -1 / 790 is about -0.0013.
      if (x < 0 || y < 0 || x >= window.width || y >= window.height) x = y = -1;
      // Dividing by the width less 10 lets the value pass 1 near the edge: at a width of 800, x =
      // 395 gives 0.5 and x = 799 about 1.01.
      s.mouse[0] = Ratio(static_cast<float>(x), width - 10.0f);
      s.mouse[1] = Ratio(static_cast<float>(y), height - 10.0f);
      break;
    }
    case 1:
      // The fixed point is divided by the full size: 200 of 800 gives 0.25.
      s.mouse[0] = Ratio(static_cast<float>(s.mouse_x), width);
      s.mouse[1] = Ratio(static_cast<float>(s.mouse_y), height);
      break;
    // The sign is dropped, so a wave value of -0.4 gives 0.4 in both coordinates.
    case 2: s.mouse[0] = s.mouse[1] = std::abs(scrollers[0].wave_value); break;
    default: s.mouse[0] = s.mouse[1] = 0.0f; break;
  }
  s.mouse[2] = 0.0f;
}

void FeedObjectEffect() {
  const Handle effect = shader_layers.object_effect;
  if (!effect) return;
  SetEffectVector3(effect, "mouse", shader_layers.mouse);
  FeedScene(effect);
  SetEffectFloat(effect, "postfx", 0.0f);
  // Here texture0 is the object's own texture and the three slot pictures follow as texture1 to
  // texture3.
  SetEffectTexture(effect, "texture0", shader_layers.object_texture);
  SetEffectTexture(effect, "texture1", shader_layers.v_texture[0]);
  SetEffectTexture(effect, "texture2", shader_layers.v_texture[1]);
  SetEffectTexture(effect, "texture3", shader_layers.v_texture[2]);
  SetEffectFloat(effect, "time", EffectSeconds());
  FeedVariables(effect);
}

void ApplyShaderLayer() {
  if (shader_layers.layer_length <= 0) return;
  const Handle effect = shader_layers.shader_effect, target = rasters.screen_target;
  // Grabbed before the effect is tested, because FinishShaderLayer copies this target to the back
  // buffer either way and would otherwise show old content.
  GrabBackBuffer(target);
  // A layer whose text did not compile shows the grabbed frame as it is.
  if (!effect) return;
  SetEffectVector3(effect, "mouse", shader_layers.mouse);
  SetEffectFloat(effect, "postfx", 1.0f);
  SetEffectFloat(effect, "time", EffectSeconds());
  FeedScene(effect);
  SetEffectTechnique(effect, "PostProcess");
  SetEffectTexture(effect, "textureBG", background.texture);
  SetEffectTexture(effect, "texture0", target);
  SetEffectTexture(effect, "texture1", shader_layers.object_texture);
  // The numbering is one higher than for the object effect, since texture0 is the frame here: the
  // first two slot pictures become texture2 and texture3, and the third is not passed to the
  // layer.
  SetEffectTexture(effect, "texture2", shader_layers.v_texture[0]);
  SetEffectTexture(effect, "texture3", shader_layers.v_texture[1]);
  FeedVariables(effect);
  // The result stays in the target and is not copied back yet, so that the late sprites can still
  // be drawn onto it.
  RenderEffectToTexture(target, effect);
}

void FinishShaderLayer() {
  // The same test as in ApplyShaderLayer, so the target is copied only in frames where it was
  // filled.
  if (shader_layers.layer_length <= 0) return;
  // The sprites have to reach the target before the copy, and both steps must precede
  // ApplyRasters, which grabs the back buffer into this same target.
  RenderToTexture(rasters.screen_target);
  CopyTextureToBackBuffer(rasters.screen_target);
}
