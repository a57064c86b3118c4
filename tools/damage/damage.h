// Damage done to a good template block, for the corrupted-template runs:
// one kind of damage at a time (or several at once), placed at random from
// a seed so that every damaged template can be made again. Platform-free.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/template_slots.h"

enum class DamageKind {
  kFieldValue,       // a header field gets an odd value (extremes, negative, float bits)
  kLengthBeyondRoom, // a length field says more than the payload's room
  kLengthNegative,   // a length field below zero
  kTruncated,        // a payload cut short: its end zeroed, its length kept
  kWrongType,        // another kind of payload (a module where a picture goes)
  kUnterminated,     // a text filling its whole room, without its NUL
  kEffectCut,        // an effect source cut in the middle
  kModelChunks,      // a model whose chunk lengths or counts lie
  kPayloadBytes,     // runs of bytes of a payload overwritten
  kSeveral,          // three to six of the above at once
};
constexpr int kDamageKinds = 10;

const char* DamageKindName(DamageKind kind);

// What a slot's payload holds.
enum class PayloadKind { kNone, kPicture, kModule, kModel, kEffect, kCountedText, kFreeText };
PayloadKind PayloadKindOf(SlotId slot);

// Effect sources to plant where a template has none (so that cutting one
// has something to cut).
struct DamageSources {
  std::vector<std::string> effects;
};

// Damages `block` (a whole template block) once with `kind`, using `rng`;
// a line that says what was done. A kind that finds nothing to damage in
// this block falls back to a field value.
std::string DamageBlock(std::vector<uint8_t>& block, DamageKind kind, std::mt19937& rng, const DamageSources& sources);

// Damaged template number `index` made from the template `source` names
// (the kinds taken in turn, the seed from the name and the number: the same
// block every time); what was done, after the kind's name.
std::string DamageTemplate(std::vector<uint8_t>& block, const std::string& source, int index,
                           const DamageSources& sources);

// The bytes of a slot's payload in use: its length field, within the room
// (the room when it has no length field: up to the last byte that is not 0).
uint32_t UsedPayload(const std::vector<uint8_t>& block, SlotId slot);
