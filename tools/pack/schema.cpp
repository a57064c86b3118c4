/*
 * Describes the slots of the intro's data block as one table: where their fields lie, of what kind
 * and size they are, and what they mean, worded for an author. Small makers turn a name, an offset
 * and a text into a SlotField, the per-slot functions list those fields, and Slot() adds the tag
 * and payload room taken from LayoutOf(). BuildSchema() strings the slots together in SlotId
 * order, because SchemaOf() uses the id as an index. Schema() builds the table at its first use
 * and keeps it unchanged, so the lookups at the end hand out references and pointers into it. No
 * slot bytes are read or written here.
 */
#include "tools/pack/schema.h"

#include <array>
#include <string>

namespace {

// ---- what many fields share

const std::string kBlendSrc =
    "source blend factor, a D3DBLEND value: 1 zero, 2 one, 3 source colour, 4 inverse source colour, 5 source "
    "alpha, 6 inverse source alpha, 7 destination alpha, 8 inverse destination alpha, 9 destination colour, 10 "
    "inverse destination colour, 11 source alpha saturated, 12 both source alpha, 13 both inverse source alpha; "
    "other values keep 5 (5 with 6 blends by alpha, 5 with 2 adds)";
// The fallback differs from the source's: there it is 5, here 6, so two out-of-range values
// together give ordinary alpha blending. A source of 99 with a destination of 2 counts as 5 with 2
// and adds.
const std::string kBlendDst = "destination blend factor, a D3DBLEND value 1..13 as for the source; other values keep 6";
// The wording starts in lower case and without an article because callers put their own words in
// front, such as "the bar's " or "Font1's letters: ". The blend texts above are used in the same
// way. The sign has a text of its own, as its pass rule is a different one.
const std::string kPassSelect =
    "which draw passes draw it: 0 or less the late pass (after the pixel-shader layer, over its output), 1 both "
    "(queued twice a frame), 2 or more the early pass (before the world render: the pixel-shader layer's effect "
    "works on it)";
const std::string kAlpha = "full opacity, 0 (invisible) to 255";
const std::string kScaleX = "horizontal scale in percent, 100 = the picture's own size";
const std::string kScaleY = "vertical scale in percent, 100 = the picture's own size";
const std::string kScreenX = "screen x of the top-left corner in pixels (may be negative)";
const std::string kScreenY = "screen y of the top-left corner in pixels (may be negative)";
const std::string kFont = "0: Font1; any other value: Font2";
// A tail for texts that end in "each frame" or "a frame". A value of 3 degrees a frame thus means
// 180 degrees a second, one full wave in 2 s. Per-frame fields without this tail follow one that
// carries it.
const std::string kFrameRate = "at 60 frames per second (the player scales it by the frame rate it reaches)";
// FontFields() and the ZOMK_F4 slot cut the first four characters, "the ", to put the text after a
// colon. A new opening of another length would leave those two texts cut in the wrong place.
const std::string kPictureFile =
    "the picture file: PNG, JPEG, BMP, TGA or DDS (build stores a form the player's loader misreads as an 8-bit "
    "RGB or RGBA PNG)";
const std::string kUpperCased =
    "single-byte text, upper-cased when shown; characters from space (32) to backslash (92) have glyphs";

// A length field: `what` names the payload field it counts.
std::string Length(const std::string& what, const std::string& off) {
  // Length("picture", "no logo") reads "bytes of picture; 0 or less: no logo (build sets it to the
  // file's size)". Length fields whose size comes from a text, or whose zero means something else,
  // spell their meaning out instead.
  return "bytes of " + what + "; 0 or less: " + off + " (build sets it to the file's size)";
}

// ---- field makers

SlotField Int(const char* name, uint32_t offset, std::string meaning, int count = 1) {
  // A count above 1 makes one field of that many consecutive 32-bit words under a single name, so
  // the next field starts at offset + 4 * count. The members not named here keep the defaults of
  // SlotField. Designated initialisers must stay in the order in which SlotField declares its
  // members, or this doesn't compile.
  return SlotField{
      .name = name, .offset = offset, .kind = FieldKind::kInt, .count = count, .meaning = std::move(meaning)};
}

// As wide as an int, so a wrong choice between the two makers shifts no offset but changes how the
// same four bytes are read: 1.0 as a float holds the bits 0x3F800000, which as an int is
// 1065353216.
SlotField Float(const char* name, uint32_t offset, std::string meaning) {
  return SlotField{.name = name, .offset = offset, .kind = FieldKind::kFloat, .meaning = std::move(meaning)};
}

// The room is the full extent in bytes, the terminating NUL included when one is needed: text1 at
// 8 with room 1024 runs right up to text2 at 1032. Only the raster effect's source passes false
// for needs_nul.
SlotField Text(const char* name, uint32_t offset, uint32_t room, std::string meaning, bool needs_nul = true) {
  return SlotField{.name = name,
                   .offset = offset,
                   .kind = FieldKind::kText,
                   .room = room,
                   .needs_nul = needs_nul,
                   .meaning = std::move(meaning)};
}

// A payload runs from its offset to the end of the slot; its room is the
// slot's payload room and is filled in by Slot().
SlotField Payload(const char* name, uint32_t offset, const char* length_field, std::string meaning) {
  // The length field is named, not pointed to, and PayloadCountedBy() matches the name at run
  // time. A misspelt name compiles and then finds no payload. The name is needed because the
  // length has no fixed place: module_length is at 12, trainer_text_length at 88 and
  // pager_text_length at 188.
  return SlotField{.name = name,
                   .offset = offset,
                   .kind = FieldKind::kPayload,
                   .length_field = length_field,
                   .meaning = std::move(meaning)};
}

// Most pictures take the shared file text; a caller passes its own meaning where the picture has
// an extra rule, such as black being transparent in the fonts.
SlotField PicturePayload(const char* name, uint32_t offset, const char* length_field,
                         const std::string& meaning = kPictureFile) {
  SlotField field = Payload(name, offset, length_field, meaning);
  // The kind stays kPayload, so the room and the length lookup work as for other payloads. The
  // mark only tells pictures apart from payloads of other sorts, such as the module and the model.
  field.picture = true;
  return field;
}

// A text whose end is given by its length field, not by a NUL in a fixed room as with Text(). It
// stays of kind kPayload and therefore gets its room from Slot() too. ZOMK_3T's data uses it
// although, with kind 0, the bytes are a picture.
SlotField CountedText(const char* name, uint32_t offset, const char* length_field, std::string meaning) {
  SlotField field = Payload(name, offset, length_field, std::move(meaning));
  field.textual = true;
  return field;
}

// The fields come by value so that they can be completed here and then moved into the result.
SlotSchema Slot(SlotId id, std::string about, std::vector<SlotField> fields) {
  const SlotLayout& layout = LayoutOf(id);
  // Each payload gets the slot's whole payload room, so a slot can describe at most one; two would
  // both claim the same bytes up to the slot's end. A slot without a payload, such as the bob
  // field, passes through unchanged.
  for (SlotField& field : fields) {
    if (field.kind == FieldKind::kPayload) field.room = layout.payload_room;
  }
  return SlotSchema{id, layout.tag, std::move(fields), std::move(about)};
}

// For slots that hold nothing but a length and a picture. The word passed in only completes "no
// ...": "effect texture 2" gives "0 or less: no effect texture 2". The length is fixed at 8, so
// the callers' 12 puts the picture directly behind it.
std::vector<SlotField> Picture(uint32_t offset, const std::string& what) {
  return {Int("picture_length", 8, Length("picture", "no " + what)), PicturePayload("picture", offset, "picture_length")};
}

// ---- the slots

std::vector<SlotField> MainSettingsFields() {
  // Offsets count from the slot's start, and the first field of every slot in this table is at 8.
  // Here eight ints fill 8 to 39 and the title takes bytes 40 to 59. Words that have no effect are
  // listed as well, so that the description leaves no gap between the fields.
  return {Int("display_mode", 8,
              "0: ask the viewer \"Fullscreen?\" with a Yes/No box; 1: a borderless window; 2: full screen (the "
              "display must offer that size)"),
          Int("screen_width", 12, "width of the screen or window in pixels; with screen_height 0 too the player ends at once"),
          Int("screen_height", 16, "height of the screen or window in pixels"),
          Int("version_x100", 20, "a version number times 100, shown with two decimals by the diagnostics (Ctrl+F12)"),
          Int("intro_mode", 24,
              "0: the show fades in from black, and ESC fades it out to black before the end; 1: no fade-in, and "
              "ESC ends at once"),
          Int("reserved", 28, "read, no effect"),
          Int("on_top", 32, "1: the window stays above all other windows"),
          Int("drag_window", 36, "1: in a window, pressing the left mouse button anywhere drags the window"),
          Text("title", 40, 20, "the window's title and the caption of the \"Fullscreen?\" box")};
}

// The names of the timed elements, by their index in start_delay_ms.
const char* const kTimedElements[16] = {
    "animation 1",       "animation 2 and the bobs", "scroller 1",  "scroller 2", "the pager (which never fades in)",
    "the logo",          "the border",               "the sign (which enters by its own in_mode)",
    "the trainer menu and bar", "nothing",           "picture 1",   "picture 2",  "picture 3",
    "picture 4",         "picture 5",                "nothing"};

// The slot holds 16 delays at 8 to 71 and then 13 fade flags at 72 to 123. The flags skip three
// elements, so a flag's position is not its element's number, and the names made below carry the
// element's number instead.
std::vector<SlotField> StartTimesFields() {
  std::string delays = "start delay in milliseconds from the end of the 1.5 s pre-roll, per timed element: ";
  // Adds "0 animation 1; 1 animation 2 and the bobs; ..." to the text. The separator is left out
  // before the first entry only.
  for (int i = 0; i < 16; ++i) delays += (i ? "; " : "") + std::to_string(i) + " " + kTimedElements[i];
  // The delays are a single field of 16 words. Elements 9 and 15 have a word as well, though
  // nothing is timed by it, since dropping one would move the delays behind it.
  std::vector<SlotField> fields = {Int("start_delay_ms", 8, delays, 16)};
  // One flag per timed element; elements 7, 9 and 15 have none, and the
  // flags follow one another without gaps.
  static const std::array<std::string, 13> names = [] {
    // The names are made at run time but handed to Int() as plain character pointers. Keeping the
    // array static makes those pointers valid for the rest of the program; with a local array they
    // would dangle as soon as this function returned.
    std::array<std::string, 13> out;
    const int elements[13] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14};
    for (int i = 0; i < 13; ++i) out[i] = "fade_in_" + std::to_string(elements[i]);
    return out;
  }();
  // The same list as in the lambda above, and the two must stay equal: the lambda's gives a flag
  // its name, this one its meaning. If they differed, a field called fade_in_8 could describe
  // another element.
  const int elements[13] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14};
  for (int i = 0; i < 13; ++i) {
    const int e = elements[i];
    std::string meaning = std::string("1: ") + kTimedElements[e] + " fades in when it starts (only with a start delay above 0)";
    // The pager's flag has a word of its own although it does nothing. It is kept in the list so
    // that the flags of elements 5 and up stay at their offsets.
    if (e == 4) meaning = "read, no effect: the pager does not fade in";
    // The offset follows the flag's position and not the element: i = 7 is element 8, the trainer
    // menu, so fade_in_8 lies at 72 + 28 = 100. The last one, fade_in_14, is i = 12 and lies at
    // 120.
    fields.push_back(Int(names[i].c_str(), 72 + 4 * i, meaning));
  }
  return fields;
}

// Both scrollers have the same layout, and the number only decides which text the "enabled" field
// points the author to. The text itself is in the ZOMK_TX slot, so a scroller is set up in two
// slots.
std::vector<SlotField> ScrollerFields(int number) {
  const std::string text = number == 1 ? "ZOMK_TX.text1" : "ZOMK_TX.text2";
  return {Int("y", 8, "base line: screen y of the letters' top edge, pixels"),
          Int("scale_x_percent", 12, "horizontal letter scale in percent, 100 = the font's size"),
          Int("scale_y_percent", 16, "vertical letter scale in percent; in mode 1 the height of the flip"),
          Int("mode", 20,
              "how the line moves: 0 straight; 1 the letters flip (upside down and back) with the wave; 2 the whole "
              "line rides one sine of wave_amplitude; 3 a wave runs along the line (the wave tables); 4 as 3, each "
              "letter also turned by the cosine table / rotation_divisor; 5 the whole line turns; 6 as 2, bobbing "
              "above the base line only; 7 as 2, below it only"),
          Int("letter_spacing", 24,
              "pixels between letters; with font 0 or 1 the player replaces it by the glyph width times "
              "scale_x_percent, so it counts only with another font value (which also means Font2)"),
          Int("font", 28, kFont),
          Int("enabled", 32, "1: the scroller runs (its text is " + text + "); any other value: off"),
          Float("wave_speed", 36, "degrees the wave's phase moves each frame " + kFrameRate),
          Int("wave_amplitude", 40, "height in pixels of the line's sine in modes 2, 6 and 7"),
          Int("rotation_divisor", 44, "mode 4: the cosine table value is divided by this to give each letter's angle in degrees"),
          Int("table_step", 48, "modes 3 and 4: wave-table entries from one letter to the next"),
          Int("table_angle_step", 52, "degrees between neighbouring entries of the wave tables"),
          Int("table_amplitude", 56, "height of the wave tables in pixels (modes 3 and 4)")};
}

// Ten ints from 8 to 47 and then the picture at 48. Similar picture slots order their fields
// differently, so an offset from here must not be carried over to another slot by the field's
// name.
std::vector<SlotField> LogoFields() {
  return {Int("picture_length", 8, Length("picture", "no logo")),
          Int("x", 12, kScreenX),
          Int("y", 16, kScreenY),
          Int("reserved", 20, "read, no effect"),
          Int("scale_x_percent", 24, kScaleX),
          Int("scale_y_percent", 28, kScaleY),
          Int("blend_src", 32, kBlendSrc),
          Int("blend_dst", 36, kBlendDst),
          Int("pass_select", 40, kPassSelect),
          Int("alpha", 44, kAlpha),
          PicturePayload("picture", 48, "picture_length")};
}

// The place given is where the sign rests; in_mode and out_mode bring it there and away.
// pass_select does not use the shared text because an early pass doesn't exist for the sign: 2 or
// more hides it, where other sprites would be drawn early. The alpha word is described as ignored
// so that nobody tries to dim the sign with it.
std::vector<SlotField> SignFields() {
  return {Int("picture_length", 8, Length("picture", "no sign")),
          Int("x", 12, "resting screen x of the top-left corner, pixels"),
          Int("y", 16, "resting screen y of the top-left corner, pixels"),
          Int("in_mode", 20,
              "how it enters at its start time: 0 it is there, 1 fades in, 2 slides down from above the screen, 3 "
              "slides right from beyond the left edge, 4 slides up from below, 5 slides left from beyond the right edge"),
          Int("out_mode", 24,
              "how it leaves when the show ends (the exit waits for it): 0 stays, 1 fades out, 2 slides up out of the "
              "screen, 3 slides left out, 4 slides down out, 5 slides right out; above 5 as 0"),
          Int("blend_src", 28, kBlendSrc),
          Int("blend_dst", 32, kBlendDst),
          Int("pass_select", 36, "below 2: drawn, in the late pass only; 2 or more: never drawn"),
          Int("alpha", 40, "read, no effect (the sign's opacity is its movement's)"),
          PicturePayload("picture", 44, "picture_length")};
}

// Offsets 8 to 64, shared by both animation slots.
std::vector<SlotField> AnimationFields(const std::string& which) {
  // Only the text for an absent picture depends on the caller. The frames are counted from the
  // cell size: a 640 x 128 picture with 64 x 64 frames has 10 x 2 = 20 of them, and frame 10 is
  // the first of the second row. With a frame_delay_ms of 50 a loop of all 20 lasts one second.
  return {Int("picture_length", 8, Length("picture", "no " + which)),
          Int("x", 12, kScreenX),
          Int("y", 16, kScreenY),
          Int("scale_x_percent", 20, kScaleX),
          Int("scale_y_percent", 24, kScaleY),
          Int("frame_width", 28,
              "width of one frame in pixels; frames are cells of the picture, row by row from the top left, so the "
              "picture holds (its width / frame_width) x (its height / frame_height) frames"),
          Int("frame_height", 32, "height of one frame in pixels"),
          Int("frame_count", 36, "number of frames played"),
          Int("frame_delay_ms", 40, "how long each frame is shown, milliseconds"),
          Int("rotation_deg", 44, "rotation in whole degrees about the frame's centre"),
          Int("blend_src", 48, kBlendSrc),
          Int("blend_dst", 52, kBlendDst),
          Int("pass_select", 56, kPassSelect),
          Int("alpha", 60, kAlpha),
          Int("direction", 64, "1: the frames play forwards; -1: backwards; other values: forwards")};
}

std::vector<SlotField> Animation1Fields() {
  // The shared part ends at byte 67, so what is added here starts at 68. Three ints of the opening
  // and the exit follow, and the picture starts at 80.
  std::vector<SlotField> fields = AnimationFields("animation 1");
  fields.push_back(Int("opening", 68,
                       "1: the opening animation: played once from the show's start, whatever its start delay, then "
                       "held on its last frame, and the pager starts when it has played; 0: an ordinary animation "
                       "that loops"));
  fields.push_back(Int("reverse_on_exit", 72, "1: when the show ends the animation plays backwards before the end"));
  fields.push_back(Int("fade_layers_on_exit", 76, "1: when the show ends the layers fade out with the screen"));
  fields.push_back(PicturePayload("picture", 80, "picture_length"));
  return fields;
}

std::vector<SlotField> Animation2Fields() {
  std::vector<SlotField> fields = AnimationFields("animation 2 (and no bobs)");
  // One field of two words, bytes 68 to 75. The picture of this slot therefore starts at 76, four
  // bytes earlier than that of animation 1, which is why the payload is not part of the shared
  // list.
  fields.push_back(Int("reserved", 68, "read, no effect", 2));
  fields.push_back(PicturePayload("picture", 76, "picture_length",
                                  kPictureFile + "; the bob field's bobs show it too (place animation 2 off the screen "
                                                 "to show only the bobs)"));
  return fields;
}

// This slot has no picture of its own. The bobs borrow the picture, scale, start delay and fade-in
// of animation 2, so a change there changes them too. Speeds and wobble speeds are floats, while
// distances and the area are whole pixels.
std::vector<SlotField> BobFieldFields() {
  return {Int("picture_off", 8, "0: the bobs show animation 2's picture; any other value: they show nothing"),
          Int("reserved_1", 12, "read, no effect"),
          Int("motion", 16,
              "1: the bobs wobble sideways; 2: sideways and up and down; 3: no wobble, every bob at animation 2's "
              "own scale; 0 or other values: no wobble, bobs scaled by depth (20 to 100 % of animation 2's scale)"),
          Int("frame_mode", 20, "1: each bob starts at a random frame of animation 2; other values: all at frame 0"),
          Int("bob_count", 24, "number of bobs, at most 100000 (in six speed groups)"),
          Int("area_left", 28, "left edge of the area the bobs fly over, pixels (they start up to 32 pixels left of it)"),
          Int("area_top", 32, "top edge of the area (they start up to 32 pixels above it)"),
          Int("area_right", 36, "right edge of the area"),
          Int("area_bottom", 40, "bottom edge of the area"),
          Float("speed_x", 44, "horizontal speed of the fastest group in pixels per frame " + kFrameRate +
                                   "; the other groups are slower"),
          Float("speed_y", 48, "vertical speed of the fastest group, likewise"),
          Int("wobble_x", 52, "width of the sideways wobble in pixels (motion 1 and 2)"),
          Int("wobble_y", 56, "height of the up and down wobble in pixels (motion 2)"),
          Float("wobble_speed_x", 60, "degrees the sideways wobble's phase moves each frame " + kFrameRate),
          Float("wobble_speed_y", 64, "degrees the up and down wobble's phase moves each frame"),
          Int("reserved_2", 68, "read, no effect"),
          Int("enabled", 72, "1: the bob field runs (with animation 2's start delay and fade-in)")};
}

// The five picture slots share this layout and differ only in the number in the text. Here
// pass_select comes before the two blend factors, unlike in the logo and animation slots. The turn
// adds up frame by frame: 0.5 degrees a frame is 30 degrees a second, one full turn in 12 s.
std::vector<SlotField> PictureSpriteFields(int number) {
  return {Int("picture_length", 8, Length("picture", "no picture " + std::to_string(number))),
          Int("x", 12, kScreenX),
          Int("y", 16, kScreenY),
          Int("scale_x_percent", 20, kScaleX),
          Int("scale_y_percent", 24, kScaleY),
          Int("pass_select", 28, kPassSelect),
          Int("blend_src", 32, kBlendSrc),
          Int("blend_dst", 36, kBlendDst),
          Int("alpha", 40, kAlpha),
          Float("rotation_deg", 44, "rotation at the start in degrees, about the picture's centre"),
          Float("turn_deg_per_frame", 48, "degrees added to the rotation each frame " + kFrameRate),
          PicturePayload("picture", 52, "picture_length")};
}

// A cell is found from the character code alone: "A" is 65, so k = 33, and with 10 columns it is
// in row 3, column 3, both counted from 0. Codes 32 to 92 make the 61 glyphs. Lower-case letters
// need no cells because the texts are upper-cased when shown.
std::vector<SlotField> FontFields() {
  const std::string grid = " (the picture is a grid of cells, row by row from the top left: cell k holds the glyph of "
                           "character 32 + k, space to backslash, 61 at most)";
  // The cells and the blending of both fonts are kept in this slot, but only Font1's picture;
  // Font2's is the payload of ZOMK_F4. Replacing the Font2 picture by one with another grid
  // therefore means changing the font2 fields here as well.
  return {Int("font1_picture_length", 8, Length("font1_picture", "no Font1")),
          Int("font1_blend_src", 12, "Font1's letters: " + kBlendSrc),
          Int("font1_blend_dst", 16, "Font1's letters: " + kBlendDst),
          Int("font1_pass_select", 20, "Font1's letters: " + kPassSelect),
          Int("font2_blend_src", 24, "Font2's letters: " + kBlendSrc),
          Int("font2_blend_dst", 28, "Font2's letters: " + kBlendDst),
          Int("font2_pass_select", 32, "Font2's letters: " + kPassSelect),
          Int("font1_glyph_width", 36, "width of one cell of the Font1 picture in pixels" + grid),
          Int("font1_glyph_height", 40, "height of one cell of the Font1 picture in pixels"),
          Int("font1_columns", 44, "cells per row of the Font1 picture"),
          Int("font1_rows", 48, "rows of cells of the Font1 picture"),
          Int("font2_glyph_width", 52, "width of one cell of the Font2 picture (ZOMK_F4) in pixels"),
          Int("font2_glyph_height", 56, "height of one cell of the Font2 picture in pixels"),
          Int("font2_columns", 60, "cells per row of the Font2 picture"),
          Int("font2_rows", 64, "rows of cells of the Font2 picture"),
          PicturePayload("font1_picture", 68, "font1_picture_length",
                         "the Font1 picture: " + kPictureFile.substr(4) + "; opaque black is transparent")};
}

// The model is a plain payload, neither a picture nor text, because its formats may be binary. Its
// length may be 0 with a built-in shape, which makes "enabled" and not the length the switch for
// the object. The start rotation counts for a model only, while the turn per frame is described
// without that limit.
std::vector<SlotField> ObjectFields() {
  return {Int("model_length", 8, Length("model", "no model (a primitive needs none)")),
          Int("shadows", 12, "1: the object casts a shadow-mapped shadow; 0: none"),
          Int("primitive", 16,
              "0: the model of this slot; a built-in shape: 1 cube, 2 sphere, 3 cylinder, 4 torus, 5 teapot, 6 pyramid"),
          Int("enabled", 20, "0: no 3D object (and no object texture); any other value: the object is shown"),
          Float("size_x", 24, "extent of the object along x after scaling, in scene units; 0 or less: its own size"),
          Float("size_y", 28, "extent along y"),
          Float("size_z", 32, "extent along z"),
          Float("pos_x", 36, "position of the object's centre: x (the camera stands at the origin looking along +z)"),
          Float("pos_y", 40, "position: y (up)"),
          Float("pos_z", 44, "position: z (away from the camera; 10 stands in front of it)"),
          Float("turn_x", 48, "degrees added to the rotation about x (pitch) each frame " + kFrameRate),
          Float("turn_y", 52, "degrees added to the rotation about y (yaw) each frame"),
          Float("turn_z", 56, "degrees added to the rotation about z (roll) each frame"),
          Float("rot_x", 60, "rotation at the start about x in degrees (a model of this slot only)"),
          Float("rot_y", 64, "rotation at the start about y in degrees (a model of this slot only)"),
          Float("rot_z", 68, "rotation at the start about z in degrees (a model of this slot only)"),
          Float("light_x", 72, "position of the scene's light: x"),
          Float("light_y", 76, "position of the light: y"),
          Float("light_z", 80, "position of the light: z"),
          Float("fog_start", 84, "distance from the camera at which the linear fog begins"),
          Float("fog_end", 88, "distance at which the fog is complete (the object vanishes into the clear colour)"),
          Payload("model", 92, "model_length",
                  "the model file: 3DS, X (text, binary or compressed) or B3D; the player keeps its last object and "
                  "looks for the texture it names in its folder")};
}

// The scale and the scroll speed are whole numbers in fine units: a scroll_speed of 5 is half a
// pixel a frame, 30 pixels a second at 60 frames. tile_step is the distance from one tile to the
// next along an edge, so a value of 0 would not advance, hence the limit in its text.
std::vector<SlotField> BorderFields() {
  return {Int("picture_length", 8, Length("picture", "no border")),
          Int("scale_x_percent", 12, "tile scale in percent along the top and bottom edges, across the left and right ones"),
          Int("scale_y_percent", 16, "the other tile scale in percent"),
          Int("tile_step", 20, "pixels between neighbouring tiles along an edge; must be above 0"),
          Int("thickness", 24, "distance in pixels of the bottom row from the bottom edge and of the right column from the right edge"),
          Int("blend_src", 28, kBlendSrc),
          Int("blend_dst", 32, kBlendDst),
          Int("scroll_speed", 36, "the tile picture scrolls by this many tenths of a pixel each frame " + kFrameRate),
          Int("pass_select", 40, kPassSelect),
          Int("edge_top", 44, "1: tiles along the top edge"),
          Int("edge_bottom", 48, "1: tiles along the bottom edge"),
          Int("edge_right", 52, "1: tiles along the right edge (turned 90 degrees)"),
          Int("edge_left", 56, "1: tiles along the left edge (turned 270 degrees)"),
          PicturePayload("picture", 60, "picture_length")};
}

// One function for both directions, so that the modes 0 to 3 can be compared side by side. Mode 3
// works by a difference: with text_x 100 and start_x -540 the page starts 640 pixels to the left
// of its place, and its letters keep their distances. Mode 2 hands out the screen edges by line
// when coming in but by groups of 15 letters when leaving.
std::string PlacementMeaning(bool in) {
  return in ? "where letters start: 0 at (start_x, start_y); 1 at their place on the page (they only fade, scale and "
              "turn in); 2 from a screen edge, the page's lines in turn from the left, top, right and bottom; 3 from a "
              "copy of the page moved by (start_x - text_x, start_y - text_y), so the page slides in"
            : "where letters go: 0 to (out_x, out_y); 1 they stay where they are (and fade, scale and spin); 2 to the "
              "screen edges, 15 letters each: left, top, right, bottom; 3 to a copy of the page moved by "
              "(out_x - text_x, out_y - text_y), so the page slides out";
}

// The direction picks the field names that are put into the text, so each of the two timing fields
// refers to the delays of its own direction. Mode 3 counts lines with the letter delay, and only
// mode 4 uses the line delay. With 40 letters on a page and a delay of 50 ms, mode 1 spreads the
// starts over 40 x 50 = 2000 ms.
std::string TimingMeaning(bool in) {
  const std::string delay = in ? "in_letter_delay_ms" : "out_letter_delay_ms";
  const std::string line = in ? "in_line_delay_ms" : "out_line_delay_ms";
  // The chain starts with a std::string because two character pointers can't be joined by a plus
  // sign.
  return std::string("when each letter starts ") + (in ? "coming in" : "leaving") + ": 0 one after another, " + delay +
         " apart, in reading order" + (in ? "" : " (the first after a whole page of delays)") + "; 1 at random moments "
         "within the page's letters times " + delay + "; 2 one after another in reverse order; 3 a line at a time, "
         "each line " + delay + " after the one before; 4 a line at a time from the bottom line up, " + line + " apart";
}

std::vector<SlotField> PagerFields() {
  // Lines are dealt out in whole pages: with 8 lines a page a text of 20 lines gives two pages,
  // and its last 4 lines don't show, so an author pads the text with empty lines. Speeds are steps
  // a frame: an in_transparency_speed of 5 takes a letter from alpha 0 to 255 in 51 frames, 0.85 s
  // at 60 frames.
  return {Int("lines_per_page", 8, "lines on a page; the text's lines are cut into pages, and lines that fill no "
                                   "whole page never show"),
          Int("line_length", 12, "characters kept per line; longer lines are cut"),
          Int("reserved", 16, "read, no effect", 2),
          Int("hold_ms", 24, "how long a complete page stays before it leaves by itself, milliseconds"),
          Int("text_x", 28, "screen x of each line's first letter on the page, pixels"),
          Int("text_y", 32, "screen y of the page's first line, pixels"),
          Int("scale_x_percent", 36, "horizontal letter scale on the page, percent"),
          Int("scale_y_percent", 40, "vertical letter scale on the page, percent"),
          Int("letter_spacing", 44, "pixels from one letter of a line to the next"),
          Int("line_spacing", 48, "pixels from one line to the next"),
          Int("line_gap", 52, "pixels added to line_spacing between lines"),
          Int("enabled", 56, "1: the pager runs (from its start delay); 0: never"),
          Int("in_position_speed", 60, "coming in: pixels a frame toward the place on the page " + kFrameRate),
          Int("in_scale_speed", 64, "coming in: percent a frame toward the page's scale"),
          Int("in_rotation_speed", 68, "coming in: degrees a frame toward upright (letters below 180 turn back, from 180 on forward)"),
          Int("in_transparency_speed", 72, "coming in: alpha a frame toward 255"),
          Int("in_letter_delay_ms", 76, "coming in: the delay unit between letters (see in_timing), milliseconds"),
          Int("in_line_delay_ms", 80, "coming in: the delay between lines, milliseconds"),
          Int("out_position_speed", 84, "leaving: pixels a frame toward the out place"),
          Int("out_scale_speed", 88, "leaving: percent a frame toward the out scale"),
          Int("out_rotation_speed", 92, "leaving: the rotation speed kept while leaving (the letters spin by out_spin)"),
          Int("out_transparency_speed", 96, "leaving: alpha a frame toward out_alpha"),
          Int("out_letter_delay_ms", 100, "leaving: the delay unit between letters (see out_timing), milliseconds"),
          Int("out_line_delay_ms", 104, "leaving: the delay between lines, milliseconds"),
          Int("start_x", 108, "coming in: the letters' start x (see in_placement)"),
          Int("start_y", 112, "coming in: the letters' start y"),
          Int("start_alpha", 116, "coming in: the letters' start alpha, 0..255"),
          Int("start_scale_x_percent", 120, "coming in: the letters' start horizontal scale, percent"),
          Int("start_scale_y_percent", 124, "coming in: the letters' start vertical scale, percent"),
          Int("start_angle", 128, "coming in: the letters' start angle in degrees (its absolute value, below 361); -1: a random angle per letter"),
          Int("in_timing", 132, TimingMeaning(true)),
          Int("in_placement", 136, PlacementMeaning(true)),
          Int("out_x", 140, "leaving: the letters' target x (see out_placement)"),
          Int("out_y", 144, "leaving: the letters' target y"),
          Int("out_alpha", 148, "leaving: the letters' target alpha; a letter is gone once its alpha is 1 or less"),
          Int("out_scale_x_percent", 152, "leaving: the letters' target horizontal scale, percent (gone at 0)"),
          Int("out_scale_y_percent", 156, "leaving: the letters' target vertical scale, percent (gone at 0)"),
          Int("out_spin", 160, "leaving: degrees added to each letter's angle twice a frame"),
          Int("out_timing", 164, TimingMeaning(false)),
          Int("out_placement", 168, PlacementMeaning(false)),
          Int("font", 172, kFont),
          Int("page_gap_ms", 176, "milliseconds from the last letter leaving to the next page starting"),
          Int("out_trigger", 180,
              "what else sends a page away before hold_ms: 0 nothing; 1 the left mouse button; 2 the right mouse "
              "button; 3 the space key"),
          Int("skip_out", 184, "not 0: a page the viewer sends away vanishes at once instead of flying out"),
          Int("pager_text_length", 188, "bytes of pager_text (build sets it to the text's size)"),
          CountedText("pager_text", 192, "pager_text_length",
                      "the pages' text, lines ended by CR LF (build stores other line ends as CR LF); " + kUpperCased)};
}

std::vector<SlotField> TrainerFields() {
  return {Int("entry_count", 8, "number of menu entries"),
          Int("entry_length", 12, "characters kept per entry text; longer texts are cut"),
          Int("menu_x", 16, "screen x of every entry's first letter, pixels"),
          Int("menu_y", 20, "screen y of the first entry, pixels"),
          Int("scale_x_percent", 24, "horizontal letter scale, percent"),
          Int("scale_y_percent", 28, "vertical letter scale, percent; also the bar's vertical scale"),
          Int("letter_spacing", 32, "pixels from one letter of an entry to the next"),
          Int("line_spacing", 36, "pixels from one entry to the next; also the height of an entry's mouse area"),
          Int("line_gap", 40, "pixels added to line_spacing between entries"),
          Int("enabled", 44, "not 0: the menu runs (from its start delay)"),
          Int("font", 48, kFont),
          Int("input_mode", 52,
              "how the viewer chooses: 0 cursor keys and Enter; 1 the mouse (click an entry); 2 function keys F1 to "
              "F12, one an entry"),
          Int("exit_on_last", 56, "1: choosing the last entry ends the show"),
          Int("bar_blend_src", 60, "the bar's " + kBlendSrc),
          Int("bar_blend_dst", 64, "the bar's " + kBlendDst),
          Int("reserved_1", 68, "read, no effect"),
          Int("bar_scale_x_percent", 72, "horizontal scale of the bar (ZOMK_TB), percent"),
          Int("bar_pass_select", 76, "the bar's " + kPassSelect),
          Int("reserved_2", 80, "read, no effect"),
          Int("bar_x", 84, "screen x of the bar; it stands at the chosen entry's height"),
          Int("trainer_text_length", 88, "bytes of trainer_text (build sets it to the text's size)"),
          CountedText("trainer_text", 92, "trainer_text_length",
                      "the entries' texts ended by CR LF: first every entry's text when off, then every entry's text "
                      "when on (build stores other line ends as CR LF); " + kUpperCased)};
}

// Three raster records of seven words; each field carries its raster's number.
std::vector<SlotField> RasterFields() {
  // Static for the same reason as the fade names: the fields are given pointers into these
  // strings. The numbers at the end keep names unique within the slot, which FindField() relies on
  // as it stops at its first match. Index 7 * n + k gives names[16] = "enabled_3", from n = 2 and
  // k = 2.
  static const std::array<std::string, 21> names = [] {
    const char* record[7] = {"fx", "reserved", "enabled", "value", "key_r", "key_g", "key_b"};
    std::array<std::string, 21> out;
    for (int n = 0; n < 3; ++n)
      for (int k = 0; k < 7; ++k) out[7 * n + k] = std::string(record[k]) + "_" + std::to_string(n + 1);
    return out;
  }();
  std::vector<SlotField> fields;
  for (int n = 0; n < 3; ++n) {
    // A record is seven words, 28 bytes, so the three start at 8, 36 and 64. The last field,
    // key_b_3, lies at 64 + 24 = 88. The order of the pushes below has to follow the order of the
    // names above, since both are tied together by position alone.
    const uint32_t base = 8 + 28 * n;
    const std::string* f = &names[7 * n];
    // Gives the tag of the slot that holds this raster's picture, ZOMK_R1 to ZOMK_R3, since the
    // settings here contain no picture themselves.
    const std::string picture = "ZOMK_R" + std::to_string(n + 1);
    fields.push_back(Float(f[0].c_str(), base,
                           "how raster " + std::to_string(n + 1) + "'s picture (" + picture +
                               ", stretched over the screen) moves: 0 still; 1 up and down by value screen heights; 2 "
                               "scrolls up, a screen height every value seconds; 3 scrolls down likewise"));
    fields.push_back(Int(f[1].c_str(), base + 4, "read, no effect"));
    // The switch and the effect number are floats like the rest of the record, so "on" is 1.0. The
    // integer 1 stored in these bytes would read as a tiny fraction and leave the raster off.
    fields.push_back(Float(f[2].c_str(), base + 8,
                           "1.0: raster " + std::to_string(n + 1) + " recolours every pixel of its key colour with its "
                           "picture; any other value: off"));
    fields.push_back(Float(f[3].c_str(), base + 12, "the motion's amplitude (fx 1) or period in seconds (fx 2 and 3)"));
    // Screen colours come in steps of 1/255, and the key has to hit one exactly. 128/255, about
    // 0.50196, can match a pixel; 0.5 lies between 127/255 and 128/255 and matches none.
    fields.push_back(Float(f[4].c_str(), base + 16,
                           "red of the key colour, 0.0..1.0; it must be a multiple of 1/255 to match any pixel"));
    fields.push_back(Float(f[5].c_str(), base + 20, "green of the key colour, likewise"));
    fields.push_back(Float(f[6].c_str(), base + 24, "blue of the key colour, likewise"));
  }
  return fields;
}

// The list raises elements from first to last, so the entries 1 and 7 put the sign over the logo,
// and 7 and 1 the logo over the sign. The element numbers are a numbering of their own and not the
// indices of the start delays.
std::string StackingMeaning() {
  return "elements raised to the top of the draw order, the last one on top: 1 the logo, 2 Font1's letters, 3 "
         "Font2's letters, 4 the border, 5 animation 1, 6 animation 2, 7 the sign, 8 the trainer bar, 9 to 13 "
         "pictures 1 to 5; 0 or other values: an empty entry. Sprites not listed keep their creation order under them";
}

const std::string kShaderLayerSource =
    "the effect's HLSL source (an effect file: techniques, passes, parameters); its technique \"PostProcess\" runs "
    "over the finished frame (texture0) each frame";
const std::string kObjectEffectSource =
    "the effect's HLSL source; its technique \"Technique0\" draws the 3D object";

// The slots must be added in the order of their SlotId values, without gaps or repeats, because
// SchemaOf() takes the id as the position. A slot added in the wrong place would shift the
// following ones, and lookups by id would return another slot's fields. Runs of like slots are
// made by loops, which is why the list comes in several pieces.
std::vector<SlotSchema> BuildSchema() {
  using S = SlotId;
  std::vector<SlotSchema> schema = {
      Slot(S::ZOMK_ST, "the display: window or full screen, its size and title", MainSettingsFields()),
      Slot(S::ZO_STTM, "when each timed element starts, and whether it fades in", StartTimesFields()),
      Slot(S::ZOMK_S1, "scroller 1: ZOMK_TX.text1 running across the screen", ScrollerFields(1)),
      Slot(S::ZOMK_S2, "scroller 2: ZOMK_TX.text2 running across the screen", ScrollerFields(2)),
      Slot(S::ZOMK_L0, "the logo", LogoFields()),
      Slot(S::ZO_SIGN, "the sign: a small picture that enters at its start time and leaves when the show ends", SignFields()),
      Slot(S::ZOMK_AN, "animation 1: a picture cut into frames, played in place; it may be the opening animation",
           Animation1Fields()),
      Slot(S::ZOANIM2, "animation 2, whose picture the bob field's bobs show too", Animation2Fields()),
      Slot(S::ZO_ANMP, "the bob field: many copies of animation 2's picture flying over an area", BobFieldFields()),
  };
  // The five picture ids must follow one another in SlotId: the third picture is ZOMK_G1 + 3 - 1.
  // The loops for the effect textures and the raster pictures rest on the same rule.
  for (int n = 1; n <= 5; ++n)
    schema.push_back(Slot(static_cast<SlotId>(static_cast<int>(S::ZOMK_G1) + n - 1),
                          "picture " + std::to_string(n) + ": a picture that may turn", PictureSpriteFields(n)));
  // Built apart and appended after the five pictures. The tables too small for a function of their
  // own are written out in place. In ZOMK_TX the four texts lie end to end at 8, 1032, 2056 and
  // 3080, and the two unused ones are listed to keep the layout complete.
  const std::vector<SlotSchema> rest = {
      Slot(S::ZOMK_OV, "the overlay window: a picture with alpha in a window of its own over the main window's corner",
           {Int("overlay_length", 8, Length("overlay_picture", "no overlay")),
            Int("overlay_enabled", 12, "1: the overlay is shown (in a window only, not on a full screen)"),
            Int("overlay_x", 16, "x of the overlay's top-left corner from the main window's top-left corner, pixels (may be negative)"),
            Int("overlay_y", 20, "y of the overlay's top-left corner from the main window's, pixels"),
            PicturePayload("overlay_picture", 24, "overlay_length",
                           "the picture with its alpha (a PNG as a rule; decoded by GDI+, pixels of alpha 0 let the "
                           "desktop through)")}),
      Slot(S::ZOMK_MU, "the music",
           {Int("reserved", 8, "read, no effect"), Int("module_length", 12, Length("module", "no music")),
            Payload("module", 16, "module_length",
                    "a tracker module libopenmpt reads (MOD, S3M, XM, IT, ...); it starts after the pre-roll and "
                    "starts again when it ends")}),
      Slot(S::ZOMK_SH, "the pixel-shader layer: an effect over the whole frame",
           {Int("source_length", 8, "bytes of source; 0 or less: no pixel-shader layer (build sets it to the text's size)"),
            CountedText("source", 12, "source_length", kShaderLayerSource)}),
      Slot(S::ZOMK_F3, "Font1's picture and the cells and blending of both fonts", FontFields()),
      Slot(S::ZOMK_F4, "Font2's picture (its cells are set in ZOMK_F3)",
           {Int("font2_picture_length", 8, Length("font2_picture", "no Font2")),
            PicturePayload("font2_picture", 12, "font2_picture_length",
                           "the Font2 picture: " + kPictureFile.substr(4) + "; opaque black is transparent")}),
      Slot(S::ZOMK_TX, "the scrollers' texts",
           {Text("text1", 8, 1024,
                 "scroller 1's text; " + kUpperCased + "; [ \\ ] ^ _ set the speed (2, 4, 6, 8, 12 pixels a frame) "
                 "and ` pauses the line for 5 s"),
            Text("text2", 1032, 1024, "scroller 2's text, likewise"),
            Text("text3", 2056, 1024, "read, no effect"), Text("text4", 3080, 1024, "read, no effect")}),
      Slot(S::ZOMK_BG, "the background: a picture stretched to the screen",
           {Int("picture_length", 8, Length("picture", "no background")),
            Int("scroll_x", 12, "tenths of a pixel the picture scrolls left each frame " + kFrameRate + " (negative: right)"),
            Int("scroll_y", 16, "tenths of a pixel it scrolls up each frame (negative: down)"),
            PicturePayload("picture", 20, "picture_length")}),
      Slot(S::ZOMK_3D, "the 3D object: a model or a built-in shape, lit, turning, in fog", ObjectFields()),
      Slot(S::ZOMK_VS, "the object effect, and the variables and mouse both effects are fed",
           {Int("source_length", 8, "bytes of source; 0: no object effect (build sets it to the text's size)"),
            Float("var_1", 12, "the value of \"Var1\" in both effects"),
            Float("var_2", 16, "the value of \"Var2\" in both effects"),
            Float("var_3", 20, "the value of \"Var3\" in both effects"),
            Int("mouse_mode", 24,
                "what both effects' \"mouse\" holds: 0 the pointer's place in the window (0..1 of its size); 1 the "
                "fixed point (mouse_x, mouse_y) as parts of the screen; 2 scroller 1's wave; other values (0, 0, 0)"),
            Int("mouse_x", 28, "mouse_mode 1: x of the fixed point, pixels"),
            Int("mouse_y", 32, "mouse_mode 1: y of the fixed point, pixels"),
            CountedText("source", 36, "source_length", kObjectEffectSource)}),
  };
  // Appending has to wait until the picture loop is done and must come before the effect texture
  // loop, so that positions and ids agree.
  schema.insert(schema.end(), rest.begin(), rest.end());
  for (int n = 1; n <= 3; ++n)
    schema.push_back(Slot(static_cast<SlotId>(static_cast<int>(S::ZOMK_V1) + n - 1),
                          "effect texture " + std::to_string(n) + ": a picture the effects read",
                          Picture(12, "effect texture " + std::to_string(n))));
  // The last of the written-out groups. The stacking list has ten ids at 8 to 47 and ten words
  // without effect at 48 to 87, each ten being one field with a count.
  const std::vector<SlotSchema> after = {
      Slot(S::ZOMK_3T, "the 3D object's texture: a picture or a texture shader",
           {Int("data_length", 8, "bytes of data; 0 or less: no object texture (build sets it to the file's size)"),
            Int("kind", 12, "0: the data is a picture; 1: the data is a texture shader's source (entry \"Testout\", "
                            "profile tx_1_0, evaluated once into 256 x 256); other values: no texture"),
            CountedText("data", 16, "data_length", "the picture file (kind 0) or the texture shader's HLSL source (kind 1)")}),
      Slot(S::ZOMK_BO, "the border: tiles along the screen's edges", BorderFields()),
      Slot(S::ZOMK_SL, "the stacking list: elements drawn on top of the others",
           {Int("element_id", 8, StackingMeaning(), 10), Int("reserved", 48, "read, no effect", 10)}),
      Slot(S::ZOMK_PG, "the pager: pages of text whose letters fly in, stay and fly out", PagerFields()),
      Slot(S::ZOMK_TR, "the trainer menu: entries the viewer switches on and off", TrainerFields()),
      Slot(S::ZOMK_TB, "the trainer bar: a picture under the chosen entry", Picture(12, "bar")),
      Slot(S::ZOMK_RZ, "the three raster bars: a key colour of the finished frame recoloured with a picture",
           RasterFields()),
  };
  schema.insert(schema.end(), after.begin(), after.end());
  // The text passed for the absent picture completes "no ...", giving "no picture (the raster
  // recolours nothing)". The motion and the key colour of these pictures are set in ZOMK_RZ.
  for (int n = 1; n <= 3; ++n)
    schema.push_back(Slot(static_cast<SlotId>(static_cast<int>(S::ZOMK_R1) + n - 1),
                          "raster " + std::to_string(n) + "'s picture: a narrow vertical strip gives horizontal bars",
                          Picture(12, "picture (the raster recolours nothing)")));
  // A fixed room of 256 bytes with its NUL, so the path of the file can have at most 255
  // single-byte characters.
  schema.push_back(Slot(S::ZOMK_EX, "what starts after the show",
                        {Text("run_after_exit", 8, 256,
                              "a file started (with its program) after an orderly end, when it exists; empty: none")}));
  // The raster shader may fill its whole room: it is the block's last
  // field, so a text without a NUL still ends at the block's end.
  schema.push_back(Slot(S::ZOMK_ND, "the player's own raster effect",
                        {Text("source", 8, 3200,
                              "the raster effect's HLSL source (technique \"recolor\"); build writes the player's own "
                              "when the manifest gives none, patch keeps the executable's",
                              /*needs_nul=*/false)}));
  return schema;
}

const std::vector<SlotSchema>& Schema() {
  // A function's static is built at the first call, once even with several threads. The build
  // reads the text constants of this file, so a first call from another file's static initialiser
  // could come before those strings exist. The table is const afterwards, which keeps references
  // into it valid while the program runs.
  static const std::vector<SlotSchema> schema = BuildSchema();
  return schema;
}

}  // namespace

// Gives the bytes a field takes up in its slot, not the bytes in use. For start_delay_ms that is 4
// * 16 = 64. For a text or a payload it is the room, whatever the length field says.
uint32_t FieldSize(const SlotField& field) {
  switch (field.kind) {
    case FieldKind::kInt:
      return 4u * static_cast<uint32_t>(field.count);
    case FieldKind::kFloat:
      return 4;
    case FieldKind::kText:
    case FieldKind::kPayload:
      // A payload's room is filled in by Slot(), so this holds for fields taken from the finished
      // table and not for one fresh from its maker.
      return field.room;
  }
  // Reached only by a kind outside the cases above. The switch has no default, so compilers can
  // warn when a new kind is added without a size.
  return 0;
}

// No search and no range check: the id must be one of the table's slots, and its number must equal
// its position there. The reference is into the static table and needs no copy.
const SlotSchema& SchemaOf(SlotId id) { return Schema()[static_cast<int>(id)]; }

// Compares the whole tag with regard to case, so "zomk_st" and "ZOMK" both find nothing. An
// unknown tag is an ordinary answer, an empty optional, and left to the caller to report.
std::optional<SlotId> SlotByTag(std::string_view tag) {
  for (const SlotSchema& slot : Schema()) {
    if (tag == slot.tag) return slot.id;
  }
  return std::nullopt;
}

// The result points into the slot's own field list and lives as long as that slot, which for one
// from SchemaOf() is the rest of the program. It is null for an unknown name, so callers test it
// before use. Ignored words in one slot are numbered, as reserved_1 and reserved_2, so that each
// can be found.
const SlotField* FindField(const SlotSchema& slot, std::string_view name) {
  for (const SlotField& field : slot.fields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Goes from a length to what it counts: in ZOMK_MU "module_length" leads to the field "module".
// Null means that the name counts no payload, which tells an ordinary number such as "x" from a
// length.
const SlotField* PayloadCountedBy(const SlotSchema& slot, std::string_view length_field) {
  for (const SlotField& field : slot.fields) {
    // The kind is tested first because only payload makers set length_field; for other kinds it
    // holds nothing to compare.
    if (field.kind == FieldKind::kPayload && length_field == field.length_field) return &field;
  }
  return nullptr;
}
