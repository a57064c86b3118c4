// Forced into every C++ unit of the web tree: Debian's Emscripten 3.1.6
// ships a C++ library without std::bit_cast, which its compiler can do
// (__builtin_bit_cast).
#pragma once

#include <version>

#ifndef __cpp_lib_bit_cast
#include <type_traits>
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
