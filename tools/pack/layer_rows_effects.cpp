// The layer table's rows of the 3D object's texture and effect, the effect
// textures, the pixel-shader layer and the raster bars: on or off from the
// records the player's start-up made (shader_layers, rasters), and why from
// the slots' fields and the effect compiler's messages.
#include <cmath>
#include <cstdio>

#include "effects/picture/object3d.h"
#include "effects/picture/rasters.h"
#include "effects/picture/shader_layers.h"
#include "engine/textures_sprites.h"
#include "tools/pack/effect_check.h"
#include "tools/pack/layer_rows.h"

namespace {

// %g drops trailing zeros and keeps six significant digits, so 1.0f reads "1" and 0.3333333f reads
// "0.333333" in a row's reason.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Gives the first check made for the slot, or null when there is none. The row makers read null in
// their own ways: no source for ZOMK_VS, an empty source for ZOMK_SH, no text for ZOMK_ND. The
// pointer leads into the caller's vector, so it must not outlive it.
const EffectCheck* EffectOf(const std::vector<EffectCheck>& effects, SlotId slot) {
  for (const EffectCheck& effect : effects)
    if (effect.slot == slot) return &effect;
  return nullptr;
}

std::string DoesNotCompile(const EffectCheck& effect) { return "does not compile: " + effect.first_error; }

std::string Compiled(const EffectCheck& effect) {
  return std::to_string(effect.techniques) + (effect.techniques == 1 ? " technique, " : " techniques, ") +
         std::to_string(effect.parameters) + (effect.parameters == 1 ? " parameter" : " parameters");
}

// The size of a texture the player made from a slot's picture, or why it
// made none.
bool Made(Handle texture, const uint8_t* block, SlotId slot, std::string* what) {
  *what = texture ? Size(TextureWidth(texture), TextureHeight(texture)) : NoPicture(UsedPayload(block, slot));
  // `what` is filled on both paths: with the texture's size on true, with the reason on false.
  // Callers can print it without asking which one they got.
  return texture != 0;
}

// Both halves matter: the object may be switched on and still have no mesh. The row makers call
// that a fault, while an object switched off is a plain off for its texture.
bool ObjectShown() { return object3d.enabled != 0 && object3d.object_mesh != 0; }

// The tests run from what the slot asks for to what the player made of it, and the first that
// holds words the row. The slots named in a row are tags with single spaces between them, since
// CheckPictureForms later looks for whole tags there to turn an on row into a fault.
void AddObjectTextureRow(LayerTable& table, const uint8_t* block, const std::vector<EffectCheck>& effects) {
  const uint8_t* slot = SlotIn(block, SlotId::ZOMK_3T);
  const int32_t length = ReadInt32LE(slot + 8), kind = ReadInt32LE(slot + 12);
  const char* layer = "object texture";
  std::string what;
  if (length <= 0) {
    AddRow(table, layer, "ZOMK_3T", LayerState::kOff, "data_length " + std::to_string(length));
  } else if (kind != 0 && kind != 1) {
    AddRow(table, layer, "ZOMK_3T", LayerState::kOff, "kind " + std::to_string(kind) + ": no texture");
  } else if (object3d.enabled == 0) {
    // Tested before ObjectShown(), which is false for a disabled object too; the other way round,
    // an object switched off on purpose would be reported as a fault.
    AddRow(table, layer, "ZOMK_3T ZOMK_3D", LayerState::kOff, "the 3D object is off, and the texture is made only for it");
  } else if (!ObjectShown()) {
    AddRow(table, layer, "ZOMK_3T ZOMK_3D", LayerState::kFault, "there is no 3D object to wear it");
  } else if (kind == 0) {
    // Kind 0 is a picture, so the row rests on the texture handle. Kind 1 is shader source, and
    // below it is the effect check that decides.
    const bool ok = Made(shader_layers.object_texture, block, SlotId::ZOMK_3T, &what);
    AddRow(table, layer, "ZOMK_3T", ok ? LayerState::kOn : LayerState::kFault, ok ? "a " + what + " picture" : what);
  } else if (const EffectCheck* shader = EffectOf(effects, SlotId::ZOMK_3T); !shader->compiles) {
    AddRow(table, layer, "ZOMK_3T", LayerState::kFault,
           "the texture shader " + DoesNotCompile(*shader) + " (the texture keeps its fill colour)");
  } else {
    AddRow(table, layer, "ZOMK_3T", LayerState::kOn, "256 x 256, made by the texture shader \"Testout\"");
  }
}

// An effect the player did not make: the compiler's first message.
std::string NotMade(const EffectCheck* effect) {
  // Takes null as well. The second wording also serves an effect that compiles in the check though
  // the player holds no handle for it.
  return effect && !effect->compiles ? DoesNotCompile(*effect) : "the player makes no effect of it";
}

// The object effect comes first, then the three effect textures. A texture that was made still
// counts as off when neither effect that could read it exists.
void AddObjectEffectRows(LayerTable& table, const uint8_t* block, const std::vector<EffectCheck>& effects) {
  const ShaderLayers& s = shader_layers;
  const EffectCheck* object = EffectOf(effects, SlotId::ZOMK_VS);
  if (!object) {
    AddRow(table, "object effect", "ZOMK_VS", LayerState::kOff, "source_length " + std::to_string(s.object_length) + ": no source");
  } else if (!s.object_effect) {
    AddRow(table, "object effect", "ZOMK_VS", LayerState::kFault, NotMade(object));
  } else if (!ObjectShown()) {
    AddRow(table, "object effect", "ZOMK_VS ZOMK_3D", LayerState::kFault, "there is no 3D object to draw through it");
  } else {
    AddRow(table, "object effect", "ZOMK_VS", LayerState::kOn, Compiled(*object) + ", the 3D object is drawn through it");
  }

  for (int n = 1; n <= 3; ++n) {
    // Counts on from ZOMK_V1, so the three slots must stay next to each other in SlotId. The
    // texture array starts at 0, hence n - 1 there too.
    const SlotId slot = static_cast<SlotId>(static_cast<int>(SlotId::ZOMK_V1) + n - 1);
    const std::string tag = LayoutOf(slot).tag, name = "effect texture " + std::to_string(n);
    const int32_t length = ReadInt32LE(SlotIn(block, slot) + 8);
    // The object effect reads the three as texture1 to texture3, the
    // pixel-shader layer the first two as texture2 and texture3.
    std::string readers;
    if (s.object_effect) readers = "the object effect's texture" + std::to_string(n);
    // With both effects on, n = 1 gives "the object effect's texture1 and the pixel-shader layer's
    // texture2". The third texture has the object effect as its one reader, so it is off when that
    // effect is missing.
    if (s.shader_effect && n < 3)
      readers += (readers.empty() ? "" : " and ") + std::string("the pixel-shader layer's texture") + std::to_string(n + 1);
    std::string what;
    if (length <= 0)
      AddRow(table, name, tag, LayerState::kOff, "picture_length " + std::to_string(length));
    else if (!Made(s.v_texture[n - 1], block, slot, &what))
      AddRow(table, name, tag, LayerState::kFault, what);
    else if (readers.empty())
      AddRow(table, name, tag, LayerState::kOff, what + ", but no effect that reads it is on");
    else
      AddRow(table, name, tag, LayerState::kOn, what + ", as " + readers);
  }
}

// A length above 0 says the slot claims a source, so an empty source is a fault here and not an
// off. The effect handle is asked last, once there is a source that could have made it.
void AddShaderLayerRow(LayerTable& table, const std::vector<EffectCheck>& effects) {
  const ShaderLayers& s = shader_layers;
  const EffectCheck* effect = EffectOf(effects, SlotId::ZOMK_SH);
  if (s.layer_length <= 0)
    AddRow(table, "pixel-shader layer", "ZOMK_SH", LayerState::kOff, "source_length " + std::to_string(s.layer_length));
  else if (!effect || effect->source.empty())
    AddRow(table, "pixel-shader layer", "ZOMK_SH", LayerState::kFault,
           "source_length " + std::to_string(s.layer_length) + ", but the source is empty");
  else if (!s.shader_effect)
    AddRow(table, "pixel-shader layer", "ZOMK_SH", LayerState::kFault, NotMade(effect));
  else
    AddRow(table, "pixel-shader layer", "ZOMK_SH", LayerState::kOn, Compiled(*effect) + ", over the whole frame after the world render");
}

// Whether a pixel of the 8-bit frame can match the key component: the
// shipped raster effect takes a key to within a quarter level of the level
// n / 255 it stands on.
bool IsEightBitLevel(float value) {
  // The range is tested on the value itself, so a negative key, one above 1 or a NaN never
  // matches. 0.502 * 255 = 128.01 is 0.01 from level 128 and passes; 0.5 * 255 = 127.5 is half a
  // level from both neighbours and fails.
  const double scaled = static_cast<double>(value) * 255.0;
  return value >= 0.0f && value <= 1.0f && std::fabs(scaled - std::round(scaled)) < 0.25;
}

// Takes no block: the picture slots are read from TemplateBlock::Base(), and the rest from the
// live `rasters` record. These rows agree with the others only while the caller's block is that
// same template.
void AddRasterRows(LayerTable& table, const std::vector<EffectCheck>& effects) {
  const EffectCheck* effect = EffectOf(effects, SlotId::ZOMK_ND);
  const bool pass_runs = rasters.rasters_on > 0;
  static const char* const kMotions[] = {"standing", "wobbling", "scrolling up", "scrolling down"};

  for (int n = 1; n <= 3; ++n) {
    const Raster& r = rasters.raster[n - 1];
    const std::string index = std::to_string(n), name = "raster " + index;
    // The same counting as for the effect textures: ZOMK_R1 and the two slots after it must be
    // neighbours in SlotId.
    const SlotId picture_slot = static_cast<SlotId>(static_cast<int>(SlotId::ZOMK_R1) + n - 1);
    const std::string slots = "ZOMK_RZ " + std::string(LayoutOf(picture_slot).tag);
    if (r.enabled == 0.0f) {
      AddRow(table, name, slots, LayerState::kOff, "enabled_" + index + " 0");
      continue;
    }
    // An empty `why` means the raster is on. The chain stops at the first cause, going from the
    // switch to the pass, the picture, the effect and at last the key.
    std::string why;
    if (r.enabled != 1.0f) {
      why = "enabled_" + index + " " + Number(r.enabled) + ": only 1 switches a raster on";
    } else if (!pass_runs) {
      // This raster's own field is exactly 1 here, so a sum that low takes a negative value in
      // another field, as in 1 + -1 + 0 = 0.
      why = "the enabled_1 to enabled_3 fields add up to less than 0.5: the raster pass never runs";
    } else if (ReadInt32LE(SlotIn(TemplateBlock::Base(), picture_slot) + 8) <= 0) {
      why = std::string(LayoutOf(picture_slot).tag) + " holds no picture";
    } else if (!r.texture) {
      why = NoPicture(UsedPayload(TemplateBlock::Base(), picture_slot));
    } else if (!rasters.raster_effect) {
      why = effect ? "the raster effect (ZOMK_ND.source) does not compile" : "ZOMK_ND holds no raster effect to recolour with";
    } else {
      // All three components are tested, so one row can name several bad ones, joined by "; ". The
      // index c picks the letter out of "rgb" for the field's name.
      for (int c = 0; c < 3; ++c)
        if (!IsEightBitLevel(r.key[c]))
          why += (why.empty() ? "" : "; ") + std::string("key_") + "rgb"[c] + "_" + index + " " + Number(r.key[c]) +
                 " lies between two 8-bit levels (n / 255), so no pixel matches it";
    }
    if (!why.empty()) {
      AddRow(table, name, slots, LayerState::kFault, why);
      continue;
    }
    char colour[16];
    // The key has passed IsEightBitLevel, so each component rounds to 0 to 255 and takes two hex
    // digits; the text is always seven characters. A key of (1, 0.502, 0) gives #FF8000.
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", static_cast<int>(std::lround(r.key[0] * 255)),
                  static_cast<int>(std::lround(r.key[1] * 255)), static_cast<int>(std::lround(r.key[2] * 255)));
    // The cast drops any fraction, and the comparison below notices it: fx 2 is "scrolling up",
    // while 1.5 becomes 1, differs from fx and is shown as "standing".
    const int motion = static_cast<int>(r.fx);
    AddRow(table, name, slots, LayerState::kOn,
           std::string("recolours ") + colour + " with the " + Size(TextureWidth(r.texture), TextureHeight(r.texture)) +
               " picture, " + (r.fx == static_cast<float>(motion) && motion >= 0 && motion <= 3 ? kMotions[motion] : "standing"));
  }

  // Without effect text the row is a fault only if the pass runs. A text that gives no effect is a
  // fault even with every raster off.
  if (!effect)
    AddRow(table, "raster effect", "ZOMK_ND", pass_runs ? LayerState::kFault : LayerState::kOff, "no text");
  else if (!rasters.raster_effect)
    AddRow(table, "raster effect", "ZOMK_ND", LayerState::kFault,
           NotMade(effect) + " (the player shows the compiler's box at start-up)");
  else
    AddRow(table, "raster effect", "ZOMK_ND", pass_runs ? LayerState::kOn : LayerState::kOff,
           Compiled(*effect) + (pass_runs ? ", over the finished frame" : "; no raster is on"));
}

}  // namespace

// The player's start-up must have filled object3d, shader_layers and rasters before this call, for
// the rows are judged by the handles in them. AddPlayerChecks comes after, as it alters finished
// rows.
void AddEffectRows(LayerTable& table, const uint8_t* block, const std::vector<EffectCheck>& effects) {
  AddObjectTextureRow(table, block, effects);
  AddObjectEffectRows(table, block, effects);
  AddShaderLayerRow(table, effects);
  AddRasterRows(table, effects);
}
