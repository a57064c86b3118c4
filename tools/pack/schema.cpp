#include "tools/pack/schema.h"

#include <array>
#include <string>

namespace {

SlotField Int(const char* name, uint32_t offset, int count = 1) {
  return SlotField{.name = name, .offset = offset, .kind = FieldKind::kInt, .count = count};
}

SlotField Float(const char* name, uint32_t offset) {
  return SlotField{.name = name, .offset = offset, .kind = FieldKind::kFloat};
}

SlotField Text(const char* name, uint32_t offset, uint32_t room, bool needs_nul = true) {
  return SlotField{
      .name = name, .offset = offset, .kind = FieldKind::kText, .room = room, .needs_nul = needs_nul};
}

// A payload runs from its offset to the end of the slot; its room is the
// slot's payload room and is filled in by Slot().
SlotField Payload(const char* name, uint32_t offset, const char* length_field) {
  return SlotField{.name = name, .offset = offset, .kind = FieldKind::kPayload, .length_field = length_field};
}

SlotField PicturePayload(const char* name, uint32_t offset, const char* length_field) {
  SlotField field = Payload(name, offset, length_field);
  field.picture = true;
  return field;
}

SlotField CountedText(const char* name, uint32_t offset, const char* length_field) {
  SlotField field = Payload(name, offset, length_field);
  field.textual = true;
  return field;
}

SlotSchema Slot(SlotId id, std::vector<SlotField> fields) {
  const SlotLayout& layout = LayoutOf(id);
  for (SlotField& field : fields) {
    if (field.kind == FieldKind::kPayload) field.room = layout.payload_room;
  }
  return SlotSchema{id, layout.tag, std::move(fields)};
}

std::vector<SlotField> Picture(uint32_t offset) {
  return {Int("picture_length", 8), PicturePayload("picture", offset, "picture_length")};
}

std::vector<SlotField> ScrollerFields() {
  return {Int("y", 8),
          Int("scale_x_percent", 12),
          Int("scale_y_percent", 16),
          Int("mode", 20),
          Int("letter_spacing", 24),
          Int("font", 28),
          Int("enabled", 32),
          Float("wave_speed", 36),
          Int("wave_amplitude", 40),
          Int("rotation_divisor", 44),
          Int("table_step", 48),
          Int("table_angle_step", 52),
          Int("table_amplitude", 56)};
}

std::vector<SlotField> StartTimesFields() {
  std::vector<SlotField> fields = {Int("start_delay_ms", 8, 16)};
  // One flag per timed element; elements 7, 9 and 15 have none, and the
  // flags follow one another without gaps.
  static const std::array<std::string, 13> names = [] {
    std::array<std::string, 13> out;
    const int elements[13] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14};
    for (int i = 0; i < 13; ++i) out[i] = "fade_in_" + std::to_string(elements[i]);
    return out;
  }();
  for (int i = 0; i < 13; ++i) fields.push_back(Int(names[i].c_str(), 72 + 4 * i));
  return fields;
}

std::vector<SlotField> LogoFields() {
  return {Int("picture_length", 8),
          Int("x", 12),
          Int("y", 16),
          Int("reserved", 20),
          Int("scale_x_percent", 24),
          Int("scale_y_percent", 28),
          Int("blend_src", 32),
          Int("blend_dst", 36),
          Int("pass_select", 40),
          Int("alpha", 44),
          PicturePayload("picture", 48, "picture_length")};
}

std::vector<SlotField> SignFields() {
  return {Int("picture_length", 8),
          Int("x", 12),
          Int("y", 16),
          Int("in_mode", 20),
          Int("out_mode", 24),
          Int("blend_src", 28),
          Int("blend_dst", 32),
          Int("pass_select", 36),
          Int("alpha", 40),
          PicturePayload("picture", 44, "picture_length")};
}

// Offsets 8 to 64, shared by both animation slots.
std::vector<SlotField> AnimationFields() {
  return {Int("picture_length", 8),
          Int("x", 12),
          Int("y", 16),
          Int("scale_x_percent", 20),
          Int("scale_y_percent", 24),
          Int("frame_width", 28),
          Int("frame_height", 32),
          Int("frame_count", 36),
          Int("frame_delay_ms", 40),
          Int("rotation_deg", 44),
          Int("blend_src", 48),
          Int("blend_dst", 52),
          Int("pass_select", 56),
          Int("alpha", 60),
          Int("direction", 64)};
}

std::vector<SlotField> Animation1Fields() {
  std::vector<SlotField> fields = AnimationFields();
  fields.push_back(Int("opening", 68));
  fields.push_back(Int("reverse_on_exit", 72));
  fields.push_back(Int("fade_layers_on_exit", 76));
  fields.push_back(PicturePayload("picture", 80, "picture_length"));
  return fields;
}

std::vector<SlotField> Animation2Fields() {
  std::vector<SlotField> fields = AnimationFields();
  fields.push_back(Int("reserved", 68, 2));
  fields.push_back(PicturePayload("picture", 76, "picture_length"));
  return fields;
}

std::vector<SlotField> BobFieldFields() {
  return {Int("picture_off", 8), Int("reserved_1", 12),       Int("motion", 16),
          Int("frame_mode", 20), Int("bob_count", 24),        Int("area_left", 28),
          Int("area_top", 32),   Int("area_right", 36),       Int("area_bottom", 40),
          Float("speed_x", 44),  Float("speed_y", 48),        Int("wobble_x", 52),
          Int("wobble_y", 56),   Float("wobble_speed_x", 60), Float("wobble_speed_y", 64),
          Int("reserved_2", 68), Int("enabled", 72)};
}

std::vector<SlotField> PictureSpriteFields() {
  return {Int("picture_length", 8),
          Int("x", 12),
          Int("y", 16),
          Int("scale_x_percent", 20),
          Int("scale_y_percent", 24),
          Int("pass_select", 28),
          Int("blend_src", 32),
          Int("blend_dst", 36),
          Int("alpha", 40),
          Float("rotation_deg", 44),
          Float("turn_deg_per_frame", 48),
          PicturePayload("picture", 52, "picture_length")};
}

std::vector<SlotField> FontFields() {
  return {Int("font1_picture_length", 8), Int("font1_blend_src", 12),
          Int("font1_blend_dst", 16),     Int("font1_pass_select", 20),
          Int("font2_blend_src", 24),     Int("font2_blend_dst", 28),
          Int("font2_pass_select", 32),   Int("font1_glyph_width", 36),
          Int("font1_glyph_height", 40),  Int("font1_columns", 44),
          Int("font1_rows", 48),          Int("font2_glyph_width", 52),
          Int("font2_glyph_height", 56),  Int("font2_columns", 60),
          Int("font2_rows", 64),          PicturePayload("font1_picture", 68, "font1_picture_length")};
}

std::vector<SlotField> ObjectFields() {
  return {Int("model_length", 8), Int("shadows", 12),
          Int("primitive", 16),   Int("enabled", 20),
          Float("size_x", 24),    Float("size_y", 28),
          Float("size_z", 32),    Float("pos_x", 36),
          Float("pos_y", 40),     Float("pos_z", 44),
          Float("turn_x", 48),    Float("turn_y", 52),
          Float("turn_z", 56),    Float("rot_x", 60),
          Float("rot_y", 64),     Float("rot_z", 68),
          Float("light_x", 72),   Float("light_y", 76),
          Float("light_z", 80),   Float("fog_start", 84),
          Float("fog_end", 88),   Payload("model", 92, "model_length")};
}

std::vector<SlotField> BorderFields() {
  return {Int("picture_length", 8),   Int("scale_x_percent", 12),
          Int("scale_y_percent", 16), Int("tile_step", 20),
          Int("thickness", 24),       Int("blend_src", 28),
          Int("blend_dst", 32),       Int("scroll_speed", 36),
          Int("pass_select", 40),     Int("edge_top", 44),
          Int("edge_bottom", 48),     Int("edge_right", 52),
          Int("edge_left", 56),       PicturePayload("picture", 60, "picture_length")};
}

std::vector<SlotField> PagerFields() {
  return {Int("lines_per_page", 8),
          Int("line_length", 12),
          Int("reserved", 16, 2),
          Int("hold_ms", 24),
          Int("text_x", 28),
          Int("text_y", 32),
          Int("scale_x_percent", 36),
          Int("scale_y_percent", 40),
          Int("letter_spacing", 44),
          Int("line_spacing", 48),
          Int("line_gap", 52),
          Int("enabled", 56),
          Int("in_position_speed", 60),
          Int("in_scale_speed", 64),
          Int("in_rotation_speed", 68),
          Int("in_transparency_speed", 72),
          Int("in_letter_delay_ms", 76),
          Int("in_line_delay_ms", 80),
          Int("out_position_speed", 84),
          Int("out_scale_speed", 88),
          Int("out_rotation_speed", 92),
          Int("out_transparency_speed", 96),
          Int("out_letter_delay_ms", 100),
          Int("out_line_delay_ms", 104),
          Int("start_x", 108),
          Int("start_y", 112),
          Int("start_alpha", 116),
          Int("start_scale_x_percent", 120),
          Int("start_scale_y_percent", 124),
          Int("start_angle", 128),
          Int("in_timing", 132),
          Int("in_placement", 136),
          Int("out_x", 140),
          Int("out_y", 144),
          Int("out_alpha", 148),
          Int("out_scale_x_percent", 152),
          Int("out_scale_y_percent", 156),
          Int("out_spin", 160),
          Int("out_timing", 164),
          Int("out_placement", 168),
          Int("font", 172),
          Int("page_gap_ms", 176),
          Int("out_trigger", 180),
          Int("skip_out", 184),
          Int("pager_text_length", 188),
          CountedText("pager_text", 192, "pager_text_length")};
}

std::vector<SlotField> TrainerFields() {
  return {Int("entry_count", 8),
          Int("entry_length", 12),
          Int("menu_x", 16),
          Int("menu_y", 20),
          Int("scale_x_percent", 24),
          Int("scale_y_percent", 28),
          Int("letter_spacing", 32),
          Int("line_spacing", 36),
          Int("line_gap", 40),
          Int("enabled", 44),
          Int("font", 48),
          Int("input_mode", 52),
          Int("exit_on_last", 56),
          Int("bar_blend_src", 60),
          Int("bar_blend_dst", 64),
          Int("reserved_1", 68),
          Int("bar_scale_x_percent", 72),
          Int("bar_pass_select", 76),
          Int("reserved_2", 80),
          Int("bar_x", 84),
          Int("trainer_text_length", 88),
          CountedText("trainer_text", 92, "trainer_text_length")};
}

// Three raster records of seven words; each field carries its raster's number.
std::vector<SlotField> RasterFields() {
  static const std::array<std::string, 21> names = [] {
    const char* record[7] = {"fx", "reserved", "enabled", "value", "key_r", "key_g", "key_b"};
    std::array<std::string, 21> out;
    for (int n = 0; n < 3; ++n)
      for (int k = 0; k < 7; ++k) out[7 * n + k] = std::string(record[k]) + "_" + std::to_string(n + 1);
    return out;
  }();
  std::vector<SlotField> fields;
  for (int n = 0; n < 3; ++n) {
    const uint32_t base = 8 + 28 * n;
    const std::string* f = &names[7 * n];
    fields.push_back(Float(f[0].c_str(), base));
    fields.push_back(Int(f[1].c_str(), base + 4));
    for (int k = 2; k < 7; ++k) fields.push_back(Float(f[k].c_str(), base + 4 * k));
  }
  return fields;
}

std::vector<SlotSchema> BuildSchema() {
  using S = SlotId;
  return {
      Slot(S::ZOMK_ST, {Int("display_mode", 8), Int("screen_width", 12), Int("screen_height", 16),
                        Int("version_x100", 20), Int("intro_mode", 24), Int("reserved", 28),
                        Int("on_top", 32), Int("drag_window", 36), Text("title", 40, 20)}),
      Slot(S::ZO_STTM, StartTimesFields()),
      Slot(S::ZOMK_S1, ScrollerFields()),
      Slot(S::ZOMK_S2, ScrollerFields()),
      Slot(S::ZOMK_L0, LogoFields()),
      Slot(S::ZO_SIGN, SignFields()),
      Slot(S::ZOMK_AN, Animation1Fields()),
      Slot(S::ZOANIM2, Animation2Fields()),
      Slot(S::ZO_ANMP, BobFieldFields()),
      Slot(S::ZOMK_G1, PictureSpriteFields()),
      Slot(S::ZOMK_G2, PictureSpriteFields()),
      Slot(S::ZOMK_G3, PictureSpriteFields()),
      Slot(S::ZOMK_G4, PictureSpriteFields()),
      Slot(S::ZOMK_G5, PictureSpriteFields()),
      Slot(S::ZOMK_OV, {Int("overlay_length", 8), Int("overlay_enabled", 12), Int("overlay_x", 16),
                        Int("overlay_y", 20), PicturePayload("overlay_picture", 24, "overlay_length")}),
      Slot(S::ZOMK_MU,
           {Int("reserved", 8), Int("module_length", 12), Payload("module", 16, "module_length")}),
      Slot(S::ZOMK_SH, {Int("source_length", 8), CountedText("source", 12, "source_length")}),
      Slot(S::ZOMK_F3, FontFields()),
      Slot(S::ZOMK_F4,
           {Int("font2_picture_length", 8), PicturePayload("font2_picture", 12, "font2_picture_length")}),
      Slot(S::ZOMK_TX, {Text("text1", 8, 1024), Text("text2", 1032, 1024), Text("text3", 2056, 1024),
                        Text("text4", 3080, 1024)}),
      Slot(S::ZOMK_BG, {Int("picture_length", 8), Int("scroll_x", 12), Int("scroll_y", 16),
                        PicturePayload("picture", 20, "picture_length")}),
      Slot(S::ZOMK_3D, ObjectFields()),
      Slot(S::ZOMK_VS, {Int("source_length", 8), Float("var_1", 12), Float("var_2", 16), Float("var_3", 20),
                        Int("mouse_mode", 24), Int("mouse_x", 28), Int("mouse_y", 32),
                        CountedText("source", 36, "source_length")}),
      Slot(S::ZOMK_V1, Picture(12)),
      Slot(S::ZOMK_V2, Picture(12)),
      Slot(S::ZOMK_V3, Picture(12)),
      Slot(S::ZOMK_3T, {Int("data_length", 8), Int("kind", 12), CountedText("data", 16, "data_length")}),
      Slot(S::ZOMK_BO, BorderFields()),
      Slot(S::ZOMK_SL, {Int("element_id", 8, 10), Int("reserved", 48, 10)}),
      Slot(S::ZOMK_PG, PagerFields()),
      Slot(S::ZOMK_TR, TrainerFields()),
      Slot(S::ZOMK_TB, Picture(12)),
      Slot(S::ZOMK_RZ, RasterFields()),
      Slot(S::ZOMK_R1, Picture(12)),
      Slot(S::ZOMK_R2, Picture(12)),
      Slot(S::ZOMK_R3, Picture(12)),
      Slot(S::ZOMK_EX, {Text("run_after_exit", 8, 256)}),
      // The raster shader may fill its whole room: it is the block's last
      // field, so a text without a NUL still ends at the block's end.
      Slot(S::ZOMK_ND, {Text("source", 8, 3200, /*needs_nul=*/false)}),
  };
}

const std::vector<SlotSchema>& Schema() {
  static const std::vector<SlotSchema> schema = BuildSchema();
  return schema;
}

}  // namespace

uint32_t FieldSize(const SlotField& field) {
  switch (field.kind) {
    case FieldKind::kInt:
      return 4u * static_cast<uint32_t>(field.count);
    case FieldKind::kFloat:
      return 4;
    case FieldKind::kText:
    case FieldKind::kPayload:
      return field.room;
  }
  return 0;
}

const SlotSchema& SchemaOf(SlotId id) { return Schema()[static_cast<int>(id)]; }

std::optional<SlotId> SlotByTag(std::string_view tag) {
  for (const SlotSchema& slot : Schema()) {
    if (tag == slot.tag) return slot.id;
  }
  return std::nullopt;
}

const SlotField* FindField(const SlotSchema& slot, std::string_view name) {
  for (const SlotField& field : slot.fields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

const SlotField* PayloadCountedBy(const SlotSchema& slot, std::string_view length_field) {
  for (const SlotField& field : slot.fields) {
    if (field.kind == FieldKind::kPayload && length_field == field.length_field) return &field;
  }
  return nullptr;
}
