/*
 * Turns the show's current state into fifteen lines of text on the frame. DrawDiagnostics drives
 * it: CollectDiagnostics copies values from the template slots, the layers' records, main_loop,
 * show and overlay into one DiagnosticsValues, and DiagnosticsLines formats that copy. Its only
 * other input is the two captions, file-level strings that PrepareCaptions must fill first; until
 * then they are empty and their lines start without them.
 */
#include "app/diagnostics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/element_timers.h"
#include "app/main_loop_state.h"
#include "app/main_settings.h"
#include "app/overlay_window.h"
#include "app/template_slots.h"
#include "effects/picture/animations.h"
#include "effects/picture/picture_sprites.h"
#include "effects/picture/sign.h"
#include "effects/text/pager.h"
#include "engine/text.h"

namespace {

constexpr int kCaptionBase = 7;

// Stored as the program carries them (see UnscrambleCaption).
const char kStoredCaptionA[] = "Sfvtwkj$gkglrruzngv";    // "Marquee diagnostics"
const char kStoredCaptionB[] = "Ugnhez%iihkhx#enfvv<&";  // "Object effect chars: "

std::string caption_a;
std::string caption_b;

// "%.2f", however many digits the value has.
std::string TwoDecimals(float value) {
  // The first call only measures, not counting the closing NUL: 12.5 gives 5 for "12.50". The
  // second writes size + 1 bytes, the last being the NUL that std::string keeps behind its
  // characters. A negative size means the formatting failed and leaves the text empty.
  const int size = std::snprintf(nullptr, 0, "%.2f", static_cast<double>(value));
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) std::snprintf(text.data(), text.size() + 1, "%.2f", static_cast<double>(value));
  return text;
}

std::string Rounded(float value) {
  // llround needs a result that fits 64 bits, so magnitudes from 9.0e18 up are printed with
  // decimals instead. The test is negated so that NaN, for which < is false, goes that way too. In
  // range, halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (!(std::fabs(value) < 9.0e18f)) return TwoDecimals(value);
  return std::to_string(std::llround(value));
}

std::string Int(int64_t value) { return std::to_string(value); }
std::string Handle64(uint64_t value) { return std::to_string(value); }

// The characters of a counted text in a slot: the length field, the room and
// the first NUL bound it.
int CountedLength(SlotId slot, int32_t length_field) {
  return static_cast<int>(SlotCursor(slot).CountedText(length_field).size());
}

}  // namespace

// The amount taken off a code depends on the index: 7 - 0 - 1 = 6 at index 0, down to 2 at index
// 4, and 6 again at index 5. The length stays the same, and an empty input gives an empty result.
// The stored arrays and kCaptionBase belong together: changing one alone garbles the captions.
std::string UnscrambleCaption(const std::string& stored) {
  std::string caption;
  for (size_t i = 0; i < stored.size(); ++i)
    caption += static_cast<char>(static_cast<unsigned char>(stored[i]) - kCaptionBase + static_cast<int>(i % 5) + 1);
  return caption;
}

void PrepareCaptions() {
  caption_a = UnscrambleCaption(kStoredCaptionA);
  caption_b = UnscrambleCaption(kStoredCaptionB);
}

DiagnosticsValues CollectDiagnostics() {
  DiagnosticsValues v;
  v.version_x100 = main_settings.version_x100;
  v.fade_mode = main_loop.fade_mode;
  v.speed_factor = show.speed_factor;
  v.exit_fade = show.exit_fade;
  v.measured_fps = main_loop.measured_fps;
  v.screen_width = screen_width;

  // The cursor reads in sequence, so these calls must keep the order of the slot's fields; moving
  // one shifts the meaning of those after it. vs_length is kept for CountedLength, which opens a
  // cursor of its own.
  SlotCursor vs(SlotId::ZOMK_VS);
  const int32_t vs_length = vs.NextInt();
  v.var_1 = vs.NextFloat();
  v.var_2 = vs.NextFloat();
  v.var_3 = vs.NextFloat();
  v.mouse_mode = vs.NextInt();
  v.mouse_x = vs.NextInt();
  v.mouse_y = vs.NextInt();
  v.object_effect_length = CountedLength(SlotId::ZOMK_VS, vs_length);

  SlotCursor object(SlotId::ZOMK_3D);
  // Read only to step past the slot's first field.
  object.NextInt();
  v.shadows = object.NextInt();
  object.Skip(14);
  v.light_x = object.NextFloat();
  v.light_y = object.NextFloat();
  v.light_z = object.NextFloat();
  SlotCursor music(SlotId::ZOMK_MU);
  music.NextInt();
  v.module_length = music.NextInt();

  v.pager_text_length = CountedLength(SlotId::ZOMK_PG, pager.settings.pager_text_length);
  v.position_speed = pager.position_speed;
  v.scale_speed = pager.scale_speed;
  v.rotation_speed = pager.rotation_speed;
  v.transparency_speed = pager.transparency_speed;
  v.pager_mode = pager.mode;
  v.pager_active = pager.active;
  v.pager_enabled = pager.settings.enabled;

  v.exit_state = show.exit_state;
  v.fade_layers_on_exit = show.fade_layers_on_exit;
  v.intro_mode = main_loop.intro_mode;
  v.anim1_length = animation1.picture_length;
  v.anim1_handle = animation1.sprite;
  v.anim2_length = animation2.picture_length;
  v.anim2_handle = animation2.sprite;
  // delay_ms is the working copy, so an element whose fade-in has finished shows 0 here and not
  // the slot's delay.
  for (int i = 0; i < 8; ++i) v.delays[i] = element_timers[i].delay_ms;
  v.sign_in_mode = sign.in_mode;
  v.sign_out_mode = sign.out_mode;
  v.exit_requested = show.exit_requested;
  v.gfx1_handle = picture_sprites[0].sprite;
  v.gfx1_scale_x = picture_sprites[0].scale_x_percent;
  v.gfx1_scale_y = picture_sprites[0].scale_y_percent;
  v.gfx1_alpha = picture_sprites[0].alpha;
  v.on_top = main_settings.on_top;
  v.drag_window = main_settings.drag_window;
  v.overlay_x = overlay.overlay_x;
  v.overlay_y = overlay.overlay_y;
  v.overlay_w = overlay.overlay_w;
  v.overlay_h = overlay.overlay_h;
  v.main_x = overlay.main_x.load();
  v.main_y = overlay.main_y.load();
  v.follower_thread = overlay.follower_thread;
  v.mouse_left = show.mouse_left;
  return v;
}

// The x of the FPS line is computed in 64 bits and held at INT_MIN or above, because taking 70
// from a width near the bottom of the int range would overflow. A width of 800 gives 730.
std::vector<DiagnosticsLine> DiagnosticsLines(const DiagnosticsValues& v) {
  std::vector<DiagnosticsLine> lines;
  // version_x100 counts hundredths: 125 prints as 1.25.
  lines.push_back({0, 1,
                   caption_a + " " + TwoDecimals(static_cast<float>(v.version_x100) / 100.0f) +
                       "    Intro Mode: " + Int(v.fade_mode) + "    Speed:" + TwoDecimals(v.speed_factor) +
                       "    Fade:" + TwoDecimals(v.exit_fade)});
  // 70 pixels in from the right edge of any width a template gives.
  lines.push_back({static_cast<int>(std::max<int64_t>(int64_t{v.screen_width} - 70, INT_MIN)), 1,
                   "FPS " + Int(v.measured_fps)});
  lines.push_back({0, 20, caption_b + Int(v.object_effect_length)});
  lines.push_back({0, 40,
                   "SL 1 = " + TwoDecimals(v.var_1) + "  SL 2 = " + TwoDecimals(v.var_2) + "  SL 3 = " +
                       TwoDecimals(v.var_3) + "  MOpt = " + Int(v.mouse_mode) + "  Mx = " + Int(v.mouse_x) +
                       "  My = " + Int(v.mouse_y)});
  lines.push_back({0, 60,
                   "Shadow = " + Int(v.shadows) + "     Light [ " + Rounded(v.light_x) + " , " + Rounded(v.light_y) +
                       " ,  , " + Rounded(v.light_z) + " ]      Music type: " + Int(0) + "  -  Lenght: " +
                       Int(v.module_length)});
  lines.push_back({0, 90,
                   "Pager: TXT " + Int(v.pager_text_length) + "bytes  Pos = " + Rounded(v.position_speed) +
                       "  Scale = " + Rounded(v.scale_speed) + "  Rota = " + Rounded(v.rotation_speed) +
                       "  Trans = " + Rounded(v.transparency_speed) + "   Pager Mode = " + Int(v.pager_mode) +
                       "   Active = " + Int(v.pager_active) + " - " + Int(v.pager_enabled)});
  lines.push_back({0, 120,
                   "Animsystem: " + Int(v.exit_state) + "    Mode:" + Int(v.fade_mode) + "    Fade:" +
                       TwoDecimals(v.exit_fade) + "    special:" + Int(v.fade_layers_on_exit) + "   IntroXXX " +
                       Int(v.intro_mode)});
  lines.push_back({0, 140, "Anim size: " + Int(v.anim1_length) + "   Handle:" + Handle64(v.anim1_handle)});
  lines.push_back({0, 160, "Bob  size: " + Int(v.anim2_length) + "  Handle:" + Handle64(v.anim2_handle)});
  // Label i belongs to delays[i], so the labels, the delays array and both loops over 8 must
  // change together.
  const char* timer_labels[8] = {"Timer: Anim1=", " ,Anim2=", " ,Scroller1=", " ,Scroller2=",
                                 " ,Pager=",      " ,Logo=",  " ,Border=",    " ,Sign="};
  std::string timers;
  for (int i = 0; i < 8; ++i) timers += timer_labels[i] + Int(v.delays[i]);
  lines.push_back({0, 200, timers});
  lines.push_back({0, 220,
                   "Sign IN " + Int(v.sign_in_mode) + "     Sign OUT " + Int(v.sign_out_mode) + "     ESC" +
                       Int(v.exit_requested)});
  lines.push_back({0, 260,
                   "GFX1 " + Handle64(v.gfx1_handle) + " X " + Int(v.gfx1_scale_x) + "   y " + Int(v.gfx1_scale_y) +
                       "    trans " + Int(v.gfx1_alpha)});
  // Queued before the lines at 275 and 290 although it lies below them; each line carries its own
  // position.
  lines.push_back({0, 500, " onTop " + Int(v.on_top) + "    MovWin " + Int(v.drag_window)});
  lines.push_back({0, 275,
                   "Overlay  XPos: " + Int(v.overlay_x) + "    YPos: " + Int(v.overlay_y) + "   witdh: " +
                       Int(v.overlay_w) + "    Height: " + Int(v.overlay_h) + "       Mainwin x: " + Int(v.main_x) +
                       "  y:" + Int(v.main_y)});
  lines.push_back({0, 290, "ThreadID: " + Handle64(v.follower_thread) + "   Maus=" + Int(v.mouse_left)});
  return lines;
}

// RunFrame calls this after the exit steps and just before Flip, so the values include this
// frame's changes. Nothing is collected unless the switch is exactly 1. The lines own their text
// and do not depend on the collected values once built.
void DrawDiagnostics() {
  if (main_loop.diagnostics_on != 1) return;
  for (const DiagnosticsLine& line : DiagnosticsLines(CollectDiagnostics())) DrawText(line.x, line.y, line.text.c_str());
  FlushText();
}
