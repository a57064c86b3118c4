/*
 * Turns the bytes of a 3D model into lines of text and a flag saying whether they give an object,
 * and judges the block's 3D object slot by the same means. DescribeModel detects the format, has
 * ReadModel pass the bytes to that format's reader and writes the outcome down. ObjectSlotProblem
 * reads the slot in place, describes the stored model and cuts the reason for a failure out of
 * that text, so the wording of the "no object: " line ties the two functions together.
 */
#include "tools/pack/model_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/template_slots.h"
#include "models/model_readers.h"
#include "models/model_x.h"
#include "tools/pack/field_values.h"

namespace {

// Byte offsets from the start of the ZOMK_3D slot. The first three are read as little-endian
// 32-bit integers; the model's bytes begin at the last.
constexpr uint32_t kModelLength = 8, kPrimitive = 16, kEnabled = 20, kModel = 92;

std::string Number(float value) { return ShortestFloat(value); }

std::string Colour(const Colour4& c) { return Number(c.r) + " " + Number(c.g) + " " + Number(c.b); }

// " (compressed binary)": an X file's form, from its header.
std::string XForm(ModelFormat format, const uint8_t* data, size_t size) {
  // The form is the four characters at offset 8, so a header shorter than 12 bytes names none. An
  // unknown form gives an empty string as well, which leaves the format line without a suffix.
  if (format != ModelFormat::kX || size < 12) return "";
  const std::string form(reinterpret_cast<const char*>(data + 8), 4);
  if (form == "txt ") return " (text)";
  if (form == "bin ") return " (binary)";
  if (form == "tzip") return " (compressed text)";
  if (form == "bzip") return " (compressed binary)";
  return "";
}

}  // namespace

ModelRead ReadModel(ModelFormat format, const uint8_t* data, size_t size) {
  switch (format) {
    case ModelFormat::k3ds: return Read3ds(data, size);
    case ModelFormat::kB3d: return ReadB3d(data, size);
    case ModelFormat::kX: return ReadX(data, size);
    default: return ModelRead{};
  }
}

ModelDescription DescribeModel(const uint8_t* data, size_t size) {
  ModelDescription out;
  const ModelFormat format = DetectModelFormat(data, size);
  std::string& text = out.text;
  if (format == ModelFormat::kNone) {
    text = "not a 3DS, X or B3D model (they begin with \"MM\", \"xof \" and \"BB3D\")\n"
           "no object: it is none of 3DS, X and B3D, the three formats the player reads\n";
    return out;
  }
  const ModelRead model = ReadModel(format, data, size);
  text = std::string("format: ") + ModelFormatName(format) + XForm(format, data, size) + "\n";
  const bool x = format == ModelFormat::kX;
  text += (x ? "meshes: " : "objects: ") + std::to_string(model.objects);
  if (model.objects > 1) text += x ? " (the player's loader joins them into one)" : " (the player keeps only the last)";
  if (!model.object_name.empty()) text += ", the last named \"" + model.object_name + "\"";
  text += "\n";
  if (!model.note.empty()) text += "note: " + model.note + "\n";
  // The flag stays false and the lines gathered so far are kept. The failure has to be the last
  // line and end in one newline, because ObjectSlotProblem counts on both.
  if (!model.ok) {
    text += "no object: " + model.failure + "\n";
    return out;
  }
  out.gives_object = true;
  const MeshData& mesh = model.mesh;
  text += "vertices: " + std::to_string(mesh.vertices.size()) + "\n";
  text += "triangles: " + std::to_string(mesh.TriangleCount());
  if (model.dropped_triangles > 0)
    text += " (" + std::to_string(model.dropped_triangles) + " more name vertices the model lacks and are left out)";
  text += "\n";
  // The bounds start at the first vertex, not at zero, so that the origin does not slip into them:
  // x values 2 and 5 give 2 .. 5, not 0 .. 5. This needs a reader that reports ok to deliver at
  // least one vertex.
  float low[3] = {mesh.vertices[0].x, mesh.vertices[0].y, mesh.vertices[0].z}, high[3] = {low[0], low[1], low[2]};
  for (const EngineVertex& v : mesh.vertices) {
    const float p[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
  }
  text += "bounds (the player's axes, y up): x " + Number(low[0]) + " .. " + Number(high[0]) + ", y " + Number(low[1]) +
          " .. " + Number(high[1]) + ", z " + Number(low[2]) + " .. " + Number(high[2]) + "\n";
  if (model.texture_name.empty()) {
    text += "texture: none\n";
  } else {
    text += "texture: \"" + model.texture_name + "\", opened as \"" + TextureFilePart(model.texture_name) +
            "\" in the player's current folder\n";
  }
  const Material& m = model.material;
  text += "material: ambient " + Colour(m.ambient) + ", diffuse " + Colour(m.diffuse) + ", specular " +
          Colour(m.specular) + (format == ModelFormat::k3ds ? " (on the 0..255 scale)" : "") +
          (x ? ", the first of " + std::to_string(model.materials) : "") + "\n";
  return out;
}

std::optional<std::string> ObjectSlotProblem(const uint8_t* block) {
  const uint8_t* slot = block + LayoutOf(SlotId::ZOMK_3D).block_offset;
  // Tested first, so whatever a switched-off slot still holds in its other fields is no problem.
  if (ReadInt32LE(slot + kEnabled) == 0) return std::nullopt;
  const int32_t primitive = ReadInt32LE(slot + kPrimitive);
  if (primitive < 0 || primitive > 6)
    return "ZOMK_3D.primitive: " + std::to_string(primitive) + " is no shape (0 the model, 1 to 6 the built-in ones)";
  // The built-in shapes need no model, so the length and the model's bytes are not looked at for
  // them.
  if (primitive != 0) return std::nullopt;
  const uint32_t length = UsedPayloadLength(ReadInt32LE(slot + kModelLength), LayoutOf(SlotId::ZOMK_3D).payload_room);
  if (length == 0) return std::string("ZOMK_3D.model_file: the object is enabled with primitive 0 but has no model");
  const ModelDescription description = DescribeModel(slot + kModel, length);
  if (description.gives_object) return std::nullopt;
  // The prefix is 11 characters long and the text ends in a newline, so 12 characters of the rest
  // are dropped: "no object: bad\n" has 15, and 15 - 0 - 12 leaves the 3 of "bad".
  const size_t at = description.text.find("no object: ");
  return "ZOMK_3D.model_file: the player makes no object of this model: " +
         description.text.substr(at + 11, description.text.size() - at - 12);
}
