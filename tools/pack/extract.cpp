/*
 * Turns a block into a folder with a manifest and content files, then proves the result by
 * building it again. For each slot a SlotWriter walks the schema, adds manifest lines and queues
 * the contents that need a file of their own. ExtractBlock checks the targets, writes the queue,
 * and compares the rebuilt block with the original. The queue only points at bytes, so the block
 * has to stay in place during the call. A PackError on the way becomes a failed result, while an
 * inexact round trip is a success that carries a list of problems.
 */
#include "tools/pack/extract.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/template_slots.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/field_values.h"
#include "tools/pack/file_io.h"
#include "tools/pack/schema.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kLongestInlineText = 200;

// Leaves quoting and escaping to toml++, so quotes and backslashes in a text or file name still
// give valid TOML.
std::string TomlString(const std::string& text) {
  std::ostringstream out;
  out << toml::value<std::string>(text);
  return out.str();
}

// Expects no NaN: Float writes those as bits before it gets here.
std::string TomlFloat(float value) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  std::string text = ShortestFloat(value);
  // TOML takes a number without a point or exponent for an integer, so 2 is written as "2.0",
  // while "1e+20" stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// A text that reads well inside the manifest: one line of printable ASCII.
bool FitsInline(const uint8_t* bytes, size_t size) {
  if (size > kLongestInlineText) return false;
  for (size_t i = 0; i < size; ++i) {
    // A line break or tab also fails this test, which sends the text to a file with its bytes
    // unchanged.
    if (bytes[i] < 0x20 || bytes[i] > 0x7e) return false;
  }
  return true;
}

std::string PayloadExtension(const SlotField& field, const uint8_t* bytes, size_t size) {
  const std::string guessed = GuessExtension(bytes, size);
  // Only an unrecognized textual payload becomes "txt". A text that happens to start with "BM" is
  // still named "bmp".
  return field.textual && guessed == "bin" ? "txt" : guessed;
}

// A file the extract writes: its name in the folder and its bytes.
struct ExtractedFile {
  // The bytes are borrowed: they lie in the block or, for the manifest, in a string local to
  // ExtractBlock.
  std::string name;
  const uint8_t* bytes;
  uint32_t size;
};

// Serves a single slot. `files` is shared by the whole extract, but `manifest` takes just this
// slot's lines, so that ExtractBlock can see whether there were any.
struct SlotWriter {
  const uint8_t* slot_start;
  const SlotSchema& slot;
  std::vector<ExtractedFile>& files;
  std::ostringstream& manifest;

  // Bytes of a payload written to its file: up to its length or to its last
  // non-zero byte, whichever lies further.
  uint32_t PayloadFileSize(const SlotField& payload) const {
    // With a length of 10 and the last non-zero byte at index 13, 14 bytes are written, so the
    // tail is kept. With a length of 10 and data ending after 7 bytes, 10 are written, including
    // the zeros that the length covers.
    const uint32_t used = UsedLength(slot_start, slot, payload);
    const uint32_t stored = StoredLength(slot_start + payload.offset, payload.room);
    return used > stored ? used : stored;
  }

  std::string WriteContent(const SlotField& field, const uint8_t* bytes, uint32_t size,
                           const std::string& extension) const {
    const std::string name = std::string(slot.tag) + "." + field.name + "." + extension;
    files.push_back({name, bytes, size});
    return name;
  }

  void Int(const SlotField& field) const {
    const int32_t value = ReadInt32LE(slot_start + field.offset);
    if (const SlotField* payload = PayloadCountedBy(slot, field.name)) {
      // A length field equal to its payload file's size is filled in by
      // itself; any other value has to be written out.
      const uint32_t file_size = PayloadFileSize(*payload);
      // With a file of 14 bytes, a length of 14 is left out and a length of 10 is written. A
      // negative length turns into a huge unsigned number, matches no file size and is written
      // too. Without a file only 0 can be left out.
      if (file_size > 0 ? static_cast<uint32_t>(value) == file_size : value == 0) return;
    } else if (value == 0) {
      // Leaving out zeros relies on the build filling unnamed fields with zero. The rebuild in
      // ExtractBlock would show it if that stopped being so.
      return;
    }
    manifest << field.name << " = " << value << "\n";
  }

  void IntArray(const SlotField& field) const {
    // One non-zero entry writes the whole array, since an entry's place gives its meaning: 0, 5, 0
    // becomes [0, 5, 0].
    bool any = false;
    std::string entries;
    for (int i = 0; i < field.count; ++i) {
      const int32_t value = ReadInt32LE(slot_start + field.offset + 4 * i);
      any = any || value != 0;
      entries += (i ? ", " : "") + std::to_string(value);
    }
    if (any) manifest << field.name << " = [" << entries << "]\n";
  }

  void Float(const SlotField& field) const {
    const uint32_t bits = WordAt(slot_start, field.offset);
    // Tests the bits and not the value, because -0.0 (0x80000000) compares equal to 0 and would
    // otherwise be lost.
    if (bits == 0) return;
    const float value = FloatOfBits(bits);
    if (std::isnan(value)) {
      // A decimal text cannot carry the exact bits of a NaN, so they go out as hex. "0x7FC00001"
      // and its NUL need 11 of the 16 characters.
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", bits);
      manifest << field.name << "_bits = " << hex << "\n";
    } else {
      manifest << field.name << " = " << TomlFloat(value) << "\n";
    }
  }

  void Text(const SlotField& field) const {
    const uint8_t* room = slot_start + field.offset;
    const uint32_t stored = StoredLength(room, field.room);
    if (stored == 0) return;
    // Bytes after the NUL (or a room without one) only survive in a file.
    const std::string text = TextInRoom(room, field.room);
    // The sizes differ when something follows the first NUL: for "ab", NUL, "c" the text has 2
    // bytes but 4 are stored, so all 4 go to a file.
    if (text.size() == stored && FitsInline(room, stored)) {
      manifest << field.name << " = " << TomlString(text) << "\n";
    } else {
      manifest << field.name << "_file = " << TomlString(WriteContent(field, room, stored, "txt")) << "\n";
    }
  }

  void Payload(const SlotField& field) const {
    const uint32_t size = PayloadFileSize(field);
    // Nothing is counted and nothing is stored, so the payload gets neither a file nor a line.
    if (size == 0) return;
    const uint8_t* area = slot_start + field.offset;
    const std::string name = WriteContent(field, area, size, PayloadExtension(field, area, size));
    manifest << field.name << "_file = " << TomlString(name) << "\n";
  }

  void All() const {
    for (const SlotField& field : slot.fields) {
      switch (field.kind) {
        case FieldKind::kInt:
          field.count == 1 ? Int(field) : IntArray(field);
          break;
        case FieldKind::kFloat:
          Float(field);
          break;
        case FieldKind::kText:
          Text(field);
          break;
        case FieldKind::kPayload:
          Payload(field);
          break;
      }
    }
  }
};

// The first field whose bytes differ between two blocks.
std::string FirstDifference(const uint8_t* a, const uint8_t* b) {
  // The tag is compared apart from the fields. An empty result means that no tag and no field
  // differs.
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    const uint32_t base = LayoutOf(slot.id).block_offset;
    if (std::memcmp(a + base, b + base, kSlotTagSize) != 0) return std::string(slot.tag) + ": tag";
    for (const SlotField& field : slot.fields) {
      if (std::memcmp(a + base + field.offset, b + base + field.offset, FieldSize(field)) != 0)
        return std::string(slot.tag) + "." + field.name;
    }
  }
  return "";
}

// Refuses a folder that holds anything unless `force` is given; then
// only the files of the extract's names are written over.
void CheckFolder(const fs::path& dir, bool force) {
  std::error_code ec;
  // Looks at the link itself, so a dangling link counts as existing and is then refused as not
  // being a folder.
  const fs::file_status status = fs::symlink_status(dir, ec);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(fs::status(dir, ec))) throw PackError(dir.string() + ": is not a folder");
  if (force) return;
  std::vector<std::string> names;
  // A listing error also ends the loop, so `ec` has to be tested before the names are trusted to
  // be complete.
  for (fs::directory_iterator entry(dir, ec), end; !ec && entry != end; entry.increment(ec))
    names.push_back(entry->path().filename().string());
  if (ec) throw PackError(dir.string() + ": cannot list the folder: " + ec.message());
  if (names.empty()) return;
  // Directory order is unspecified, and sorting keeps the message stable. Five files a to e read
  // as "a, b, c and 2 more".
  std::sort(names.begin(), names.end());
  std::string held;
  for (size_t i = 0; i < names.size() && i < 3; ++i) held += (i ? ", " : "") + names[i];
  if (names.size() > 3) held += " and " + std::to_string(names.size() - 3) + " more";
  throw PackError(dir.string() + ": is not empty (it holds " + held +
                  "); extract into a new or empty folder, or give --force to write over the files of the same "
                  "names");
}

}  // namespace

Result<std::vector<std::string>> ExtractBlock(const uint8_t* block, const fs::path& dir,
                                              const std::string& source_name, bool force) {
  using Out = Result<std::vector<std::string>>;
  try {
    CheckFolder(dir, force);
    std::vector<ExtractedFile> files;
    std::ostringstream manifest;
    manifest << "# Extracted by marquee-pack from " << source_name << ".\n"
             << "# `marquee-pack build --keep-bytes` makes the same block from this manifest.\n";
    for (int i = 0; i < kSlotCount; ++i) {
      const SlotSchema& slot = SchemaOf(SlotAt(i));
      std::ostringstream fields;
      SlotWriter{block + LayoutOf(slot.id).block_offset, slot, files, fields}.All();
      // A slot whose fields were all left out gets no table at all.
      if (!fields.str().empty()) manifest << "\n[" << slot.tag << "]\n" << fields.str();
    }
    // Has to outlive the write loop below, which reads the manifest through a pointer into this
    // string.
    const std::string text = manifest.str();
    // Queued last and so written last: if an earlier file fails, no new manifest names files that
    // are not there.
    files.push_back({"manifest.toml", reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())});

    // Every name is checked before anything is written: a link or a folder
    // of an extracted file's name is never replaced, even with --force.
    const WriteOptions in_folder{.follow_links = false};
    // Called for its exceptions only. The folder need not exist yet, because a missing target
    // passes.
    for (const ExtractedFile& file : files) WriteTarget(dir / file.name, in_folder);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw PackError(dir.string() + ": cannot create the folder: " + ec.message());
    for (const ExtractedFile& file : files) WriteFileReplacing(dir / file.name, file.bytes, file.size, in_folder);
    const fs::path manifest_path = dir / "manifest.toml";

    std::vector<std::string> problems;
    // Reads back from the disk, so this tests the written files as well as the manifest text. Kept
    // bytes come first, as the strictest claim; the ordinary build is tried only once that one
    // matches exactly.
    const Result<std::vector<uint8_t>> rebuilt = BuildBlockFromManifest(manifest_path, ManifestOptions{.keep_bytes = true});
    if (!rebuilt.ok()) {
      problems.push_back("the extracted manifest does not build: " + rebuilt.error);
    } else if (std::memcmp(rebuilt.value->data(), block, kTemplateBlockSize) != 0) {
      problems.push_back("the extracted manifest builds a different block, first at " +
                         FirstDifference(rebuilt.value->data(), block));
    } else if (const Result<BuiltBlock> as_built = BuildBlock(manifest_path); !as_built.ok()) {
      problems.push_back("the extracted manifest gives the same block only with --keep-bytes:\n" + as_built.error);
    } else if (!as_built.value->manifest.notes.empty()) {
      std::string changes;
      for (const std::string& note : as_built.value->manifest.notes) changes += "\n" + note;
      problems.push_back("the extracted manifest gives the same block only with --keep-bytes; without it:" + changes);
    }
    // Problems do not undo anything: the files stay, and the caller has to look at the list as
    // well as at ok().
    return Out::Ok(std::move(problems));
  } catch (const PackError& error) {
    return Out::Fail(error.what());
  }
}
