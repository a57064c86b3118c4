/*
 * Walks the headers of a PE file held in memory and returns the first problem it meets as a
 * phrase, or an empty string. PeImageProblem goes from the DOS header to the PE header, the
 * section table and each section's bytes. Read16 and Read32 do not check bounds, so each step must
 * show that the bytes exist before a later one reads them; the order of the checks matters.
 */
#include "tools/pack/pe_image.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeHeaderOffsetAt = 0x3c;  // e_lfanew
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;

uint32_t Read16(const std::vector<uint8_t>& file, size_t at) { return file[at] | file[at + 1] << 8; }

uint32_t Read32(const std::vector<uint8_t>& file, size_t at) {
  // The top byte is made unsigned before the shift, since 0x80 or more shifted by 24 does not fit
  // a signed int.
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

std::string Hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string FirstBytes(const std::vector<uint8_t>& file) {
  std::string text;
  for (size_t i = 0; i < 4 && i < file.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%s%02X", i ? " " : "", file[i]);
    text += byte;
  }
  return text;
}

}  // namespace

std::string PeImageProblem(const std::vector<uint8_t>& file, size_t block_offset, size_t block_size) {
  const std::string size = std::to_string(file.size()) + " bytes";
  if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z')
    return "holds a template block but is not a Windows executable (it starts with " + FirstBytes(file) +
           ", not \"MZ\")";
  if (file.size() < kDosHeaderSize) return "is cut off: its DOS header needs 64 bytes, the file has " + size;
  // Kept in 64 bits so that an offset near 0xFFFFFFFF cannot wrap round in the sum below and pass
  // as a small one.
  const uint64_t pe = Read32(file, kPeHeaderOffsetAt);
  if (pe + 4 + kCoffHeaderSize > file.size())
    return "is cut off: its PE header at " + Hex(pe) + " lies past the file's end (" + size + ")";
  if (std::memcmp(file.data() + pe, "PE\0\0", 4) != 0)
    return "is not a whole Windows executable: no PE header at " + Hex(pe) + ", where its DOS header points";
  const uint64_t coff = pe + 4;
  const uint32_t sections = Read16(file, coff + 2);
  // The table follows the optional header, whose size stands at offset 16 of the COFF header. With
  // the PE header at 0x80 and an optional header of 0xE0 bytes: 0x84 + 0x14 + 0xE0 = 0x178.
  const uint64_t table = coff + kCoffHeaderSize + Read16(file, coff + 16);
  if (sections == 0) return "is not a whole Windows executable: its PE header lists no sections";
  if (table + uint64_t{sections} * kSectionHeaderSize > file.size())
    return "is cut off: its table of " + std::to_string(sections) + " sections at " + Hex(table) +
           " runs past the file's end (" + size + ")";
  bool block_inside = false;
  for (uint32_t i = 0; i < sections; ++i) {
    const uint64_t header = table + uint64_t{i} * kSectionHeaderSize;
    // A name of eight characters fills its field and has no terminating zero, hence the bounded
    // length.
    const std::string name(reinterpret_cast<const char*>(file.data() + header),
                           strnlen(reinterpret_cast<const char*>(file.data() + header), 8));
    const uint64_t raw_size = Read32(file, header + 16), raw_at = Read32(file, header + 20);
    // A section without bytes in the file, such as uninitialised data, has no end to check and
    // cannot hold the block.
    if (raw_size == 0) continue;
    if (raw_at + raw_size > file.size())
      return "is cut off: its section " + name + " ends at " + Hex(raw_at + raw_size) + ", the file at " +
             Hex(file.size());
    // The block must fit in one section whole: a section at 0x400 of 0x200 bytes takes 0x100 bytes
    // at 0x500, but not at 0x501. The loop goes on after a match, so that later sections are still
    // checked for being cut off.
    block_inside = block_inside || (block_offset >= raw_at && block_offset + block_size <= raw_at + raw_size);
  }
  if (!block_inside)
    return "is not an executable the player can be made from: its template block at " + Hex(block_offset) +
           " lies outside every section, where the player does not see it";
  return "";
}
