/*
 * Compiles the effect texts stored in a block and collects one result per text found. CheckEffects
 * decides slot by slot whether there is something to compile, cuts the text out of its room and
 * passes it to Compile. Compile picks the compiler by slot, then holds the effect's declarations
 * against FedParameters and SelectedTechnique. A source that fails to compile clears `compiles`
 * and fills `first_error`, while a mismatch with the player only adds a warning.
 */
#include "tools/pack/effect_check.h"

#include "hlsl/compiler.h"

namespace {

// The parameters both shader layers are fed every frame (the object
// effect before the world render, the pixel-shader layer after it).
const std::vector<std::string> kLayerParameters = {
    "mouse",     "worldViewProjI", "worldViewProj", "matWorld", "matWorldI", "lightDir",
    "matLightWorld", "matCamView", "matCamViewI", "matCamProj", "vecEye",   "postfx",
    "time",      "texture0",       "texture1",      "texture2", "texture3", "Var1",
    "Var2",      "Var3"};

// Copies the shared list before adding to it, because FedParameters hands out kLayerParameters
// itself for ZOMK_VS, whose effect is not fed textureBG.
std::vector<std::string> ShaderLayerParameters() {
  std::vector<std::string> names = kLayerParameters;
  names.push_back("textureBG");
  return names;
}

// For "1" the loop gives Ras_FX1, Ras_1_enabled, Ras_1_value and clear1, so the list has 1 + 3 * 4
// + 4 = 17 names.
std::vector<std::string> RasterParameters() {
  std::vector<std::string> names = {"time"};
  for (const char* n : {"1", "2", "3"}) {
    names.push_back(std::string("Ras_FX") + n);
    names.push_back(std::string("Ras_") + n + "_enabled");
    names.push_back(std::string("Ras_") + n + "_value");
    names.push_back(std::string("clear") + n);
  }
  for (const char* t : {"texture0", "texture1", "texture2", "texture3"}) names.push_back(t);
  return names;
}

const uint8_t* SlotIn(const uint8_t* block, SlotId id) { return block + LayoutOf(id).block_offset; }

// A counted text: up to its length field (within the room) or its first NUL.
std::string CountedSource(const uint8_t* block, SlotId id, uint32_t length_offset) {
  const SlotLayout& layout = LayoutOf(id);
  const uint8_t* slot = SlotIn(block, id);
  return TextInRoom(slot + layout.payload_offset, UsedPayloadLength(ReadInt32LE(slot + length_offset), layout.payload_room));
}

// Without a newline, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  // The opening quote is added together with the separator, so two names come out as "time",
  // "Var1" with no comma before the first or after the last.
  for (const std::string& name : names) out += (out.empty() ? "\"" : ", \"") + name + "\"";
  return out;
}

EffectCheck Compile(SlotId slot, const std::string& where, const std::string& role, std::string source) {
  EffectCheck check;
  check.slot = slot;
  check.where = where;
  check.role = role;
  check.source = std::move(source);
  const bool texture_shader = slot == SlotId::ZOMK_3T;
  hlsl::CompileLog log;
  // A texture shader yields only a log here, so its technique and parameter counts stay 0 and the
  // checks against the player's names are skipped.
  if (texture_shader) {
    log = hlsl::CompileTextureShader(check.source, "Testout", "tx_1_0", where).log;
  } else {
    hlsl::EffectCompileResult result = hlsl::CompileEffect(check.source, where);
    log = result.log;
    const hlsl::EffectDescription& effect = result.effect;
    check.techniques = static_cast<int>(effect.techniques.size());
    check.parameters = static_cast<int>(effect.parameters.size());
    // Names are compared only after a successful compile, so a broken source reports its error
    // without misleading warnings about missing parameters.
    if (log.ok) {
      const std::vector<std::string>& fed = FedParameters(slot);
      bool declares_one = false;
      // One declared name is enough. An effect may leave out the rest of the list without a
      // warning.
      for (const std::string& name : fed) declares_one |= hlsl::FindParameter(effect, name) >= 0;
      if (!declares_one)
        check.warnings.push_back(where + ": the effect declares none of the parameters " + role + " is fed (" +
                                 Joined(fed) + "), so nothing the show does reaches it");
      const std::string technique = SelectedTechnique(slot);
      // A missing technique leaves `compiles` true. The first technique's name is quoted only when
      // the list is not empty.
      if (hlsl::FindTechnique(effect, technique) < 0)
        check.warnings.push_back(where + ": the effect has no technique \"" + technique + "\", which " + role +
                                 " selects; the player keeps the technique the effect starts with" +
                                 (effect.techniques.empty() ? " (it has none)" : " (\"" + effect.techniques[0].name + "\")"));
    }
  }
  check.compiles = log.ok;
  check.listing = log.listing;
  if (!log.ok) check.first_error = where + ":" + FirstLine(log.error_lines);
  // Runs for both kinds of shader and after a failed compile too, so warnings are kept next to the
  // error.
  for (const hlsl::Diagnostic& d : log.diagnostics)
    if (d.severity == hlsl::Severity::kWarning)
      check.warnings.push_back(where + ":" + std::to_string(d.location.line) + ":" + std::to_string(d.location.column) +
                               ": warning: " + d.message);
  return check;
}

}  // namespace

const std::vector<std::string>& FedParameters(SlotId slot) {
  // Built on the first call and kept until the program ends, which makes the returned references
  // lasting. `layer` copies kLayerParameters, so a call from another file's static initializer
  // could come before that list exists.
  static const std::vector<std::string> layer = ShaderLayerParameters(), raster = RasterParameters(), none;
  switch (slot) {
    case SlotId::ZOMK_SH: return layer;
    case SlotId::ZOMK_VS: return kLayerParameters;
    case SlotId::ZOMK_ND: return raster;
    default: return none;
  }
}

const char* SelectedTechnique(SlotId slot) {
  switch (slot) {
    case SlotId::ZOMK_SH: return "PostProcess";
    case SlotId::ZOMK_VS: return "Technique0";
    case SlotId::ZOMK_ND: return "recolor";
    default: return "";
  }
}

std::vector<EffectCheck> CheckEffects(const uint8_t* block, const std::map<std::string, std::string>& files) {
  const auto named = [&files](const std::string& field) {
    const auto file = files.find(field);
    return file == files.end() ? field : field + " (" + file->second + ")";
  };
  std::vector<EffectCheck> checks;
  // The length field alone decides here: a positive length whose text starts with a NUL still
  // compiles, as an empty source. ZOMK_VS below is judged by its text instead, so the same bytes
  // there would be skipped.
  if (ReadInt32LE(SlotIn(block, SlotId::ZOMK_SH) + 8) > 0)
    checks.push_back(Compile(SlotId::ZOMK_SH, named("ZOMK_SH.source"), "the pixel-shader layer",
                             CountedSource(block, SlotId::ZOMK_SH, 8)));
  if (std::string source = CountedSource(block, SlotId::ZOMK_VS, 8); !source.empty())
    checks.push_back(Compile(SlotId::ZOMK_VS, named("ZOMK_VS.source"), "the object effect", std::move(source)));
  const uint8_t* object_texture = SlotIn(block, SlotId::ZOMK_3T);
  if (ReadInt32LE(object_texture + 12) == 1 && ReadInt32LE(object_texture + 8) > 0)
    checks.push_back(Compile(SlotId::ZOMK_3T, named("ZOMK_3T.data"), "the object's texture shader",
                             CountedSource(block, SlotId::ZOMK_3T, 8)));
  const SlotLayout& end = LayoutOf(SlotId::ZOMK_ND);
  // This slot's text is read without a length field, so the whole room is given as the limit.
  if (std::string source = TextInRoom(SlotIn(block, SlotId::ZOMK_ND) + end.payload_offset, end.payload_room);
      !source.empty())
    checks.push_back(Compile(SlotId::ZOMK_ND, named("ZOMK_ND.source"), "the raster effect", std::move(source)));
  return checks;
}
