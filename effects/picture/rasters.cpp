/*
 * Recolours the finished frame through an effect and keeps the clock and screen target that the
 * shader layers also use. CreateRasterEffect starts the clock and makes the effect and the target;
 * LoadRasters then fills the settings and pictures. Each frame ApplyRasters grabs the back buffer
 * into the target, feeds the effect and copies the result back. The target's earlier content is
 * lost in that grab, so whatever else uses it must be done by then.
 */
#include "effects/picture/rasters.h"

#include <cmath>
#include <string>

#include "app/template_slots.h"
#include "engine/core.h"
#include "engine/effects.h"
#include "engine/render_pipeline.h"
#include "engine/textures_sprites.h"

Rasters rasters;

namespace {

constexpr uint32_t kRasterEffectRoom = 3200;
constexpr SlotId kRasterPictures[3] = {SlotId::ZOMK_R1, SlotId::ZOMK_R2, SlotId::ZOMK_R3};

// The sum of the enables rounded to nearest; a sum that is not a finite
// number switches the pass off.
int RoundedSum(float sum) {
  if (!std::isfinite(sum)) return 0;
  // The limits keep lround's result within int: a sum of 5e9 becomes 1000000. ApplyRasters tests
  // only whether the value is above 0, so the exact size does not matter.
  if (sum > 1.0e6f) return 1000000;
  if (sum < -1.0e6f) return -1000000;
  return static_cast<int>(std::lround(sum));
}

}  // namespace

// A difference of 250000 units gives 2.5 seconds.
float EffectSeconds() { return static_cast<float>(ElapsedTime() - rasters.time_origin) / 100000.0f; }

void CreateRasterEffect() {
  rasters.time_origin = ElapsedTime();
  SlotCursor cursor(SlotId::ZOMK_ND);
  const std::string source = cursor.Text(kRasterEffectRoom);
  rasters.raster_effect = CreateEffect(source.c_str());
  rasters.screen_target = CreateTargetTexture();
}

void LoadRasters() {
  SlotCursor cursor(SlotId::ZOMK_RZ);
  float sum = 0.0f;
  for (Raster& r : rasters.raster) {
    r.fx = cursor.NextFloat();
    cursor.Skip(1);  // reserved
    r.enabled = cursor.NextFloat();
    r.value = cursor.NextFloat();
    for (int c = 0; c < 3; ++c) r.key[c] = cursor.NextFloat();
    // The slot holds three components, but SetEffectVector4 passes on four, so the last one is
    // filled here.
    r.key[3] = 0.0f;
    sum += r.enabled;
  }
  for (int n = 0; n < 3; ++n) {
    SlotCursor picture(kRasterPictures[n]);
    const int32_t length = picture.NextInt();
    const SlotPayload payload = picture.Payload();
    const uint32_t used = UsedPayloadLength(length, payload.room);
    rasters.raster[n].texture = used ? LoadTexture(payload.data, static_cast<int>(used)) : 0;
  }
  // Enables of 1, 0 and 1 give 2 and the pass runs; a single 0.3 rounds to 0 and it does not.
  rasters.rasters_on = RoundedSum(sum);
}

void ApplyRasters() {
  // Without its effect the pass would only copy the frame onto itself.
  if (rasters.rasters_on <= 0 || !rasters.raster_effect) return;
  const Handle effect = rasters.raster_effect, target = rasters.screen_target;
  // The grab has to precede the rendering, because the effect reads the frame from this target as
  // texture0.
  GrabBackBuffer(target);
  SetEffectFloat(effect, "time", EffectSeconds());
  static const char* const kNames[3][3] = {{"Ras_FX1", "Ras_1_enabled", "Ras_1_value"},
                                           {"Ras_FX2", "Ras_2_enabled", "Ras_2_value"},
                                           {"Ras_FX3", "Ras_3_enabled", "Ras_3_value"}};
  for (int n = 0; n < 3; ++n) {
    SetEffectFloat(effect, kNames[n][0], rasters.raster[n].fx);
    SetEffectFloat(effect, kNames[n][1], rasters.raster[n].enabled);
    SetEffectFloat(effect, kNames[n][2], rasters.raster[n].value);
  }
  SetEffectVector4(effect, "clear1", rasters.raster[0].key);
  SetEffectVector4(effect, "clear2", rasters.raster[1].key);
  SetEffectVector4(effect, "clear3", rasters.raster[2].key);
  SetEffectTechnique(effect, "recolor");
  SetEffectTexture(effect, "texture0", target);
  static const char* const kTextures[3] = {"texture1", "texture2", "texture3"};
  for (int n = 0; n < 3; ++n) SetEffectTexture(effect, kTextures[n], rasters.raster[n].texture);  // 0: left unset
  // Any result other than 1 skips the copy, so the bars are left out of that frame.
  if (RenderEffectToTexture(target, effect) == 1) CopyTextureToBackBuffer(target);
}
