// Fuzz input turned into a template block: every slot's header fields
// from the input's first bytes, in block order, then payload records
// (slot number, length, bytes) placed at the start of their slots'
// payloads; a record of length 0xFFFF fills its slot's whole room with
// the rest of the input, repeated. Tags are always in place, as the
// authoring tool writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A block of empty slots: the tags in place, every other byte 0.
std::vector<uint8_t> EmptyTemplateBlock();

std::vector<uint8_t> BlockFromFuzzInput(const uint8_t* data, size_t size);

// The inverse for seeds: a block's header fields and its non-empty
// payloads (at most `payload_bytes` of each) as fuzz input.
std::vector<uint8_t> FuzzInputFromBlock(const uint8_t* block, size_t payload_bytes);
