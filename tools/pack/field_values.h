// Reading fields back out of a block, and the small summaries that the dump
// and extract commands share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/schema.h"

uint32_t WordAt(const uint8_t* slot_start, uint32_t offset);
float FloatOfBits(uint32_t bits);
// The shortest decimal that reads back as the same float ("1.5", "1e+20").
std::string ShortestFloat(float value);

// Bytes of a room up to and including its last non-zero byte.
uint32_t StoredLength(const uint8_t* room, uint32_t size);

// The bytes of a payload that its length field stands for.
uint32_t UsedLength(const uint8_t* slot_start, const SlotSchema& slot, const SlotField& payload);

// Each byte as the character of the same code (single-byte text shown as
// Latin-1), so that every byte survives in UTF-8 output.
std::string Latin1ToUtf8(const uint8_t* bytes, size_t size);

// A file name extension for content that starts like a known file format,
// or "bin".
std::string GuessExtension(const uint8_t* bytes, size_t size);

uint64_t Fnv1a64(const uint8_t* bytes, size_t size);
