/*
 * Tells a picture's format, variant and loader verdict from its header bytes, without decoding any
 * pixels. ClassifyPicture matches the opening bytes and hands over to the function for that
 * format, which builds a PictureForm; PictureForm::Name later words it for messages. The number
 * readers of Bytes do not check bounds, so a range has to be tested with Has before it is read.
 */
#include "tools/pack/picture_forms.h"

#include <cstring>

namespace {

// A view of the caller's bytes, which must outlive it.
struct Bytes {
  const uint8_t* data;
  size_t size;
  // Subtracting from the size, once `at` is known to lie within it, avoids a sum `at + n` that
  // could overflow.
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  bool Starts(const char* magic) const {
    // The length is taken up to the terminating zero, so a magic with a zero byte inside would be
    // compared only in part.
    const size_t n = std::strlen(magic);
    return Has(0, n) && std::memcmp(data, magic, n) == 0;
  }
  uint32_t U8(size_t at) const { return data[at]; }
  uint32_t Le16(size_t at) const { return data[at] | data[at + 1] << 8; }
  uint32_t Le32(size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
  uint32_t Be16(size_t at) const { return data[at] << 8 | data[at + 1]; }
  uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
};

PictureForm Form(std::string format, std::string variant, LoaderVerdict loader, std::string how = "") {
  return PictureForm{std::move(format), std::move(variant), loader, std::move(how)};
}

// Both phrases complete a sentence that begins "which the player's loader", so a new one must fit
// that too.
const char kRefuses[] = "refuses";
const char kWrongPixels[] = "draws with wrong pixels";

PictureForm Png(const Bytes& b) {
  // The 25 bytes after the signature are the whole IHDR chunk: length, type, 13 bytes of data and
  // checksum. This covers the reads at 24, 25 and 28.
  if (!b.Has(8, 25) || std::memcmp(b.data + 12, "IHDR", 4) != 0) return Form("PNG", "damaged", LoaderVerdict::kRefuses, kRefuses);
  const uint32_t depth = b.U8(24), colour = b.U8(25);
  const bool interlaced = b.U8(28) != 0;
  const char* kind = colour == 0 ? "grey" : colour == 2 ? "RGB" : colour == 3 ? "palette" : colour == 4 ? "grey and alpha"
                     : colour == 6 ? "RGBA" : nullptr;
  if (!kind) return Form("PNG", "of colour type " + std::to_string(colour), LoaderVerdict::kRefuses, kRefuses);
  std::string variant = std::string(interlaced ? "interlaced " : "") + std::to_string(depth) + "-bit " + kind;
  // From here the order decides. A depth of 16 is refused for every colour type, and a 2-bit
  // palette must be caught before the rule for the other shallow palettes: 4-bit palette is
  // misread, 2-bit refused. What passes all the tests, such as 4-bit RGB, is refused at the end.
  if (depth == 16) return Form("PNG", variant, LoaderVerdict::kRefuses, kRefuses);
  if (depth < 8 && colour == 0) return Form("PNG", variant, LoaderVerdict::kRefuses, kRefuses);
  if (colour == 3 && depth == 2) return Form("PNG", variant, LoaderVerdict::kRefuses, kRefuses);
  if (colour == 3 && depth < 8) return Form("PNG", variant, LoaderVerdict::kMisreads, kWrongPixels);
  if (depth == 8) return Form("PNG", variant, LoaderVerdict::kReads);
  return Form("PNG", variant, LoaderVerdict::kRefuses, kRefuses);
}

PictureForm Jpeg(const Bytes& b) {
  // The first frame header (SOFn) says the coding, precision and components.
  size_t at = 2;
  // Steps from segment to segment, starting behind the two-byte start marker, and stops at the
  // first byte that is not 0xFF where a marker is due.
  while (b.Has(at, 4) && b.U8(at) == 0xFF) {
    const uint32_t marker = b.U8(at + 1);
    // Extra 0xFF bytes may pad the space before a marker, so the walk moves on by one byte and
    // looks again.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const uint32_t length = b.Be16(at + 2);
    // C4, C8 and CC lie in the range of the frame markers but are none: they stand for Huffman
    // tables, a reserved code and arithmetic conditioning.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && b.Has(at + 4, 6)) {
      // Height and width, two bytes each, lie between the precision and the component count.
      const uint32_t precision = b.U8(at + 4), components = b.U8(at + 9);
      const char* coding = marker == 0xC0 || marker == 0xC1 ? "baseline" : marker == 0xC2 ? "progressive" : nullptr;
      const char* colours = components == 1 ? "grey" : components == 3 ? "colour" : components == 4 ? "CMYK" : "odd";
      if (!coding)
        return Form("JPEG", std::string(marker == 0xC3 ? "lossless" : "arithmetic-coded") + " " + colours,
                    LoaderVerdict::kNotMeasured);
      std::string variant = std::string(coding) + " " + colours + (precision != 8 ? ", " + std::to_string(precision) + "-bit" : "");
      if (components == 4) return Form("JPEG", variant, LoaderVerdict::kRefuses, kRefuses);
      if (precision != 8 || (components != 1 && components != 3)) return Form("JPEG", variant, LoaderVerdict::kNotMeasured);
      return Form("JPEG", variant, LoaderVerdict::kReads);
    }
    // After a start of scan comes compressed data, which has no segment lengths to follow. A
    // length below 2 is invalid, since it counts its own two bytes.
    if (marker == 0xD9 || marker == 0xDA || length < 2) break;
    // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by one
    // at 20.
    at += 2 + length;
  }
  return Form("JPEG", "without a frame header", LoaderVerdict::kRefuses, kRefuses);
}

PictureForm Bmp(const Bytes& b) {
  if (!b.Has(14, 16)) return Form("BMP", "damaged", LoaderVerdict::kRefuses, kRefuses);
  // The info header follows the 14-byte file header and begins with its own size, which tells the
  // layouts apart.
  const uint32_t header = b.Le32(14);
  uint32_t bits, compression = 0;
  bool top_down = false;
  // The old 12-byte header has 16-bit sides, so its bit count lies at 24 and not 28. It has no
  // compression field, and the value stays 0.
  if (header == 12) {
    bits = b.Le16(24);
  } else if (header >= 40 && b.Has(14, 20)) {
    bits = b.Le16(28);
    compression = b.Le32(30);
    // A negative height marks rows stored from the top down.
    top_down = static_cast<int32_t>(b.Le32(22)) < 0;
  } else {
    return Form("BMP", "with a header of " + std::to_string(header) + " bytes", LoaderVerdict::kNotMeasured);
  }
  std::string variant = std::string(top_down ? "top-down " : "") + std::to_string(bits) + "-bit";
  // Compression is judged before the bit count: a 4-bit RLE file is read correctly, while a plain
  // 4-bit one is drawn wrongly.
  if (compression == 1 || compression == 2) return Form("BMP", variant + " RLE", LoaderVerdict::kReads);
  if (compression == 4 || compression == 5)
    return Form("BMP", variant + (compression == 4 ? " holding a JPEG" : " holding a PNG"), LoaderVerdict::kNotMeasured);
  if (bits == 1 || bits == 4) return Form("BMP", variant + " palette", LoaderVerdict::kMisreads, kWrongPixels);
  if (bits == 8) return Form("BMP", variant + " palette", LoaderVerdict::kReads);
  if (bits == 16 || bits == 24 || bits == 32) return Form("BMP", variant, LoaderVerdict::kReads);
  return Form("BMP", variant, LoaderVerdict::kNotMeasured);
}

PictureForm Dds(const Bytes& b) {
  // The magic takes 4 bytes and the header 124.
  if (!b.Has(0, 128)) return Form("DDS", "damaged", LoaderVerdict::kRefuses, kRefuses);
  const uint32_t flags = b.Le32(80), bits = b.Le32(88);
  // With a FourCC the code alone names the form, and the bit count is not used; a code other than
  // the three measured ones, such as "DX10", gets no verdict.
  if (flags & 0x4) {  // a FourCC code
    const std::string code(reinterpret_cast<const char*>(b.data + 84), 4);
    const bool measured = code == "DXT1" || code == "DXT3" || code == "DXT5";
    return Form("DDS", code, measured ? LoaderVerdict::kReads : LoaderVerdict::kNotMeasured);
  }
  const char* kind = (flags & 0x20000) ? "luminance" : (flags & 0x40) ? "RGB" : nullptr;
  if (!kind) return Form("DDS", "of an odd pixel format", LoaderVerdict::kNotMeasured);
  const bool alpha = flags & 0x1;
  return Form("DDS", std::to_string(bits) + "-bit " + kind + (alpha ? " and alpha" : ""), LoaderVerdict::kReads);
}

// A TGA file has no magic: its 18-byte header must be one that makes sense.
bool LooksLikeTga(const Bytes& b) {
  // Each test narrows what other data could pass by chance: the type must be a known one, a colour
  // map present exactly for the palette types, both sides above zero and the depth one that suits
  // the type.
  if (!b.Has(0, 18)) return false;
  const uint32_t map_type = b.U8(1), type = b.U8(2), bits = b.U8(16);
  const bool mapped = type == 1 || type == 9, true_colour = type == 2 || type == 10, grey = type == 3 || type == 11;
  if (!(mapped || true_colour || grey) || map_type != (mapped ? 1u : 0u)) return false;
  if (b.Le16(12) == 0 || b.Le16(14) == 0) return false;
  if (mapped || grey) return bits == 8;
  return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

PictureForm Tga(const Bytes& b) {
  // These reads rely on LooksLikeTga having accepted the header first.
  const uint32_t type = b.U8(2), bits = b.U8(16), descriptor = b.U8(17);
  // Types 9 to 11 are the run-length forms of 1 to 3. A descriptor without bit 0x20 means the
  // bottom row comes first, so type 2 with 24 bits and descriptor 0 is named "bottom-up 24-bit
  // colour".
  const bool rle = type >= 9, top = descriptor & 0x20, right_to_left = descriptor & 0x10;
  const char* kind = type == 1 || type == 9 ? "palette" : type == 3 || type == 11 ? "grey" : "colour";
  std::string variant = std::string(top ? "" : "bottom-up ") + std::to_string(bits) + "-bit " + kind + (rle ? " RLE" : "");
  // Tested before the depth, so a 16-bit file stored right to left counts as not measured, not as
  // refused.
  if (right_to_left) return Form("TGA", variant + ", right to left", LoaderVerdict::kNotMeasured);
  if (bits == 15 || bits == 16) return Form("TGA", variant, LoaderVerdict::kRefuses, kRefuses);
  if (type == 1 || type == 9) return Form("TGA", variant, LoaderVerdict::kMisreads, kWrongPixels);
  return Form("TGA", variant, LoaderVerdict::kReads);
}

}  // namespace

std::string PictureForm::Name() const {
  if (format.empty()) return "a file of no picture format the player reads";
  if (variant.empty()) return "a " + format;
  // Variants that follow the format's name ("of colour type 5", "with a header of 64 bytes").
  if (variant.rfind("of ", 0) == 0 || variant.rfind("with", 0) == 0) return "a " + format + " " + variant;
  // The article follows the sound of the number: "an 8-bit" and "an 11-bit", but "a 16-bit". The
  // first character can be read because an empty variant has already returned.
  const bool vowel = std::strchr("aeiou8", variant[0]) != nullptr || variant.rfind("11", 0) == 0;
  return std::string(vowel ? "an " : "a ") + variant + " " + format;
}

PictureForm ClassifyPicture(const uint8_t* data, size_t size) {
  const Bytes b{data, size};
  if (b.Starts("\x89PNG\r\n\x1a\n")) return Png(b);
  if (b.Starts("\xff\xd8\xff")) return Jpeg(b);
  if (b.Starts("BM")) return Bmp(b);
  if (b.Starts("DDS ")) return Dds(b);
  if (b.Starts("GIF8")) return Form("GIF", "", LoaderVerdict::kRefuses, kRefuses);
  if (b.Has(0, 2) && b.data[0] == 'P' && b.data[1] >= '1' && b.data[1] <= '6')
    return Form("PNM", "", LoaderVerdict::kRefuses, kRefuses);
  // Tried after every format with a magic, because this test rests on plausible field values alone
  // and could claim another format's file.
  if (LooksLikeTga(b)) return Tga(b);
  return Form("", "", LoaderVerdict::kNotMeasured);
}
