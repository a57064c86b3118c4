/*
 * Damages a template block in place and returns a line telling what was done. DamageTemplate turns
 * a name and a number into a seed and a kind, and DamageBlock carries that kind out, calling a
 * helper for the longer ones. A helper returns an empty text when the block offers it nothing to
 * damage, and DamageBlock then changes a header field instead. The generator is passed by
 * reference through all of them, so the result depends on the number and order of draws: adding,
 * removing or moving one changes which damage a given seed yields. The block keeps its size
 * throughout.
 */
#include "tools/damage/damage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// `block` must span the whole slot layout, as the offset is added without a check.
uint8_t* SlotBytes(std::vector<uint8_t>& block, SlotId slot) { return block.data() + LayoutOf(slot).block_offset; }

// `offset` counts from the slot's start, not from its payload. Writing byte by byte gives
// little-endian order on every host and needs no alignment.
void SetInt(std::vector<uint8_t>& block, SlotId slot, uint32_t offset, int32_t value) {
  uint8_t* p = SlotBytes(block, slot) + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

uint8_t* Payload(std::vector<uint8_t>& block, SlotId slot) {
  return SlotBytes(block, slot) + LayoutOf(slot).payload_offset;
}

// A result from 0 to n - 1, or 0 without a draw when n is 0. The standard fixes the numbers
// mt19937 yields but not how its distributions use them, so the plain remainder gives the same
// pick with every library.
uint32_t Below(std::mt19937& rng, uint32_t n) { return n ? static_cast<uint32_t>(rng() % n) : 0; }

int32_t FloatBits(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// A value a field should never hold, or one at the edge of what it holds.
int32_t OddValue(std::mt19937& rng) {
  // The whole table is built on each call, so four draws are spent whichever entry is picked:
  // three for random entries, the last for the index. Below(rng, 21) - 10 gives -10 to 10.
  const int32_t values[] = {0,
                            -1,
                            1,
                            std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max(),
                            65535,
                            1 << 24,
                            -65536,
                            static_cast<int32_t>(rng()),
                            static_cast<int32_t>(Below(rng, 21)) - 10,
                            static_cast<int32_t>(Below(rng, 5000)),
                            0x7FC00000,  // NaN
                            0x7F800000,  // infinity
                            FloatBits(-1e30f),
                            FloatBits(1e30f),
                            FloatBits(-0.5f)};
  return values[Below(rng, sizeof values / sizeof values[0])];
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

std::string Tag(SlotId slot) { return LayoutOf(slot).tag; }

// The slots that match, in block order.
template <typename Test>
std::vector<SlotId> SlotsWhere(Test test) {
  // The fixed order matters, because PickSlot chooses by index into this list.
  std::vector<SlotId> slots;
  for (int i = 0; i < kSlotCount; ++i)
    if (test(SlotAt(i))) slots.push_back(SlotAt(i));
  return slots;
}

// Offsets count from the slot's tag, so 0 can stand for "no length field".
bool HasLengthField(SlotId slot) { return LayoutOf(slot).length_offset != 0; }

// A slot from the list, or false when it is empty.
bool PickSlot(const std::vector<SlotId>& slots, std::mt19937& rng, SlotId& slot) {
  // On an empty list `slot` keeps the caller's value and no draw is made.
  if (slots.empty()) return false;
  slot = slots[Below(rng, static_cast<uint32_t>(slots.size()))];
  return true;
}

// Does nothing for a slot without a length field, so callers need not test for one.
void SetLength(std::vector<uint8_t>& block, SlotId slot, int32_t length) {
  if (HasLengthField(slot)) SetInt(block, slot, LayoutOf(slot).length_offset, length);
}

// Puts `bytes` at the start of the slot's payload (as much as fits) and
// sets the length field to their count; the rest of the room is zeroed.
void PutPayload(std::vector<uint8_t>& block, SlotId slot, const uint8_t* bytes, size_t count) {
  const SlotLayout& layout = LayoutOf(slot);
  const size_t n = std::min<size_t>(count, layout.payload_room);
  std::vector<uint8_t> copy(bytes, bytes + n);  // the source may lie in the same block
  uint8_t* payload = Payload(block, slot);
  std::memset(payload, 0, layout.payload_room);
  std::memcpy(payload, copy.data(), n);
  // The length is the full count even when less was copied: 1500 bytes put into a room of 1000
  // leave 1000 bytes and a length of 1500.
  SetLength(block, slot, static_cast<int32_t>(count));
}

// The fallback of DamageBlock, so it must return a text in every case.
std::string FieldValue(std::vector<uint8_t>& block, std::mt19937& rng) {
  SlotId slot = SlotId::ZOMK_ST;
  PickSlot(SlotsWhere([](SlotId s) { return LayoutOf(s).header_fields > 0; }), rng, slot);
  const int field = static_cast<int>(Below(rng, static_cast<uint32_t>(LayoutOf(slot).header_fields)));
  // The fields are 32 bits wide and follow the tag directly, so field 3 lies 12 bytes after the
  // tag's end.
  const uint32_t offset = kSlotTagSize + 4u * static_cast<uint32_t>(field);
  const int32_t value = OddValue(rng);
  SetInt(block, slot, offset, value);
  return Tag(slot) + " field at " + std::to_string(offset) + " = " + Hex(static_cast<uint32_t>(value));
}

// A text of printable characters with a few control and high bytes, and
// no NUL.
void FillText(uint8_t* text, uint32_t count, std::mt19937& rng) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t r = Below(rng, 100);
    // Of 100 draws, 0 to 89 give codes 32 to 126, 90 to 94 give 1 to 31, and the rest 128 to 255.
    // None of the ranges contains 0, which Unterminated depends on.
    text[i] = static_cast<uint8_t>(r < 90 ? 32 + Below(rng, 95) : r < 95 ? 1 + Below(rng, 31) : 128 + Below(rng, 128));
  }
}

// The start of every chunk of a 3DS file, walking the containers (main,
// editor, object, mesh, material) and skipping an object's name.
void Chunks3ds(const uint8_t* data, uint32_t begin, uint32_t end, int depth, std::vector<uint32_t>& out) {
  // The data may already be damaged when kSeveral runs several kinds in a row, so the walk limits
  // its depth and the number of chunks it collects.
  uint32_t at = begin;
  while (at + 6 <= end && depth < 8 && out.size() < 10000) {
    const uint32_t id = data[at] | data[at + 1] << 8;
    const uint32_t length = static_cast<uint32_t>(ReadInt32LE(data + at + 2));
    // A 3DS length includes the 6 bytes of id and length. A smaller one could keep the loop from
    // advancing, and a larger one than the space left would lead out of the parent, so either ends
    // the walk at this level.
    if (length < 6 || length > end - at) return;
    out.push_back(at);
    uint32_t inside = at + 6;
    // Stops just past the name's NUL, or at the chunk's end if there is none. An object at 100 of
    // length 40 named "Box" has its name at 106 to 109, so its children are sought from 110 up to
    // 140.
    if (id == 0x4000)
      while (inside < at + length && data[inside++] != 0) {
      }
    if (id == 0x4D4D || id == 0x3D3D || id == 0x4000 || id == 0x4100 || id == 0xAFFF || id == 0xA200)
      Chunks3ds(data, inside, at + length, depth + 1, out);
    at += length;
  }
}

// The start of every B3D chunk: its four-letter tag and length, wherever
// one of the format's tags stands.
void ChunksB3d(const uint8_t* data, uint32_t end, std::vector<uint32_t>& out) {
  static const char* const tags[] = {"BB3D", "TEXS", "BRUS", "NODE", "MESH", "VRTS", "TRIS", "ANIM", "BONE", "KEYS"};
  // Every byte position is tried instead of following the lengths, so chunks are found even after
  // a length has been damaged. Stopping 8 bytes before the end leaves room for the tag and the
  // length that ModelChunks reads.
  for (uint32_t at = 0; at + 8 <= end; ++at)
    for (const char* tag : tags)
      if (std::memcmp(data + at, tag, 4) == 0) out.push_back(at);
}

std::string ModelChunks(std::vector<uint8_t>& block, std::mt19937& rng) {
  const SlotId slot = SlotId::ZOMK_3D;
  const uint32_t used = UsedPayload(block, slot);
  uint8_t* model = Payload(block, slot);
  // Checked before the comparison with "BB3D" reads the first four bytes.
  if (used < 8) return "";
  std::vector<uint32_t> chunks;
  const bool b3d = std::memcmp(model, "BB3D", 4) == 0;
  const int header = b3d ? 4 : 2;  // the length's place after the chunk's start
  if (b3d) ChunksB3d(model, used, chunks);
  else if (model[0] == 0x4D && model[1] == 0x4D) Chunks3ds(model, 0, used, 0, chunks);
  // Also the way out for a model that is neither B3D nor 3DS, as no walk has run for it.
  if (chunks.empty()) return "";
  const uint32_t at = chunks[Below(rng, static_cast<uint32_t>(chunks.size()))];
  // Within the used bytes, because both walks list only starts that have a full id and length
  // behind them.
  const uint32_t length = static_cast<uint32_t>(ReadInt32LE(model + at + header));
  std::string what = std::string(b3d ? "B3D" : "3DS") + " chunk at " + std::to_string(at);
  switch (Below(rng, 5)) {
    case 0: {  // a length past its parent, or an extreme one
      // The first entry adds 1 to 100000 to the present length. 0, 1 and 5 are less than a 3DS
      // chunk's own 6-byte header, and 7 leaves a single byte of contents.
      const uint32_t lengths[] = {length + 1 + Below(rng, 100000), 0x7FFFFFFF, 0xFFFFFFFF, 0, 1, 5, 7};
      const uint32_t v = lengths[Below(rng, 7)];
      SetInt(block, slot, LayoutOf(slot).payload_offset + at + header, static_cast<int32_t>(v));
      return what + " length " + Hex(v);
    }
    case 1: {  // the first count inside it (vertex, face, texture-vertex counts sit there)
      // For a chunk at 100 this is 106 in a 3DS file, right after the header, and 112 in a B3D
      // file, after the 8-byte header and the first four bytes of contents.
      const uint32_t count_at = at + header + 4 + (b3d ? 4 : 0);
      if (count_at + 2 > used) return "";
      model[count_at] = model[count_at + 1] = 0xFF;
      // B3D integers have four bytes, so the value becomes 0x7F7FFFFF, huge but still positive;
      // the 3DS count has two and becomes 65535.
      if (b3d && count_at + 4 <= used) model[count_at + 2] = model[count_at + 3] = 0x7F;
      return what + " count at " + std::to_string(count_at) + " made huge";
    }
    case 2: {  // the file ends inside the chunk
      // The cut stays inside both the chunk and the used bytes: at 100 with length 50 and 120
      // bytes used, it falls from 100 to 119. For a length of 0 it falls on the chunk's start.
      const uint32_t cut = at + Below(rng, std::max<uint32_t>(1, std::min(length, used - at)));
      std::memset(model + cut, 0, used - cut);
      SetLength(block, slot, static_cast<int32_t>(cut));
      return what + " cut at " + std::to_string(cut);
    }
    case 3:  // another chunk's id
      // Two bytes are the whole id in a 3DS file, but only the first two letters of a B3D tag.
      model[at] = static_cast<uint8_t>(rng());
      model[at + 1] = static_cast<uint8_t>(rng());
      return what + " id changed";
    default: {  // its contents overwritten
      // Capping the length at 4096 before the addition keeps a huge damaged length from wrapping
      // the sum round.
      const uint32_t from = at + 6, to = std::min(used, at + std::min<uint32_t>(length, 4096));
      for (uint32_t i = from; i < to; ++i) model[i] = static_cast<uint8_t>(rng());
      return what + " contents overwritten";
    }
  }
}

std::string EffectCut(std::vector<uint8_t>& block, std::mt19937& rng, const DamageSources& sources) {
  SlotId slot = SlotId::ZOMK_ST;
  std::vector<SlotId> effects = SlotsWhere([&](SlotId s) { return PayloadKindOf(s) == PayloadKind::kEffect; });
  PickSlot(effects, rng, slot);
  std::string what = Tag(slot);
  uint32_t used = UsedPayload(block, slot);
  if (used == 0 && !sources.effects.empty()) {
    const std::string& effect = sources.effects[Below(rng, static_cast<uint32_t>(sources.effects.size()))];
    PutPayload(block, slot, reinterpret_cast<const uint8_t*>(effect.data()), effect.size());
    // Read again, since PutPayload keeps no more of the source than the slot has room for.
    used = UsedPayload(block, slot);
    what += " given an effect,";
  }
  if (used < 2) return "";
  // From 1 to used - 1, so at least one byte stays and at least one goes: 10 used bytes are cut at
  // 1 to 9. This is why fewer than 2 bytes are refused above.
  const uint32_t cut = 1 + Below(rng, used - 1);
  std::memset(Payload(block, slot) + cut, 0, used - cut);
  // The length either follows the cut or still names the whole source.
  if (Below(rng, 2)) SetLength(block, slot, static_cast<int32_t>(cut));
  return what + " cut at " + std::to_string(cut) + " of " + std::to_string(used);
}

std::string Unterminated(std::vector<uint8_t>& block, std::mt19937& rng) {
  SlotId slot = SlotId::ZOMK_ST;
  PickSlot(SlotsWhere([](SlotId s) {
             const PayloadKind k = PayloadKindOf(s);
             return k == PayloadKind::kCountedText || k == PayloadKind::kFreeText || k == PayloadKind::kEffect;
           }),
           rng, slot);
  const SlotLayout& layout = LayoutOf(slot);
  uint8_t* text = Payload(block, slot);
  uint32_t room = layout.payload_room;
  std::string what = Tag(slot);
  if (slot == SlotId::ZOMK_TX) {  // one of its four texts of 1,024 bytes
    // Only one of the four is overwritten: a draw of 2 fills bytes 2048 to 3071 and is reported as
    // text 3.
    const uint32_t which = Below(rng, 4);
    text += 1024 * which;
    room = 1024;
    what += " text " + std::to_string(which + 1);
  }
  FillText(text, room, rng);
  const int32_t lengths[] = {static_cast<int32_t>(room), static_cast<int32_t>(room) + 1,
                             std::numeric_limits<int32_t>::max()};
  // The draw is made for slots without a length field too, although SetLength then ignores it.
  const int32_t length = lengths[Below(rng, 3)];
  SetLength(block, slot, length);
  return what + " filled to its room (" + std::to_string(room) + " bytes) without a NUL" +
         (HasLengthField(slot) ? ", length " + std::to_string(length) : "");
}

std::string WrongType(std::vector<uint8_t>& block, std::mt19937& rng, const DamageSources& sources) {
  SlotId target = SlotId::ZOMK_ST;
  PickSlot(SlotsWhere([](SlotId s) { return PayloadKindOf(s) != PayloadKind::kNone; }), rng, target);
  const PayloadKind kind = PayloadKindOf(target);
  // A donor must hold another kind of payload than the target and have bytes in use, so the target
  // is never its own donor.
  std::vector<SlotId> donors = SlotsWhere([&](SlotId s) {
    const PayloadKind k = PayloadKindOf(s);
    return k != PayloadKind::kNone && k != kind && UsedPayload(block, s) > 0;
  });
  SlotId donor = SlotId::ZOMK_ST;
  if (PickSlot(donors, rng, donor)) {
    const uint32_t used = UsedPayload(block, donor);
    // The donor's pointer stays valid because PutPayload writes into the block without resizing
    // it. A donor larger than the target's room also leaves a length beyond that room.
    PutPayload(block, target, Payload(block, donor), used);
    return Tag(target) + " given " + Tag(donor) + "'s payload (" + std::to_string(used) + " bytes)";
  }
  // With no donor an effect source is planted, except in an effect slot, where it would not be a
  // wrong type.
  if (kind == PayloadKind::kEffect || sources.effects.empty()) return "";
  const std::string& effect = sources.effects[Below(rng, static_cast<uint32_t>(sources.effects.size()))];
  PutPayload(block, target, reinterpret_cast<const uint8_t*>(effect.data()), effect.size());
  return Tag(target) + " given an effect source";
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name.
const char* DamageKindName(DamageKind kind) {
  switch (kind) {
    case DamageKind::kFieldValue: return "field-value";
    case DamageKind::kLengthBeyondRoom: return "length-beyond-room";
    case DamageKind::kLengthNegative: return "length-negative";
    case DamageKind::kTruncated: return "truncated";
    case DamageKind::kWrongType: return "wrong-type";
    case DamageKind::kUnterminated: return "unterminated-text";
    case DamageKind::kEffectCut: return "effect-cut";
    case DamageKind::kModelChunks: return "model-chunks";
    case DamageKind::kPayloadBytes: return "payload-bytes";
    case DamageKind::kSeveral: return "several";
  }
  return "?";
}

PayloadKind PayloadKindOf(SlotId slot) {
  switch (slot) {
    case SlotId::ZOMK_MU: return PayloadKind::kModule;
    case SlotId::ZOMK_3D: return PayloadKind::kModel;
    case SlotId::ZOMK_SH: case SlotId::ZOMK_VS: case SlotId::ZOMK_3T: case SlotId::ZOMK_ND: return PayloadKind::kEffect;
    case SlotId::ZOMK_PG: case SlotId::ZOMK_TR: return PayloadKind::kCountedText;
    case SlotId::ZOMK_ST: case SlotId::ZOMK_TX: case SlotId::ZOMK_EX: return PayloadKind::kFreeText;
    // A slot not listed above counts as a picture as soon as it has payload room, so a new slot
    // with any other contents needs its own case here.
    default: return LayoutOf(slot).payload_room ? PayloadKind::kPicture : PayloadKind::kNone;
  }
}

uint32_t UsedPayload(const std::vector<uint8_t>& block, SlotId slot) {
  const SlotLayout& layout = LayoutOf(slot);
  if (!layout.payload_room) return 0;
  const uint8_t* tag = block.data() + layout.block_offset;
  if (layout.length_offset) return UsedPayloadLength(ReadInt32LE(tag + layout.length_offset), layout.payload_room);
  // Trailing zeros count as unused: "abc" in an otherwise zeroed room of 1024 gives 3, and an
  // all-zero room gives 0. Zeros before the last non-zero byte are counted.
  uint32_t used = layout.payload_room;
  while (used > 0 && tag[layout.payload_offset + used - 1] == 0) --used;
  return used;
}

std::string DamageBlock(std::vector<uint8_t>& block, DamageKind kind, std::mt19937& rng, const DamageSources& sources) {
  std::string done;
  SlotId slot = SlotId::ZOMK_ST;
  // Only slots with a length field and bytes in use qualify, so the cases below can take
  // UsedPayload as at least 1. kSeveral calls this function again for each damage, which renews
  // the list after every change.
  const auto with_payload = SlotsWhere([&](SlotId s) { return HasLengthField(s) && UsedPayload(block, s) > 0; });
  switch (kind) {
    // `done` stays empty, which leads to FieldValue at the end, the same path a kind takes when it
    // finds nothing to damage.
    case DamageKind::kFieldValue: break;
    case DamageKind::kLengthBeyondRoom:
      if (PickSlot(with_payload, rng, slot)) {
        const uint32_t room = LayoutOf(slot).payload_room;
        // For a room of 1000 the choices are 1001, something from 1001 to 1049576, and the largest
        // int.
        const int32_t lengths[] = {static_cast<int32_t>(room + 1), static_cast<int32_t>(room + 1 + Below(rng, 1 << 20)),
                                   std::numeric_limits<int32_t>::max()};
        const int32_t length = lengths[Below(rng, 3)];
        SetLength(block, slot, length);
        done = Tag(slot) + " length " + std::to_string(length) + " (room " + std::to_string(room) + ")";
      }
      break;
    case DamageKind::kLengthNegative:
      if (PickSlot(with_payload, rng, slot)) {
        const int32_t lengths[] = {-1, std::numeric_limits<int32_t>::min(), -static_cast<int32_t>(1 + Below(rng, 1 << 20))};
        const int32_t length = lengths[Below(rng, 3)];
        SetLength(block, slot, length);
        done = Tag(slot) + " length " + std::to_string(length);
      }
      break;
    case DamageKind::kTruncated:
      if (PickSlot(with_payload, rng, slot)) {
        const uint32_t used = UsedPayload(block, slot);
        // Unlike in EffectCut the cut may be 0, which zeroes the whole used payload.
        const uint32_t cut = Below(rng, used);
        std::memset(Payload(block, slot) + cut, 0, used - cut);
        done = Tag(slot) + " payload cut at " + std::to_string(cut) + " of " + std::to_string(used);
      }
      break;
    case DamageKind::kWrongType: done = WrongType(block, rng, sources); break;
    case DamageKind::kUnterminated: done = Unterminated(block, rng); break;
    case DamageKind::kEffectCut: done = EffectCut(block, rng, sources); break;
    case DamageKind::kModelChunks: done = ModelChunks(block, rng); break;
    case DamageKind::kPayloadBytes:
      if (PickSlot(with_payload, rng, slot)) {
        const uint32_t used = UsedPayload(block, slot);
        const int runs = 1 + static_cast<int>(Below(rng, 8));
        for (int r = 0; r < runs; ++r) {
          // A run has 1 to 64 bytes and ends with the used part at the latest: at 90 of 100 used
          // bytes it covers no more than 10. Runs may overlap.
          const uint32_t at = Below(rng, used), n = std::min(used - at, 1 + Below(rng, 64));
          for (uint32_t i = 0; i < n; ++i) Payload(block, slot)[at + i] = static_cast<uint8_t>(rng());
        }
        done = Tag(slot) + " " + std::to_string(runs) + " runs of bytes overwritten";
      }
      break;
    case DamageKind::kSeveral: {
      const int count = 3 + static_cast<int>(Below(rng, 4));
      for (int i = 0; i < count; ++i) {
        // Leaving out the last value excludes kSeveral itself, so the recursion goes one level
        // deep. A new kind must therefore stand before kSeveral in the enum, with kDamageKinds
        // raised to match. A kind may come up more than once, and later damage works on what
        // earlier damage left.
        const auto one = static_cast<DamageKind>(Below(rng, kDamageKinds - 1));
        done += (i ? "; " : "") + std::string(DamageKindName(one)) + ": " + DamageBlock(block, one, rng, sources);
      }
      return done;
    }
  }
  return done.empty() ? FieldValue(block, rng) : done;
}

// Damage adds up in `block`, so making a template again needs a fresh copy of the good block.
// `index` must not be negative, as the remainder that selects the kind would be negative too.
std::string DamageTemplate(std::vector<uint8_t>& block, const std::string& source, int index,
                           const DamageSources& sources) {
  uint32_t seed = 2166136261u;  // FNV-1a of the name
  // The cast makes bytes above 127 hash alike whether char is signed or not; the product is meant
  // to wrap at 32 bits.
  for (char c : source) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
  std::mt19937 rng(seed + static_cast<uint32_t>(index));
  // Index 23 gives kind 3, kTruncated. Reordering the enum or changing kDamageKinds gives existing
  // numbers a different kind.
  const auto kind = static_cast<DamageKind>(index % kDamageKinds);
  return std::string(DamageKindName(kind)) + ": " + DamageBlock(block, kind, rng, sources);
}
