// Little-endian values and NUL-terminated names inside a byte range, for
// the model readers. Callers check that the bytes lie inside the data.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t I32At(const uint8_t* p) { return static_cast<int32_t>(U32At(p)); }

inline float F32At(const uint8_t* p) {
  const uint32_t bits = U32At(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The name that starts at `at`, ending at its NUL or at `end`; `next` is
// the first byte after the NUL (or `end` when there is none).
struct NameInRange {
  std::string name;
  size_t next;
};

inline NameInRange NameAt(const uint8_t* data, size_t at, size_t end) {
  size_t stop = at;
  while (stop < end && data[stop] != 0) ++stop;
  return NameInRange{std::string(reinterpret_cast<const char*>(data + at), stop - at), stop < end ? stop + 1 : end};
}
