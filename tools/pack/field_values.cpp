/*
 * Decodes raw slot bytes into numbers, lengths and text, and sums up contents by file type or
 * hash. The functions keep no state and rely on the caller for valid offsets and sizes.
 */
#include "tools/pack/field_values.h"

#include <charconv>
#include <cstring>

#include "app/template_slots.h"

uint32_t WordAt(const uint8_t* slot_start, uint32_t offset) {
  return static_cast<uint32_t>(ReadInt32LE(slot_start + offset));
}

float FloatOfBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string ShortestFloat(float value) {
  char text[32];
  // to_chars writes no NUL, so the returned end marks the length. The shortest form of any float
  // fits in 32 characters.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Zeros between data count, trailing ones do not: 41 00 42 00 00 gives 3, and an all-zero room
// gives 0.
uint32_t StoredLength(const uint8_t* room, uint32_t size) {
  while (size > 0 && room[size - 1] == 0) --size;
  return size;
}

uint32_t UsedLength(const uint8_t* slot_start, const SlotSchema& slot, const SlotField& payload) {
  // The payload has to name a length field that exists in the same slot.
  const SlotField* length = FindField(slot, payload.length_field);
  return UsedPayloadLength(ReadInt32LE(slot_start + length->offset), payload.room);
}

std::string Latin1ToUtf8(const uint8_t* bytes, size_t size) {
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = bytes[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Codes from 0x80 take two bytes in UTF-8: 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string GuessExtension(const uint8_t* bytes, size_t size) {
  struct Magic {
    size_t at;
    const char* bytes;
    size_t length;
    const char* extension;
  };
  static const Magic kMagics[] = {
      {0, "\x89PNG\r\n\x1a\n", 8, "png"},
      {0, "\xff\xd8\xff", 3, "jpg"},
      {0, "GIF8", 4, "gif"},
      {0, "BM", 2, "bmp"},
      {0, "DDS ", 4, "dds"},
      {0, "xof ", 4, "x"},
      {0, "BB3D", 4, "b3d"},
      {0, "MM", 2, "3ds"},
      {0, "Extended Module: ", 17, "xm"},
      {0, "IMPM", 4, "it"},
      {44, "SCRM", 4, "s3m"},
      {1080, "M.K.", 4, "mod"},
  };
  // The first match wins. The size test comes first so that short content is not read past its
  // end; "mod" needs at least 1084 bytes.
  for (const Magic& magic : kMagics) {
    if (size >= magic.at + magic.length && std::memcmp(bytes + magic.at, magic.bytes, magic.length) == 0)
      return magic.extension;
  }
  return "bin";
}

uint64_t Fnv1a64(const uint8_t* bytes, size_t size) {
  // FNV-1a mixes each byte in before multiplying. Empty input returns this starting value.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}
