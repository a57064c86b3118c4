/*
 * Writes the slot schema out for readers, as indented text for one slot (FieldsText) or as
 * Markdown tables for all of them (ManualSlotsMarkdown). Both take a field's key and kind from the
 * same two helpers, so they agree on these. WriteManual puts the tables between two marker
 * comments of an existing manual and leaves the rest of its text as it was.
 */
#include "tools/pack/manual.h"

#include <algorithm>

#include "tools/pack/file_io.h"

// WriteManual looks for both markers by their exact text, so a manual that holds an older wording
// is refused until its markers are changed too.
const char kManualBegin[] =
    "<!-- The slots below are written from tools/pack/schema.cpp by `marquee-pack fields --manual "
    "tools/pack/MANIFEST.md`: change the meanings there. -->";
const char kManualEnd[] = "<!-- End of the slots written from the schema. -->";

namespace {

std::string Kind(const SlotField& field) {
  switch (field.kind) {
    case FieldKind::kInt:
      return field.count > 1 ? "int array of " + std::to_string(field.count) : "int";
    case FieldKind::kFloat:
      return "float";
    case FieldKind::kText:
      return "text, room " + std::to_string(field.room) + (field.needs_nul ? " with its NUL" : "");
    case FieldKind::kPayload:
      return std::string(field.textual ? "counted text" : "payload") + ", room " + std::to_string(field.room) +
             ", length in " + field.length_field;
  }
  return "";
}

// The manifest key of a field: NAME, or NAME_file for payloads that come
// from files only.
std::string Keys(const SlotField& field) {
  // Has to agree with ReadKey in manifest.cpp, which takes a payload inline only when it is
  // textual.
  if (field.kind == FieldKind::kText || (field.kind == FieldKind::kPayload && field.textual))
    return std::string(field.name) + " or " + field.name + "_file";
  if (field.kind == FieldKind::kPayload) return std::string(field.name) + "_file";
  return field.name;
}

// `text` broken into lines of at most `width` characters, each after `indent`.
std::string Wrapped(const std::string& text, size_t width, const std::string& indent) {
  // Fills each line with as many words as fit. `width` leaves out the indent: 76 with an indent of
  // 6 gives lines of up to 82 characters.
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The 1 is the space before the word. With a width of 10, "one two three" breaks before
    // "three", as 7 + 1 + 5 is 13. A word longer than the width stays whole on a line of its own.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

std::string Escaped(std::string text) {
  // A bare | would end the table cell. Stepping by 2 passes the new backslash and the | itself,
  // which would otherwise be found again without end: "a|b" becomes "a\|b" and the search goes on
  // at "b".
  for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\|");
  return text;
}

}  // namespace

std::string FieldsText(const SlotSchema& slot) {
  std::string out = std::string(slot.tag) + ": " + slot.about + "\n";
  for (const SlotField& field : slot.fields) {
    out += "\n  " + Keys(field) + " (offset " + std::to_string(field.offset) + ", " + Kind(field) + ")\n";
    out += Wrapped(field.meaning, 76, "      ");
  }
  return out;
}

std::string ManualSlotsMarkdown() {
  std::string out;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    out += "\n#### `" + std::string(slot.tag) + "`: " + slot.about + "\n\n";
    out += "| key | offset | kind | meaning |\n|---|---|---|---|\n";
    for (const SlotField& field : slot.fields) {
      std::string key = "`" + std::string(field.name) + "`";
      if (Keys(field) != field.name) {
        key = "`" + Keys(field) + "`";
        // Closes and reopens the code marks around the "or", so that `source or source_file`
        // becomes `source` or `source_file`.
        for (size_t at = 0; (at = key.find(" or ", at)) != std::string::npos; at += 8) key.replace(at, 4, "` or `");
      }
      out += "| " + key + " | " + std::to_string(field.offset) + " | " + Kind(field) + " | " + Escaped(field.meaning) +
             " |\n";
    }
  }
  return out;
}

Result<std::string> WriteManual(const std::filesystem::path& manual) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(manual, kManifestRoom, "a manual");
    std::string text(bytes.begin(), bytes.end());
    const size_t begin = text.find(kManualBegin), end = text.find(kManualEnd);
    // The markers must both be there and in order, or the replaced length below would be wrong.
    // Nothing has been written at this point, so a refused manual stays as it is.
    if (begin == std::string::npos || end == std::string::npos || end < begin)
      return Result<std::string>::Fail(manual.string() + ": no lines marking the slots written from the schema");
    // Starts after the first marker and stops before the second, so both survive and the command
    // can be run again; with an unchanged schema it gives the same text.
    const size_t from = begin + std::string(kManualBegin).size();
    text.replace(from, end - from, "\n" + ManualSlotsMarkdown() + "\n");
    WriteFileReplacing(manual, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return Result<std::string>::Ok(manual.string() + ": the slots written from the schema\n");
  } catch (const PackError& error) {
    return Result<std::string>::Fail(error.what());
  }
}
