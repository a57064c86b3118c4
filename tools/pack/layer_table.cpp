/*
 * Judges layer by layer what an intro will show and prints the verdicts as text or JSON.
 * DescribeLayers runs the row builders in display order; they compare the slots' settings with the
 * sprites, textures and modules that start-up really made, and go back to the block's bytes to
 * explain a failure. The time at which the show is fully lit is worked out from the finished rows,
 * so it has to follow the builders. Both formatters read nothing but the resulting table and share
 * its fault count.
 */
#include "tools/pack/layer_table.h"

#include <libopenmpt/libopenmpt.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "app/music.h"
#include "app/overlay_window.h"
#include "app/stacking_list.h"
#include "effects/picture/animations.h"
#include "effects/picture/background_border.h"
#include "effects/picture/bob_field.h"
#include "effects/picture/object3d.h"
#include "effects/picture/picture_sprites.h"
#include "effects/picture/sign.h"
#include "models/model_readers.h"
#include "engine/blank/blank_pictures.h"
#include "engine/textures_sprites.h"
#include "tools/pack/effect_check.h"
#include "tools/pack/layer_rows.h"
#include "tools/pack/model_check.h"

void AddRow(LayerTable& table, std::string layer, std::string slots, LayerState state, std::string why) {
  table.rows.push_back(LayerRow{std::move(layer), std::move(slots), state, std::move(why)});
}

// %g drops trailing zeros and keeps six significant digits: 1500 gives "1.5 s" and 2000 gives "2
// s".
std::string Seconds(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms) / 1000.0);
  return text;
}

// A suffix for a row's text, with its own leading comma: a delay of 2500 ms with fade_in 1 gives
// ", from 2.5 s, fading in". A layer without a delay gets an empty string, even if it fades in.
std::string StartOf(int timer) {
  const ElementTimer& t = element_timers[timer];
  if (t.start_delay_ms <= 0) return "";
  return ", from " + Seconds(t.start_delay_ms) + (t.fade_in == 1 ? ", fading in" : "");
}

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

const uint8_t* SlotIn(const uint8_t* block, SlotId id) { return block + LayoutOf(id).block_offset; }

// The length comes from the slot's own length field and goes through UsedPayloadLength together
// with the room the slot has. The data pointer points into the block, so the block must outlive
// its use.
PayloadBytes UsedPayload(const uint8_t* block, SlotId id) {
  const SlotLayout& layout = LayoutOf(id);
  const uint8_t* slot = SlotIn(block, id);
  return PayloadBytes{slot + layout.payload_offset, UsedPayloadLength(ReadInt32LE(slot + layout.length_offset), layout.payload_room)};
}

// Meant for a picture the player has already failed to load. If its size can still be measured,
// the size is given as the reason; otherwise the bytes are said not to decode. The product is
// taken in 64 bits because 50000 x 50000 is 2,500,000,000, more than an int32_t holds.
std::string NoPicture(const PayloadBytes& picture) {
  const std::string bytes = " (" + std::to_string(picture.size) + " bytes)";
  int width = 0, height = 0;
  if (MeasurePicture(picture.data, picture.size, &width, &height))
    return "the picture" + bytes + " is " + Size(width, height) + ", " +
           std::to_string(static_cast<int64_t>(width) * height) + " pixels: more than the " +
           std::to_string(kLargestPicturePixels) + " (8192 x 7680) the player's loader takes";
  return "the picture" + bytes + " does not decode";
}

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Which of the two passes a pass_select draws in.
std::string Passes(int32_t pass_select) {
  // 1 draws in both passes, 2 and above in the early one; 0 and negative values fall to the late
  // one.
  if (pass_select == 1) return "both passes";
  return pass_select > 1 ? "the early pass" : "the late pass";
}

void AddDisplayRow(LayerTable& table, const StartUpRun& run) {
  const MainSettings& s = main_settings;
  // When start-up ended at once, this row is the whole table: DescribeLayers adds no other after
  // it.
  if (run.ended) {
    AddRow(table, "display", "ZOMK_ST", LayerState::kFault,
           "screen_width " + std::to_string(s.screen_width) + " and screen_height " + std::to_string(s.screen_height) +
               ": the player ends at once, showing nothing");
    return;
  }
  // Any display_mode other than 2 and 0 counts as the borderless window. The size printed below
  // comes from the program-wide screen_width and screen_height, not from the settings' fields of
  // the same names.
  std::string how = s.display_mode == 2   ? "a full screen of "
                    : s.display_mode == 0 ? "asks \"Fullscreen?\" (the check answers No): a window of "
                                          : "a borderless window of ";
  AddRow(table, "display", "ZOMK_ST", LayerState::kOn,
         how + Size(screen_width, screen_height) + ", titled " + Quoted(s.title));
}

// The library that plays the music, as it names itself.
std::string MusicLibrary() {
  // libopenmpt hands over strings that the caller must release with openmpt_free_string, so the
  // text is copied first.
  const char* version = openmpt_get_string("library_version");
  std::string name = std::string("libopenmpt ") + (version ? version : "");
  openmpt_free_string(version);
  return name;
}

// The module formats the library loads, by their file extensions.
std::string MusicFormats() {
  const char* list = openmpt_get_supported_extensions();
  std::string formats = list ? list : "";
  openmpt_free_string(list);
  // The library separates the extensions with semicolons; spaces read better inside a sentence.
  std::replace(formats.begin(), formats.end(), ';', ' ');
  return formats;
}

void AddMusicRow(LayerTable& table) {
  const int32_t length = music_slot.module_length;
  // Length is tested before the loaded music: an empty slot has no music either, and would
  // otherwise be called a fault instead of off.
  if (length <= 0) {
    AddRow(table, "music", "ZOMK_MU", LayerState::kOff, "module_length " + std::to_string(length));
    return;
  }
  if (!music) {
    AddRow(table, "music", "ZOMK_MU", LayerState::kFault,
           "the module (" + std::to_string(music_slot.module_bytes) + " bytes) does not load: " + MusicLibrary() +
               " reads none of its formats from it (" + MusicFormats() + "); the show is silent");
    return;
  }
  // Its format, name and length, from the library itself.
  std::string what = "a module of " + std::to_string(music_slot.module_bytes) + " bytes";
  // Opens the module a second time, just to read its metadata, and destroys it again below. If
  // this fails, the plain text with the size in bytes stands and the row is still on.
  if (openmpt_module* module = openmpt_module_create_from_memory2(music_slot.module, music_slot.module_bytes, nullptr,
                                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    const char* type = openmpt_module_get_metadata(module, "type_long");
    const char* title = openmpt_module_get_metadata(module, "title");
    // An empty type or title counts like a missing one: the type falls back to "module" and the
    // title is left out.
    what = std::string("a ") + (type && *type ? type : "module") + " of " + std::to_string(music_slot.module_bytes) + " bytes";
    if (title && *title) what += ", " + Quoted(title);
    // The duration is cut to whole milliseconds before Seconds prints it: 123.4567 s becomes
    // 123456 ms and reads "123.456 s".
    what += ", " + Seconds(static_cast<int>(openmpt_module_get_duration_seconds(module) * 1000)) + " long";
    openmpt_free_string(type);
    openmpt_free_string(title);
    openmpt_module_destroy(module);
  }
  AddRow(table, "music", "ZOMK_MU", LayerState::kOn, what + ", played by " + MusicLibrary());
}

// A picture layer: off without a picture, at fault when it does not
// decode or is drawn fully transparent.
void AddPictureRow(LayerTable& table, const uint8_t* block, const std::string& layer, SlotId slot, int32_t length,
                   Handle sprite, int32_t alpha, const std::string& where, int timer) {
  const std::string tag = LayoutOf(slot).tag;
  // The order of the tests matters. An empty slot has no sprite either, so testing the sprite
  // first would turn a layer left off into a fault. Alpha is looked at only once there is a sprite
  // to draw.
  if (length <= 0) {
    AddRow(table, layer, tag, LayerState::kOff, "picture_length " + std::to_string(length));
  } else if (!sprite) {
    AddRow(table, layer, tag, LayerState::kFault, NoPicture(UsedPayload(block, slot)));
  } else if (alpha <= 0) {
    AddRow(table, layer, tag, LayerState::kFault, "alpha " + std::to_string(alpha) + ": drawn fully transparent");
  } else {
    // The size is the loaded sprite's, not a field of the slot; `where` follows it directly, so it
    // must read on from "320 x 64 ".
    AddRow(table, layer, tag, LayerState::kOn,
           Size(SpriteWidth(sprite), SpriteHeight(sprite)) + " " + where + StartOf(timer));
  }
}

void AddPictureRows(LayerTable& table, const uint8_t* block) {
  // Shared by the logo, the pictures and the animations; the sign writes its place itself because
  // its text names no pass.
  const auto at = [](int32_t x, int32_t y, int32_t pass_select) {
    return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") in " + Passes(pass_select);
  };
  AddPictureRow(table, block, "logo", SlotId::ZOMK_L0, logo.picture_length, logo.sprite, logo.alpha,
                at(logo.x, logo.y, logo.pass_select), kTimerLogo);
  // Slot ids and timers both run on from the first picture's, so picture 3 (n = 2) uses ZOMK_G1 +
  // 2 and kTimerGfx1 + 2.
  for (int n = 0; n < kPictureSprites; ++n) {
    const PictureSprite& p = picture_sprites[n];
    AddPictureRow(table, block, "picture " + std::to_string(n + 1), static_cast<SlotId>(static_cast<int>(SlotId::ZOMK_G1) + n),
                  p.picture_length, p.sprite, p.alpha, at(p.x, p.y, p.pass_select), kTimerGfx1 + n);
  }
  // Applies only when the sign has a sprite. Without one the row goes to AddPictureRow, which
  // tells an empty slot from a picture that does not load.
  if (sign.sprite && sign.pass_select >= 2) {
    AddRow(table, "sign", "ZO_SIGN", LayerState::kFault,
           "pass_select " + std::to_string(sign.pass_select) + ": the sign is drawn in the late pass only, which this "
           "leaves out");
  } else {
    // The fixed alpha of 255 means the sign can never be reported as fully transparent.
    AddPictureRow(table, block, "sign", SlotId::ZO_SIGN, sign.picture_length, sign.sprite, 255,
                  "at (" + std::to_string(sign.slot_x) + ", " + std::to_string(sign.slot_y) + ")", kTimerSign);
  }
  for (int n = 1; n <= 2; ++n) {
    const Animation& a = n == 1 ? animation1 : animation2;
    // Continues the sprite's size, which is that of the whole strip: "320 x 64 strip, 8 frames of
    // 40 x 64 at ...".
    std::string what = "strip, " + std::to_string(a.frame_count) + " frames of " + Size(a.frame_width, a.frame_height) +
                       " " + at(a.x, a.y, a.pass_select);
    if (n == 1 && a.opening == 1) what += ", the opening animation";
    AddPictureRow(table, block, "animation " + std::to_string(n), n == 1 ? SlotId::ZOMK_AN : SlotId::ZOANIM2,
                  a.picture_length, a.sprite, a.alpha, what, n == 1 ? kTimerAnim1 : kTimerAnim2);
  }
}

// The bobs borrow animation 2's picture, so the row depends on two slots and names both where the
// picture matters. It asks for animation 2's sprite and not for its position, so the bobs still
// count as on when animation 2 is moved off the screen.
void AddBobFieldRow(LayerTable& table) {
  const BobFieldSettings& s = bob_field.settings;
  if (s.enabled <= 0) {
    AddRow(table, "bob field", "ZO_ANMP", LayerState::kOff, "enabled " + std::to_string(s.enabled));
  } else if (s.picture_off != 0) {
    AddRow(table, "bob field", "ZO_ANMP", LayerState::kOff,
           "picture_off " + std::to_string(s.picture_off) + ": the bobs carry no picture");
  } else if (!animation2.sprite) {
    AddRow(table, "bob field", "ZO_ANMP ZOANIM2", LayerState::kFault,
           "the bobs show animation 2's picture, and animation 2 has none");
  } else if (s.bob_count <= 0) {
    AddRow(table, "bob field", "ZO_ANMP", LayerState::kFault, "bob_count " + std::to_string(s.bob_count));
  } else {
    // Counts the bobs that were really made, not the bob_count that was asked for.
    AddRow(table, "bob field", "ZO_ANMP ZOANIM2", LayerState::kOn,
           std::to_string(bob_field.bobs.size()) + " bobs of animation 2's picture over (" + std::to_string(s.area_left) +
               ", " + std::to_string(s.area_top) + ") to (" + std::to_string(s.area_right) + ", " +
               std::to_string(s.area_bottom) + ")" + StartOf(kTimerAnim2));
  }
}

void AddBackgroundRows(LayerTable& table, const uint8_t* block) {
  // The same order of tests as in AddPictureRow, but success is judged by the texture, and neither
  // alpha nor a timer plays a part.
  if (background.picture_length <= 0) {
    AddRow(table, "background", "ZOMK_BG", LayerState::kOff, "picture_length " + std::to_string(background.picture_length));
  } else if (!background.texture) {
    AddRow(table, "background", "ZOMK_BG", LayerState::kFault, NoPicture(UsedPayload(block, SlotId::ZOMK_BG)));
  } else {
    AddRow(table, "background", "ZOMK_BG", LayerState::kOn, "stretched to the screen, scrolling (" +
                                                                std::to_string(background.scroll_x) + ", " +
                                                                std::to_string(background.scroll_y) + ") tenths of a pixel a frame");
  }

  const Border& b = border;
  // An edge counts only when its field is exactly 1; any other value leaves it bare. The list of
  // names below uses the same test, so the two agree.
  const int edges = (b.edge_top == 1) + (b.edge_bottom == 1) + (b.edge_right == 1) + (b.edge_left == 1);
  if (b.picture_length <= 0) {
    AddRow(table, "border", "ZOMK_BO", LayerState::kOff, "picture_length " + std::to_string(b.picture_length));
  } else if (!b.sprites[0]) {
    // The first sprite stands for the whole border: if it is missing, the picture did not load.
    AddRow(table, "border", "ZOMK_BO", LayerState::kFault, NoPicture(UsedPayload(block, SlotId::ZOMK_BO)));
  } else if (b.tile_step <= 0) {
    AddRow(table, "border", "ZOMK_BO", LayerState::kFault, "tile_step " + std::to_string(b.tile_step) + " lays no tile");
  } else if (edges == 0) {
    AddRow(table, "border", "ZOMK_BO", LayerState::kFault, "no edge_top, edge_bottom, edge_right or edge_left is 1");
  } else {
    std::vector<std::string> names;
    for (const auto& [on, name] : {std::pair{b.edge_top, "top"}, {b.edge_bottom, "bottom"}, {b.edge_right, "right"},
                                   {b.edge_left, "left"}})
      if (on == 1) names.push_back(name);
    // There is at least one name here, because the branch above took the case of no edges. Top,
    // bottom and left become "top, bottom and left": a comma before each middle name, "and" before
    // the last.
    std::string which = names[0];
    for (size_t i = 1; i < names.size(); ++i) which += (i + 1 == names.size() ? " and " : ", ") + names[i];
    AddRow(table, "border", "ZOMK_BO", LayerState::kOn,
           Size(SpriteWidth(b.sprites[0]), SpriteHeight(b.sprites[0])) + " tiles every " + std::to_string(b.tile_step) +
               " pixels along the " + which + " edge" + (edges > 1 ? "s" : "") + " in " + Passes(b.pass_select) +
               StartOf(kTimerBorder));
  }
}

void AddOverlayRow(LayerTable& table, const uint8_t* block) {
  // Reads the slot's settings afresh, while the size of the window comes from the program-wide
  // `overlay` that start-up filled.
  const OverlaySlot slot = ReadOverlaySlot();
  // Only the value 1 enables the window. Both ways of leaving it off come before the faults, so
  // that an unused overlay is no fault on a full screen.
  if (slot.overlay_enabled != 1) {
    AddRow(table, "overlay window", "ZOMK_OV", LayerState::kOff, "overlay_enabled " + std::to_string(slot.overlay_enabled));
  } else if (slot.overlay_length <= 0) {
    AddRow(table, "overlay window", "ZOMK_OV", LayerState::kOff, "overlay_length " + std::to_string(slot.overlay_length));
  } else if (fullscreen != 0) {
    AddRow(table, "overlay window", "ZOMK_OV ZOMK_ST", LayerState::kFault,
           "the display is a full screen (display_mode 2), which has no overlay window");
  } else if (overlay.overlay_w == 0) {
    // A width of 0 marks an overlay whose picture was not loaded.
    AddRow(table, "overlay window", "ZOMK_OV", LayerState::kFault, NoPicture(UsedPayload(block, SlotId::ZOMK_OV)));
  } else {
    AddRow(table, "overlay window", "ZOMK_OV", LayerState::kOn,
           Size(overlay.overlay_w, overlay.overlay_h) + " at (" + std::to_string(slot.overlay_x) + ", " +
               std::to_string(slot.overlay_y) + ") from the main window's corner" +
               (main_settings.display_mode == 0 ? ", when the viewer answers No to \"Fullscreen?\"" : ""));
  }
}

void AddObjectRow(LayerTable& table, const uint8_t* block) {
  const Object3D& o = object3d;
  // Here any value but 0 enables the object, unlike the overlay, which needs exactly 1.
  if (o.enabled == 0) {
    AddRow(table, "3D object", "ZOMK_3D", LayerState::kOff, "enabled 0");
    return;
  }
  // The settings ask for an object but none was made. ObjectSlotProblem looks for the reason in
  // the block, and the row keeps what follows the first ": " of its message. If it finds none, a
  // general sentence takes its place.
  if (!o.object_mesh) {
    const std::optional<std::string> problem = ObjectSlotProblem(block);
    AddRow(table, "3D object", "ZOMK_3D", LayerState::kFault,
           problem ? problem->substr(problem->find(": ") + 2) : "the player makes no object of this slot");
    return;
  }
  // Indexed by `primitive`, so the order is fixed: 1 is the cube and 6 the pyramid. A new shape
  // needs its name at its own number. The empty entry 0 is not used, since 0 means a model from
  // the payload.
  static const char* const kShapes[] = {"", "a cube", "a sphere", "a cylinder", "a torus", "a teapot", "a pyramid"};
  std::string what;
  if (o.primitive != 0) {
    what = kShapes[o.primitive];
  } else {
    // The model is detected and read again from the block, to name its format and count its
    // triangles.
    const PayloadBytes model = UsedPayload(block, SlotId::ZOMK_3D);
    const ModelFormat format = DetectModelFormat(model.data, model.size);
    what = std::string(format == ModelFormat::kX ? "an " : "a ") + ModelFormatName(format) + " model of " +
           std::to_string(ReadModel(format, model.data, model.size).mesh.TriangleCount()) + " triangles";
  }
  char place[96];
  std::snprintf(place, sizeof place, " at (%g, %g, %g)", o.pos_x, o.pos_y, o.pos_z);
  what += place;
  // One size of 0 or less out of the three is enough for this remark.
  if (o.size_x <= 0 || o.size_y <= 0 || o.size_z <= 0) what += ", at its own size (a size of 0 or less)";
  if (o.shadows == 1) what += ", shadow-mapped";
  AddRow(table, "3D object", "ZOMK_3D", LayerState::kOn, what);
}

void AddStackingRow(LayerTable& table) {
  // Indexed by element id, from 1 for the logo to 13 for picture 5, so the order must match the
  // kStack numbers.
  static const char* const kNames[] = {"",          "the logo",    "Font1",       "Font2",     "the border",
                                       "animation 1", "animation 2", "the sign",  "the trainer bar", "picture 1",
                                       "picture 2",   "picture 3",   "picture 4", "picture 5"};
  std::string raised, nothing;
  for (int i = 0; i < kStackingListEntries; ++i) {
    const int32_t id = stacking_list.element_id[i];
    // An id of 0 is an unused place in the list, and later entries still count.
    if (id == 0) continue;
    const std::string entry = "element_id[" + std::to_string(i) + "] " + std::to_string(id);
    // The range has to be tested first, because the next tests use the id as an index into
    // element_sprites and kNames.
    if (id < kStackLogo || id > kStackGfx5) {
      nothing += (nothing.empty() ? "" : "; ") + entry + " names no element";
    } else if (element_sprites[id].empty()) {
      nothing += (nothing.empty() ? "" : "; ") + entry + " (" + kNames[id] + ") has no sprite to raise";
    } else {
      raised += (raised.empty() ? "" : ", ") + std::string(kNames[id]);
    }
  }
  // One entry without effect makes the whole row a fault, and the elements that are raised then go
  // unmentioned. With two bad entries, both reasons appear, separated by a semicolon.
  if (!nothing.empty())
    AddRow(table, "stacking list", "ZOMK_SL", LayerState::kFault, nothing);
  else if (raised.empty())
    AddRow(table, "stacking list", "ZOMK_SL", LayerState::kOff, "no entry: the sprites keep their creation order");
  else
    AddRow(table, "stacking list", "ZOMK_SL", LayerState::kOn, "raises " + raised + ", the last on top");
}

void AddExitRow(LayerTable& table) {
  // Judged by the text alone: whether the named program exists is not looked up here, which is why
  // the row says "when it exists".
  if (exit_settings.run_after_exit.empty())
    AddRow(table, "after the show", "ZOMK_EX", LayerState::kOff, "run_after_exit is empty");
  else
    AddRow(table, "after the show", "ZOMK_EX", LayerState::kOn,
           "starts " + Quoted(exit_settings.run_after_exit) + " after an orderly end, when it exists");
}

// The 1.5 s pre-roll, the show's fade from black (255 steps of 1 a frame at
// 60 frames a second, without intro_mode 1), and each timed layer that is
// on: its start, its fade-in (255 steps of 2, or 5 for the pictures), or a
// second for the sign's entrance.
double LitSeconds(const LayerTable& table) {
  constexpr double kPreRoll = 1.5, kFrame = 1.0 / 60.0;
  // 255 frames at 60 a second are 4.25 s, so the show is lit at 5.75 s at the earliest, or at 1.5
  // s with intro_mode 1.
  double lit = kPreRoll + (main_settings.intro_mode == 1 ? 0.0 : 255.0 * kFrame);
  // The names are matched with the rows' layer texts, letter for letter. A layer renamed in its
  // row but not here would silently drop out of the reckoning.
  const struct {
    int timer;
    const char* layer;
  } timed[] = {{kTimerAnim1, "animation 1"}, {kTimerAnim2, "animation 2"}, {kTimerScroller1, "scroller 1"},
               {kTimerScroller2, "scroller 2"}, {kTimerPager, "pager"},   {kTimerLogo, "logo"},
               {kTimerBorder, "border"},       {kTimerSign, "sign"},      {kTimerTrainer, "trainer menu"},
               {kTimerGfx1, "picture 1"},      {kTimerGfx1 + 1, "picture 2"}, {kTimerGfx1 + 2, "picture 3"},
               {kTimerGfx1 + 3, "picture 4"},  {kTimerGfx5, "picture 5"}};
  for (const auto& t : timed) {
    const auto row = std::find_if(table.rows.begin(), table.rows.end(), [&](const LayerRow& r) { return r.layer == t.layer; });
    // Layers that are off or at fault never appear, so they must not delay the moment.
    if (row == table.rows.end() || row->state != LayerState::kOn) continue;
    const ElementTimer& timer = element_timers[t.timer];
    // Without a delay a layer comes in with the show and adds nothing, even if it fades. The sign
    // is the exception, because its entrance takes time in any case.
    if (timer.start_delay_ms <= 0 && t.timer != kTimerSign) continue;
    double in = 0;
    // The pager's fade_in is left out of the reckoning. The other fades take 255 / step frames:
    // about 2.13 s at a step of 2, and 0.85 s at 5 for the pictures, which are told apart by timer
    // numbers from kTimerGfx1 up.
    if (t.timer == kTimerSign) in = 1.0;
    else if (timer.fade_in == 1 && t.timer != kTimerPager)
      in = 255.0 / (t.timer >= kTimerGfx1 ? kPictureFadeInStep : kFadeInStep) * kFrame;
    // The latest layer decides, not the sum. Delays count from the end of the pre-roll: a logo
    // delayed by 4000 ms that fades in is complete at 1.5 + 4 + 2.125 = 7.625 s, later than 5.75
    // s. A negative delay, possible for the sign, counts as 0.
    lit = std::max(lit, kPreRoll + std::max(0, timer.start_delay_ms) / 1000.0 + in);
  }
  return lit;
}

const char* StateName(LayerState state) {
  // These words appear in the text and in the JSON, so a change here alters both outputs.
  switch (state) {
    case LayerState::kOn: return "on";
    case LayerState::kOff: return "off";
    case LayerState::kFault: return "fault";
  }
  return "";
}

}  // namespace

// Counted afresh from the rows at each call, so it cannot drift from them.
int LayerTable::faults() const {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const LayerRow& r) { return r.state == LayerState::kFault; }));
}

LayerTable DescribeLayers(const uint8_t* block, const StartUpRun& run, const std::map<std::string, std::string>& files) {
  LayerTable table;
  AddDisplayRow(table, run);
  // The early return leaves lit_seconds at 0 and the warnings, notes and listings empty.
  if (run.ended) return table;
  // The effects are checked once, and the result serves twice: for their rows, and for the
  // warnings and listings below.
  const std::vector<EffectCheck> effects = CheckEffects(block, files);
  AddMusicRow(table);
  AddPictureRows(table, block);
  AddBobFieldRow(table);
  AddTextRows(table);
  AddBackgroundRows(table, block);
  AddObjectRow(table, block);
  AddEffectRows(table, block, effects);
  AddOverlayRow(table, block);
  AddStackingRow(table);
  AddExitRow(table);
  AddPlayerChecks(table, block);
  // Finds the layers by their rows, so the builders of all timed layers must have run by now.
  table.lit_seconds = LitSeconds(table);
  for (const EffectCheck& effect : effects) {
    table.warnings.insert(table.warnings.end(), effect.warnings.begin(), effect.warnings.end());
    if (!effect.compiles) table.listings.push_back(effect.listing);
  }
  for (const std::string& box : check_error_boxes) {
    // Each box is kept as its title, " | " and its text. The warning quotes the title and the
    // first line of the text; a text without a line break is kept whole.
    const size_t bar = box.find(" | ");
    const std::string text = box.substr(bar + 3);
    table.warnings.push_back("the player shows the box \"" + box.substr(0, bar) + "\" at start-up: " +
                             text.substr(0, text.find('\n')));
  }
  return table;
}

std::string FormatLayerTable(const LayerTable& table) {
  // 5 is the length of the headings "layer" and "slots", so the columns are never narrower than
  // their heads.
  size_t layer_width = 5, slots_width = 5;
  for (const LayerRow& row : table.rows) {
    layer_width = std::max(layer_width, row.layer.size());
    slots_width = std::max(slots_width, row.slots.size());
  }
  // Fills up to the width plus two spaces: "logo" in a column of 5 gets three. The text must not
  // be longer than width + 2, which the measuring loop above ensures for both variable columns.
  const auto pad = [](std::string text, size_t width) { return text.append(width + 2 - text.size(), ' '); };
  std::string out = pad("layer", layer_width) + pad("slots", slots_width) + pad("state", 5) + "why\n";
  for (const LayerRow& row : table.rows)
    out += pad(row.layer, layer_width) + pad(row.slots, slots_width) + pad(StateName(row.state), 5) + row.why + "\n";
  for (const std::string& warning : table.warnings) out += "warning: " + warning + "\n";
  for (const std::string& note : table.notes) out += "note: " + note + "\n";
  // Listings are added as they are, without a prefix or a line end of their own.
  for (const std::string& listing : table.listings) out += listing;
  char lit[80];
  std::snprintf(lit, sizeof lit, "the show is fully lit from %.2f s\n", table.lit_seconds);
  out += lit;
  const int faults = table.faults();
  // Fault rows alone decide the verdict; warnings and notes do not change it.
  out += faults == 0 ? "every layer that is switched on will appear\n"
                     : std::to_string(faults) + (faults == 1 ? " layer" : " layers") +
                           " switched on will not appear as given\n";
  return out;
}

std::string FormatLayerJson(const LayerTable& table) {
  // The ordered variant keeps the keys in the order they are added; the plain json type would sort
  // them.
  nlohmann::ordered_json out;
  out["passes"] = table.faults() == 0;
  out["faults"] = table.faults();
  out["lit_seconds"] = table.lit_seconds;
  out["layers"] = nlohmann::ordered_json::array();
  for (const LayerRow& row : table.rows)
    out["layers"].push_back({{"layer", row.layer}, {"slots", row.slots}, {"state", StateName(row.state)}, {"why", row.why}});
  out["warnings"] = table.warnings;
  out["notes"] = table.notes;
  out["listings"] = table.listings;
  // Titles and other texts from a block may not be valid UTF-8, on which dump would throw by
  // default. With `replace`, the bad bytes become the replacement character and the output stays
  // valid JSON.
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
