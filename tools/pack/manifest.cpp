/*
 * Turns a TOML manifest into field values checked against each slot's schema. ReadManifest parses
 * the whole text, then hands the table of each known slot to a SlotReader, which adds to a
 * Manifest and an error list shared by all the tables. Within a table a mistake is thrown as a
 * PackError and caught per key, so one run can report many; a manifest that does not parse ends
 * the run at once. Texts and payloads pass a size check, an optional conversion and a second size
 * check. ManifestFiles parses the same way but opens none of the files named.
 */
#include "tools/pack/manifest.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "tools/pack/file_io.h"
#include "tools/pack/manifest_text.h"
#include "tools/pack/near_names.h"
#include "tools/pack/picture_convert.h"

namespace fs = std::filesystem;

namespace {

// Each name carries its article, so that callers can append it straight after "got ".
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

// A mistake and the manifest line it stands on.
struct LineError {
  // Kept as a number beside the text, which also names the line, because JoinErrors sorts by it:
  // as text, "10" would come before "9".
  int64_t line;
  std::string text;
};

// Every key a slot's table may hold: its field names, NAME_file for texts
// and payloads, NAME_bits for floats.
std::vector<std::string> KeyNames(const SlotSchema& slot) {
  // Serves only the search for a near name in ReadKey; what a key may really hold is decided
  // there, so a new suffix has to be added in both places.
  std::vector<std::string> names;
  for (const SlotField& field : slot.fields) {
    names.push_back(field.name);
    if (field.kind == FieldKind::kText || field.kind == FieldKind::kPayload) names.push_back(std::string(field.name) + "_file");
    if (field.kind == FieldKind::kFloat) names.push_back(std::string(field.name) + "_bits");
  }
  return names;
}

// Empty when the path has no backslash, so the caller can append it to any message. ReadKey uses
// it only after a failed read: a path that opens gets no hint.
std::string BackslashHint(const std::string& path) {
  if (path.find('\\') == std::string::npos) return "";
  std::string forward = path;
  for (char& c : forward)
    if (c == '\\') c = '/';
  return " (a backslash is no folder separator here: write the path with /, \"" + forward + "\")";
}

// Brings every line end of a text to CR LF: a lone LF or a lone CR. The
// number of line ends changed.
int LineEndsToCrLf(std::vector<uint8_t>& text) {
  // The result can outgrow this reservation, by one byte for each end changed: "a\nb\r\nc\r" has 7
  // bytes, becomes 9, and 2 is returned.
  std::vector<uint8_t> out;
  out.reserve(text.size());
  int changed = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.insert(out.end(), {'\r', '\n'});
      // Steps over the LF of a pair already written; otherwise the next round would take it for a
      // lone LF and write a second line end.
      ++i;
    } else if (c == '\r' || c == '\n') {
      out.insert(out.end(), {'\r', '\n'});
      ++changed;
    } else {
      out.push_back(c);
    }
  }
  text.swap(out);
  return changed;
}

// Reads one slot table into `out`; each key's mistake goes to `errors`
// (starting with where the key stands and its slot-qualified name), and the
// other keys are read on.
class SlotReader {
 public:
  SlotReader(const fs::path& manifest, const fs::path& folder, const SlotSchema& slot, const ManifestOptions& options,
             Manifest& out, std::vector<LineError>& errors)
      : manifest_(manifest), folder_(folder), slot_(slot), options_(options), out_(out), errors_(errors) {}

  void Read(const toml::table& table) {
    // The slot is added below even when the table is empty or some of its keys failed.
    // ReadManifest drops the whole manifest if there is any error, so a partly read slot never
    // gets out.
    SlotValues values{slot_.id, {}};
    for (auto&& [key, node] : table) {
      std::string name(key.str());
      // Must be set, like key_, before ReadKey runs: Fail and Where build their messages from
      // these two and not from arguments.
      line_ = node.source().begin.line;
      key_ = name;
      try {
        values.values.push_back(ReadKey(name, node, table));
      } catch (const PackError& error) {
        errors_.push_back({line_, error.what()});
      }
    }
    out_.slots.push_back(std::move(values));
  }

 private:
  std::string Where() const { return std::string(slot_.tag) + "." + key_; }

  // Gives messages such as "pack.toml:12: ZOMK_SH.source: ...". Being noreturn, it lets ReadKey
  // and ReadFloatBits end a branch with it and return no value there.
  [[noreturn]] void Fail(const std::string& message) const {
    throw PackError(manifest_.string() + ":" + std::to_string(line_) + ": " + Where() + ": " + message);
  }

  FieldValue ReadKey(const std::string& name, const toml::node& node, const toml::table& table) {
    // The full name is tried before any suffix is cut off, so a field whose own name ended in
    // _file or _bits would still be found as itself.
    if (const SlotField* field = FindField(slot_, name)) {
      switch (field->kind) {
        case FieldKind::kInt:
          return FieldValue{field, ReadInts(*field, node), {}};
        case FieldKind::kFloat:
          // Tested under the plain key only, so that a table with both forms gets one error and
          // not two. The same goes for NAME_file below.
          if (table.contains(name + "_bits")) Fail("give either " + name + " or " + name + "_bits, not both");
          return FieldValue{field, {ReadFloatBits(node)}, {}};
        case FieldKind::kText:
        case FieldKind::kPayload:
          if (table.contains(name + "_file")) Fail("give either " + name + " or " + name + "_file, not both");
          if (field->kind == FieldKind::kPayload && !field->textual)
            Fail("this payload comes from a file: give " + name + "_file = \"path\"");
          // Checked twice on purpose: content too large is refused before any conversion, and a
          // text can grow when its line ends change. With a room of 10, a text of 10 bytes with
          // one lone LF passes the first check, becomes 11 and fails the second. The empty strings
          // mean that no file is involved.
          return FieldValue{field, {}, CheckedContent(*field, Stored(*field, CheckedContent(*field, InlineText(node), ""), table, ""), "")};
      }
    }
    if (const SlotField* field = SuffixedField(name, "_file");
        field && (field->kind == FieldKind::kText || field->kind == FieldKind::kPayload)) {
      const std::string written = PathText(node);
      const fs::path file = FilePath(written);
      const std::string source = " in " + file.string();
      BoundedRead read = ReadBoundedFile(file, field->room);
      // Comes before the general test, so that an oversized file is reported with its size and its
      // room.
      if (read.too_large) FailTooLarge(*field, read.size, source);
      if (!read.ok()) Fail(read.error + BackslashHint(written));
      // Holds the path as written, not the one joined to the folder, under the field's name
      // without _file.
      out_.files[std::string(slot_.tag) + "." + field->name] = written;
      std::vector<uint8_t> bytes = CheckedContent(*field, std::move(read.bytes), source);
      return FieldValue{field, {}, CheckedContent(*field, Stored(*field, std::move(bytes), table, written), source)};
    }
    if (const SlotField* field = SuffixedField(name, "_bits"); field && field->kind == FieldKind::kFloat) {
      const toml::value<int64_t>* bits = node.as_integer();
      if (!bits) Fail(std::string("expected the float's raw bits as an integer, got ") + TypeName(node));
      // TOML integers are signed and 64 bits wide, so the range is checked before the cast below
      // could cut bits off. 0x3F800000 gives 1.0, and a chosen NaN payload can be given this way
      // too.
      if (bits->get() < 0 || bits->get() > 0xFFFFFFFFll)
        Fail(std::to_string(bits->get()) + " is not a 32-bit pattern (0 to 0xFFFFFFFF)");
      return FieldValue{field, {static_cast<uint32_t>(bits->get())}, {}};
    }
    // Also reached by a suffix that does not suit the field's kind, such as NAME_file for an
    // integer, since the tests above let it fall through.
    const std::string near = NearestName(name, KeyNames(slot_));
    Fail("unknown field" + (near.empty() ? "" : " (did you mean " + near + "?)"));
  }

  const SlotField* SuffixedField(const std::string& name, std::string_view suffix) const {
    // A key that is nothing but the suffix names no field. Otherwise the part before it is looked
    // up: "source_file" finds "source". The caller still has to check that the kind allows the
    // suffix.
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return nullptr;
    return FindField(slot_, std::string_view(name).substr(0, name.size() - suffix.size()));
  }

  // `what` goes in front of the message and is empty for a single integer. A float is refused even
  // when it is whole, such as 3.0.
  uint32_t ReadInt(const toml::node& node, const std::string& what) {
    const toml::value<int64_t>* value = node.as_integer();
    if (!value) {
      const std::string got = TypeName(node);
      Fail(what + "expected an integer, got " + got);
    }
    const int64_t v = value->get();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      Fail(what + std::to_string(v) + " is out of the 32-bit signed range (-2147483648 to 2147483647)");
    // Negative numbers are kept as their two's complement bits: -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<int32_t>(v));
  }

  std::vector<uint32_t> ReadInts(const SlotField& field, const toml::node& node) {
    // A field of one entry takes a bare integer; [5] is refused here as an array.
    if (field.count == 1) return {ReadInt(node, "")};
    const toml::array* array = node.as_array();
    if (!array)
      Fail("expected an array of up to " + std::to_string(field.count) + " integers, got " + TypeName(node));
    if (array->size() > static_cast<size_t>(field.count))
      Fail("has " + std::to_string(array->size()) + " entries, room for " + std::to_string(field.count));
    // Sized by the field and not by the array, so that the result has the field's full count of
    // words: with a count of 4, [7, 8] gives 7, 8, 0, 0.
    std::vector<uint32_t> words(static_cast<size_t>(field.count), 0);
    for (size_t i = 0; i < array->size(); ++i)
      words[i] = ReadInt(*array->get(i), "entry " + std::to_string(i) + ": ");
    return words;
  }

  // Whole numbers are taken too, so 1 and 1.0 give the same bits, 0x3F800000.
  uint32_t ReadFloatBits(const toml::node& node) {
    double v;
    if (const toml::value<double>* d = node.as_floating_point()) {
      v = d->get();
    } else if (const toml::value<int64_t>* i = node.as_integer()) {
      v = static_cast<double>(i->get());
    } else {
      Fail(std::string("expected a number, got ") + TypeName(node));
    }
    // Infinity and NaN, which TOML can write, pass through. Only a finite number too large for a
    // float, such as 1e39, is refused; one too small, such as 1e-50, becomes 0.
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", v);
      Fail(std::string(text) + " is out of the single-precision range");
    }
    const float f = static_cast<float>(v);
    uint32_t bits;
    // Copies the representation; a cast between pointer types would break the aliasing rules.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }

  // The parser has already resolved the escapes, so sizes count the resulting bytes: "a\nb" in the
  // manifest gives 3.
  std::vector<uint8_t> InlineText(const toml::node& node) {
    const toml::value<std::string>* text = node.as_string();
    if (!text) Fail(std::string("expected a string, got ") + TypeName(node));
    const std::string& s = text->get();
    return std::vector<uint8_t>(s.begin(), s.end());
  }

  std::string PathText(const toml::node& node) {
    const toml::value<std::string>* text = node.as_string();
    if (!text) Fail(std::string("expected a file path (a string), got ") + TypeName(node));
    return text->get();
  }

  fs::path FilePath(const std::string& written) const {
    const fs::path path(written);
    return path.is_absolute() ? path : folder_ / path;
  }

  // What is stored for the content given: a picture in a form the player's
  // loader reads, a pager or trainer text with the line ends the player
  // splits it at; the content as given with --keep-bytes.
  std::vector<uint8_t> Stored(const SlotField& field, std::vector<uint8_t> bytes, const toml::table& table,
                              const std::string& file) {
    // Comes first, so with keep_bytes no picture is examined and refuse_nothing has no effect
    // here.
    if (options_.keep_bytes) return bytes;
    const std::string what = file.empty() ? Where() : Where() + " (" + file + ")";
    // This branch leaves the function on each path, so a picture never reaches the line-end change
    // below, which would alter its bytes.
    if (IsPicture(field, table)) {
      Result<PreparedPicture> picture = PreparePicture(bytes);
      // Has to stand before the Fail below, which throws: here the failure is turned into a
      // warning and the bytes go on unchanged.
      if (!picture.ok() && options_.refuse_nothing) {
        out_.warnings.push_back(what + ": " + picture.error + ": stored as it is");
        return bytes;
      }
      if (!picture.ok()) Fail(picture.error + " (give --keep-bytes to store it as it is)");
      if (!picture.value->warning.empty()) out_.warnings.push_back(what + ": " + picture.value->warning);
      if (!picture.value->converted.empty()) {
        // CheckedContent would refuse this as well, but its message would not say that the
        // conversion made the content too large, nor that --keep-bytes avoids it.
        if (picture.value->bytes.size() > field.room)
          Fail(picture.value->converted + ", larger than its room of " + std::to_string(field.room) +
               " bytes (give --keep-bytes to store the file as it is)");
        out_.notes.push_back(what + ": " + picture.value->converted);
      }
      return std::move(picture.value->bytes);
    }
    // The count of changed ends decides on the note, so a text that already has CR LF throughout
    // is stored without one.
    if (SplitsLines(field)) {
      const int changed = LineEndsToCrLf(bytes);
      if (changed > 0)
        out_.notes.push_back(what + ": " + std::to_string(changed) + (changed == 1 ? " line end" : " line ends") +
                             " stored as CR LF, the line end the player splits the text at");
    }
    return bytes;
  }

  // The texture-shader data is a picture when its kind is 0.
  bool IsPicture(const SlotField& field, const toml::table& table) const {
    if (field.picture) return true;
    if (slot_.id != SlotId::ZOMK_3T || std::string_view(field.name) != "data") return false;
    // Looked up in the table and not among the values read so far, so it does not matter whether
    // "kind" or "data" is read first.
    const toml::node* kind = table.get("kind");
    // A missing kind counts as 0. One that is no integer gives false here, and its mistake is
    // reported when its own key is read.
    return !kind || (kind->as_integer() && kind->as_integer()->get() == 0);
  }

  bool SplitsLines(const SlotField& field) const {
    return (slot_.id == SlotId::ZOMK_PG && std::string_view(field.name) == "pager_text") ||
           (slot_.id == SlotId::ZOMK_TR && std::string_view(field.name) == "trainer_text");
  }

  // Checks that the content fits its room: a free text needs room for its
  // NUL as well, unless it already holds one or its field may fill the room.
  std::vector<uint8_t> CheckedContent(const SlotField& field, std::vector<uint8_t> bytes,
                                      const std::string& source) {
    if (bytes.size() > field.room) FailTooLarge(field, bytes.size(), source);
    // Larger content was refused above, so only an exact fit leaves no byte for the NUL: with a
    // room of 64, 63 bytes pass, and 64 pass only if one of them is 0.
    if (field.kind == FieldKind::kText && field.needs_nul && bytes.size() == field.room &&
        std::memchr(bytes.data(), 0, bytes.size()) == nullptr)
      Fail("text of " + std::to_string(bytes.size()) + " bytes" + source + " and its NUL do not fit its room of " +
           std::to_string(field.room) + " bytes");
    return bytes;
  }

  // Takes a size and not the bytes, so that ReadKey can report a file by the size its read gave.
  [[noreturn]] void FailTooLarge(const SlotField& field, uint64_t size, const std::string& source) const {
    const char* what = field.kind == FieldKind::kPayload && !field.textual ? "payload" : "text";
    Fail(std::string(what) + " of " + std::to_string(size) + " bytes" + source + " is larger than its room of " +
         std::to_string(field.room) + " bytes");
  }

  // These references are not owned, so what they refer to must outlive the reader. ReadManifest
  // keeps to this by using each reader within a single statement.
  const fs::path& manifest_;
  const fs::path& folder_;
  const SlotSchema& slot_;
  const ManifestOptions& options_;
  Manifest& out_;
  std::vector<LineError>& errors_;
  // Where the key now being read stands; Read sets both anew for each key.
  int64_t line_ = 0;
  std::string key_;
};

// Line `line` (from 1) of `text`, without its end.
std::string LineOf(const std::string& text, int line) {
  size_t from = 0;
  for (int n = 1; n < line; ++n) {
    from = text.find('\n', from);
    // The text has fewer lines than asked for.
    if (from == std::string::npos) return "";
    ++from;
  }
  // On a last line without LF, find gives npos; the length is then far too large and substr cuts
  // it to what is left. A CR before the LF stays in the result.
  return text.substr(from, text.find('\n', from) - from);
}

toml::table ParseManifest(const fs::path& path) {
  if (!fs::exists(path)) throw PackError(path.string() + ": no such manifest");
  const std::vector<uint8_t> bytes = ReadFileBytes(path, kManifestRoom, "a manifest");
  const std::string text(bytes.begin(), bytes.end());
  // Must run before toml::parse, which is not to see such characters. The line number is counted
  // by the scan itself, as there is no parser position yet.
  if (const StrayCharacter stray = FindStrayNonAscii(text); stray.line != 0) {
    const std::string where = path.string() + ":" + std::to_string(stray.line) + ": ";
    if (stray.in_string)
      throw PackError(where + "a character beyond ASCII inside a string: the player reads single-byte text, so put "
                              "such text in a file and name it with NAME_file (text1_file = \"greetings.txt\"), "
                              "whose bytes are stored as they are");
    throw PackError(where + "a character beyond ASCII outside a string or a comment");
  }
  // The parser's exception is turned into a PackError, the type that both ReadManifest and
  // ManifestFiles catch.
  try {
    return toml::parse(text, path.string());
  } catch (const toml::parse_error& error) {
    const int line = static_cast<int>(error.source().begin.line);
    std::string message = path.string() + ":" + std::to_string(line) + ":" +
                          std::to_string(error.source().begin.column) + ": " + std::string(error.description());
    // A Windows path in a basic string reads as escapes ("gfx\logo.png").
    if (LineOf(text, line).find("_file") != std::string::npos && LineOf(text, line).find('\\') != std::string::npos)
      message += " (a path with backslashes: write it with /, or in single quotes; a backslash is no folder separator here)";
    throw PackError(message);
  }
}

// A bare "pack.toml" has no parent path; "." stands in for it, so that joining a file name still
// gives a relative path.
fs::path ManifestFolder(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The mistakes in the order of their lines.
std::string JoinErrors(std::vector<LineError> errors) {
  // Needed because toml++ walks a table by key and not by place in the file. The sort is stable,
  // so mistakes on one line keep the order in which they were found.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const LineError& a, const LineError& b) { return a.line < b.line; });
  std::string text;
  for (size_t i = 0; i < errors.size() && i < static_cast<size_t>(kMostManifestErrors); ++i)
    text += (i == 0 ? "" : "\n") + errors[i].text;
  // With 23 mistakes, the first 20 by line are written, then "... and 3 more".
  if (errors.size() > static_cast<size_t>(kMostManifestErrors))
    text += "\n... and " + std::to_string(errors.size() - kMostManifestErrors) + " more";
  return text;
}

std::vector<std::string> SlotTags() {
  std::vector<std::string> tags;
  for (int i = 0; i < kSlotCount; ++i) tags.push_back(LayoutOf(SlotAt(i)).tag);
  return tags;
}

}  // namespace

Result<Manifest> ReadManifest(const fs::path& path, const ManifestOptions& options) {
  try {
    const toml::table root = ParseManifest(path);
    const fs::path folder = ManifestFolder(path);
    Manifest manifest;
    std::vector<LineError> errors;
    // An unknown tag or a value that is no table is noted and passed over, so the slots after it
    // are still checked.
    for (auto&& [key, node] : root) {
      const std::string tag(key.str());
      const int64_t line = node.source().begin.line;
      const std::string where = path.string() + ":" + std::to_string(line) + ": ";
      const std::optional<SlotId> id = SlotByTag(tag);
      if (!id) {
        const std::string near = NearestName(tag, SlotTags());
        errors.push_back({line, where + "unknown slot " + tag +
                                    (near.empty() ? " (slots are named by their tags, e.g. ZOMK_ST)"
                                                  : " (did you mean " + near + "?)")});
        continue;
      }
      const toml::table* table = node.as_table();
      if (!table) {
        errors.push_back({line, where + tag + ": expected a table of fields, got " + TypeName(node)});
        continue;
      }
      SlotReader(path, folder, SchemaOf(*id), options, manifest, errors).Read(*table);
    }
    // One error is enough to refuse the manifest; its notes and warnings are then dropped with it.
    if (!errors.empty()) return Result<Manifest>::Fail(JoinErrors(errors));
    return Result<Manifest>::Ok(std::move(manifest));
  } catch (const PackError& error) {
    return Result<Manifest>::Fail(error.what());
  }
}

// Works without the schema: unknown slots and unknown names ending in _file are listed as well.
// Entries of the wrong type are skipped without an error, as ReadManifest is the one to report
// them.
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
  // One path for each entry, in the same order, so a file named by two keys appears twice.
  for (const InputFile& file : *files.value) names.push_back(file.path);
  return Result<std::vector<fs::path>>::Ok(std::move(names));
}
