#include "tools/pack/manifest.h"

#include <toml++/toml.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "tools/pack/file_io.h"
#include "tools/pack/manifest_text.h"

namespace fs = std::filesystem;

namespace {

const char* TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a floating-point number";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
    default:
      return "nothing";
  }
}

// Reads one slot table; every message it raises starts with where the key
// stands and its slot-qualified name.
class SlotReader {
 public:
  SlotReader(const fs::path& manifest, const fs::path& folder, const SlotSchema& slot)
      : manifest_(manifest), folder_(folder), slot_(slot) {}

  SlotValues Read(const toml::table& table) {
    SlotValues out{slot_.id, {}};
    for (auto&& [key, node] : table) {
      std::string name(key.str());
      line_ = node.source().begin.line;
      key_ = name;
      out.values.push_back(ReadKey(name, node, table));
    }
    return out;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    throw PackError(manifest_.string() + ":" + std::to_string(line_) + ": " + slot_.tag + "." + key_ + ": " +
                    message);
  }

  FieldValue ReadKey(const std::string& name, const toml::node& node, const toml::table& table) {
    if (const SlotField* field = FindField(slot_, name)) {
      switch (field->kind) {
        case FieldKind::kInt:
          return FieldValue{field, ReadInts(*field, node), {}};
        case FieldKind::kFloat:
          if (table.contains(name + "_bits")) Fail("give either " + name + " or " + name + "_bits, not both");
          return FieldValue{field, {ReadFloatBits(node)}, {}};
        case FieldKind::kText:
        case FieldKind::kPayload:
          if (table.contains(name + "_file")) Fail("give either " + name + " or " + name + "_file, not both");
          if (field->kind == FieldKind::kPayload && !field->textual)
            Fail("this payload comes from a file: give " + name + "_file = \"path\"");
          return FieldValue{field, {}, CheckedContent(*field, InlineText(node), "")};
      }
    }
    if (const SlotField* field = SuffixedField(name, "_file");
        field && (field->kind == FieldKind::kText || field->kind == FieldKind::kPayload)) {
      const fs::path file = FilePath(node);
      BoundedRead read = ReadBoundedFile(file, field->room);
      if (read.too_large) FailTooLarge(*field, read.size, " in " + file.string());
      if (!read.ok()) Fail(read.error);
      return FieldValue{field, {}, CheckedContent(*field, std::move(read.bytes), " in " + file.string())};
    }
    if (const SlotField* field = SuffixedField(name, "_bits"); field && field->kind == FieldKind::kFloat) {
      const toml::value<int64_t>* bits = node.as_integer();
      if (!bits) Fail(std::string("expected the float's raw bits as an integer, got ") + TypeName(node));
      if (bits->get() < 0 || bits->get() > 0xFFFFFFFFll)
        Fail(std::to_string(bits->get()) + " is not a 32-bit pattern (0 to 0xFFFFFFFF)");
      return FieldValue{field, {static_cast<uint32_t>(bits->get())}, {}};
    }
    Fail("unknown field");
  }

  const SlotField* SuffixedField(const std::string& name, std::string_view suffix) const {
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return nullptr;
    return FindField(slot_, std::string_view(name).substr(0, name.size() - suffix.size()));
  }

  uint32_t ReadInt(const toml::node& node, const std::string& what) {
    const toml::value<int64_t>* value = node.as_integer();
    if (!value) {
      const std::string got = TypeName(node);
      Fail(what + "expected an integer, got " + got);
    }
    const int64_t v = value->get();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      Fail(what + std::to_string(v) + " is out of the 32-bit signed range (-2147483648 to 2147483647)");
    return static_cast<uint32_t>(static_cast<int32_t>(v));
  }

  std::vector<uint32_t> ReadInts(const SlotField& field, const toml::node& node) {
    if (field.count == 1) return {ReadInt(node, "")};
    const toml::array* array = node.as_array();
    if (!array)
      Fail("expected an array of up to " + std::to_string(field.count) + " integers, got " + TypeName(node));
    if (array->size() > static_cast<size_t>(field.count))
      Fail("has " + std::to_string(array->size()) + " entries, room for " + std::to_string(field.count));
    std::vector<uint32_t> words(static_cast<size_t>(field.count), 0);
    for (size_t i = 0; i < array->size(); ++i)
      words[i] = ReadInt(*array->get(i), "entry " + std::to_string(i) + ": ");
    return words;
  }

  uint32_t ReadFloatBits(const toml::node& node) {
    double v;
    if (const toml::value<double>* d = node.as_floating_point()) {
      v = d->get();
    } else if (const toml::value<int64_t>* i = node.as_integer()) {
      v = static_cast<double>(i->get());
    } else {
      Fail(std::string("expected a number, got ") + TypeName(node));
    }
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", v);
      Fail(std::string(text) + " is out of the single-precision range");
    }
    const float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }

  std::vector<uint8_t> InlineText(const toml::node& node) {
    const toml::value<std::string>* text = node.as_string();
    if (!text) Fail(std::string("expected a string, got ") + TypeName(node));
    const std::string& s = text->get();
    return std::vector<uint8_t>(s.begin(), s.end());
  }

  fs::path FilePath(const toml::node& node) {
    const toml::value<std::string>* text = node.as_string();
    if (!text) Fail(std::string("expected a file path (a string), got ") + TypeName(node));
    const fs::path path(text->get());
    return path.is_absolute() ? path : folder_ / path;
  }

  // Checks that the content fits its room: a free text needs room for its
  // NUL as well, unless it already holds one or its field may fill the room.
  std::vector<uint8_t> CheckedContent(const SlotField& field, std::vector<uint8_t> bytes,
                                      const std::string& source) {
    if (bytes.size() > field.room) FailTooLarge(field, bytes.size(), source);
    if (field.kind == FieldKind::kText && field.needs_nul && bytes.size() == field.room &&
        std::memchr(bytes.data(), 0, bytes.size()) == nullptr)
      Fail("text of " + std::to_string(bytes.size()) + " bytes" + source + " and its NUL do not fit its room of " +
           std::to_string(field.room) + " bytes");
    return bytes;
  }

  [[noreturn]] void FailTooLarge(const SlotField& field, uint64_t size, const std::string& source) const {
    const char* what = field.kind == FieldKind::kPayload && !field.textual ? "payload" : "text";
    Fail(std::string(what) + " of " + std::to_string(size) + " bytes" + source + " is larger than its room of " +
         std::to_string(field.room) + " bytes");
  }

  const fs::path& manifest_;
  const fs::path& folder_;
  const SlotSchema& slot_;
  int64_t line_ = 0;
  std::string key_;
};

}  // namespace

namespace {

toml::table ParseManifest(const fs::path& path) {
  if (!fs::exists(path)) throw PackError(path.string() + ": no such manifest");
  const std::vector<uint8_t> bytes = ReadFileBytes(path, kManifestRoom, "a manifest");
  const std::string text(bytes.begin(), bytes.end());
  if (const int line = LineOfStrayNonAscii(text))
    throw PackError(path.string() + ":" + std::to_string(line) +
                    ": a character beyond ASCII outside a string or a comment");
  try {
    return toml::parse(text, path.string());
  } catch (const toml::parse_error& error) {
    throw PackError(path.string() + ":" + std::to_string(error.source().begin.line) + ":" +
                    std::to_string(error.source().begin.column) + ": " + std::string(error.description()));
  }
}

fs::path ManifestFolder(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

}  // namespace

Result<ManifestValues> ReadManifest(const fs::path& path) {
  try {
    const toml::table root = ParseManifest(path);
    const fs::path folder = ManifestFolder(path);
    ManifestValues slots;
    for (auto&& [key, node] : root) {
      const std::string tag(key.str());
      const std::string where = path.string() + ":" + std::to_string(node.source().begin.line) + ": ";
      const std::optional<SlotId> id = SlotByTag(tag);
      if (!id)
        throw PackError(where + "unknown slot " + tag + " (slots are named by their tags, e.g. ZOMK_ST)");
      const toml::table* table = node.as_table();
      if (!table) throw PackError(where + tag + ": expected a table of fields, got " + TypeName(node));
      slots.push_back(SlotReader(path, folder, SchemaOf(*id)).Read(*table));
    }
    return Result<ManifestValues>::Ok(std::move(slots));
  } catch (const PackError& error) {
    return Result<ManifestValues>::Fail(error.what());
  }
}

Result<std::vector<InputFile>> ManifestFiles(const fs::path& path) {
  try {
    const toml::table root = ParseManifest(path);
    std::vector<InputFile> files;
    for (auto&& [tag, node] : root) {
      const toml::table* table = node.as_table();
      if (!table) continue;
      for (auto&& [key, value] : *table) {
        const toml::value<std::string>* name = value.as_string();
        if (!name || !key.str().ends_with("_file")) continue;
        const fs::path file(name->get());
        files.push_back({file.is_absolute() ? file : ManifestFolder(path) / file,
                         std::string(tag.str()) + "." + std::string(key.str())});
      }
    }
    return Result<std::vector<InputFile>>::Ok(std::move(files));
  } catch (const PackError& error) {
    return Result<std::vector<InputFile>>::Fail(error.what());
  }
}

Result<std::vector<fs::path>> ManifestFileNames(const fs::path& path) {
  const Result<std::vector<InputFile>> files = ManifestFiles(path);
  if (!files.ok()) return Result<std::vector<fs::path>>::Fail(files.error);
  std::vector<fs::path> names;
  for (const InputFile& file : *files.value) names.push_back(file.path);
  return Result<std::vector<fs::path>>::Ok(std::move(names));
}
