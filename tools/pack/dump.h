// Every slot's fields by name, as JSON.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

// One object per slot, in block order, with its fields in offset order:
// integers and floats as numbers (non-finite floats as strings such as
// "inf" or "nan(0x7fc00001)"), arrays as arrays, free texts as strings, and
// payloads as a summary object (counted texts with their text in full).
nlohmann::ordered_json DumpBlock(const uint8_t* block);
