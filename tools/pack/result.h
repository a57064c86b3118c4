// What a library operation gives back: a value, or a message that says what
// was wrong (naming the slot, the field and the file concerned).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

template <typename T>
struct Result {
  std::optional<T> value;
  std::string error;

  bool ok() const { return value.has_value(); }
  static Result Ok(T v) { return Result{std::move(v), {}}; }
  static Result Fail(std::string message) { return Result{std::nullopt, std::move(message)}; }
};

// Raised inside the library and turned into a Result at its entry points.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
