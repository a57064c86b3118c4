/*
 * Builds a two-line text that sorts the layers by whether they run. LayerReportLines evaluates one
 * condition for each name, mostly whether a sprite, mesh or effect handle is non-zero, and appends
 * the name to one of two strings. It only reads the layers' records, so it has to be called after
 * start-up has filled them.
 */
#include "app/layer_report.h"

#include "app/music.h"
#include "app/overlay_window.h"
#include "effects/picture/animations.h"
#include "effects/picture/background_border.h"
#include "effects/picture/bob_field.h"
#include "effects/picture/object3d.h"
#include "effects/picture/picture_sprites.h"
#include "effects/picture/rasters.h"
#include "effects/picture/shader_layers.h"
#include "effects/picture/sign.h"
#include "effects/text/fonts.h"
#include "effects/text/pager.h"
#include "effects/text/scrollers.h"
#include "effects/text/trainer.h"

namespace {

// One glyph with a sprite is enough, so a partly loaded font still counts as on.
bool HasGlyphs(const GlyphSet& set) {
  for (const Glyph& glyph : set.glyphs)
    if (glyph.sprite) return true;
  return false;
}

// The three conditions go together: an enabled scroller with an empty text, or one switched off,
// is reported as off.
bool ScrollerRuns(const Scroller& s) { return s.settings.enabled == 1 && !s.off && s.text_length > 0; }

}  // namespace

std::string LayerReportLines() {
  const struct {
    const char* name;
    bool on;
  } layers[] = {
      {"shader_layer", shader_layers.shader_effect != 0},
      {"logo", logo.sprite != 0},
      {"picture1", picture_sprites[0].sprite != 0},
      {"picture2", picture_sprites[1].sprite != 0},
      {"picture3", picture_sprites[2].sprite != 0},
      {"picture4", picture_sprites[3].sprite != 0},
      {"picture5", picture_sprites[4].sprite != 0},
      {"sign", sign.sprite != 0},
      {"animation1", animation1.sprite != 0},
      {"animation2", animation2.sprite != 0},
      {"font1", HasGlyphs(font1)},
      {"font2", HasGlyphs(font2)},
      {"music", IsMusic(music)},
      {"background", background.texture != 0 || background.image != 0},
      {"object3d", object3d.object_mesh != 0},
      {"object_texture", shader_layers.object_texture != 0},
      {"object_effect", shader_layers.object_effect != 0},
      {"border", border.sprites[0] != 0},
      {"rasters", rasters.rasters_on > 0 && rasters.raster_effect != 0},
      {"pager", !pager.letters.empty()},
      {"scroller1", ScrollerRuns(scrollers[0])},
      {"scroller2", ScrollerRuns(scrollers[1])},
      {"trainer", !trainer_menu.letters.empty()},
      {"bob_field", bob_field.built && !bob_field.bobs.empty()},
      {"overlay", overlay.overlay_window != 0},
  };
  std::string on = "layers_on", off = "layers_off";
  // The conditional picks which string grows, so a name lands in exactly one of the lines and
  // keeps its place in the table.
  for (const auto& layer : layers) (layer.on ? on : off) += std::string(" ") + layer.name;
  // A string still equal to its bare heading got no name, and the dash marks that.
  if (on == "layers_on") on += " -";
  if (off == "layers_off") off += " -";
  return on + "\n" + off + "\n";
}
