/*
 * Builds an X file in memory as bytes: a 16-byte header, then the tree of objects written by one
 * of two recursive writers, Text or Binary. WriteX picks the writer from the form, and for the two
 * compressed forms hands the finished plain file to Compressed, which rewrites it as separately
 * deflated blocks. The writers share no state and append to the output they are given, so bytes
 * come out in the order of the calls. An empty node type means a reference in both writers.
 */
#include "tools/content/x_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  // Low byte first, and bits above the sixteenth are dropped; Put32 relies on this order when it
  // sends its lower half first.
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::string Number(const XValue& value) {
  char text[64];
  if (value.kind == XValue::kInt)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value.number));
  else
    std::snprintf(text, sizeof text, "%.6f", value.number);
  return text;
}

// The depth is also the count of leading spaces, and children go in after the parent's own values.
void Text(const XNode& node, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth), ' ');
  if (node.type.empty()) {
    out += indent + "{ " + node.name + " }\n";
    return;
  }
  out += indent + node.type + (node.name.empty() ? "" : " " + node.name) + " {\n" + indent + " ";
  for (const XValue& value : node.values) {
    out += value.kind == XValue::kString ? "\"" + value.text + "\"" : Number(value);
    out += value.separator;
    // A comma or ";;" starts a new line, so with values 1 "," 2 ";;" 3 ";" each of the three
    // stands on its own line, while plain ";" values stay together on one.
    out += value.separator.find(',') != std::string::npos || value.separator == ";;" ? "\n" + indent + " " : "";
  }
  out += "\n";
  for (const XNode& child : node.children) Text(child, depth + 1, out);
  out += indent + "}\n";
}

// Token numbers of the binary form.
enum : uint32_t { kName = 1, kString = 2, kIntegerList = 6, kFloatList = 7, kOpen = 10, kClose = 11, kSemicolon = 20 };

void Binary(const XNode& node, std::vector<uint8_t>& out) {
  const auto name = [&out](const std::string& text) {
    Put16(out, kName);
    Put32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  };
  if (node.type.empty()) {
    Put16(out, kOpen);
    name(node.name);
    Put16(out, kClose);
    return;
  }
  name(node.type);
  if (!node.name.empty()) name(node.name);
  Put16(out, kOpen);
  // Neighbouring numbers of the same kind share one list token: int, int, float becomes an integer
  // list of 2 and a float list of 1. The separators of the description are not used here; strings
  // are written singly, each closed by a semicolon token.
  for (size_t i = 0; i < node.values.size();) {
    const XValue::Kind kind = node.values[i].kind;
    if (kind == XValue::kString) {
      const std::string& text = node.values[i++].text;
      Put16(out, kString);
      Put32(out, static_cast<uint32_t>(text.size()));
      out.insert(out.end(), text.begin(), text.end());
      Put16(out, kSemicolon);
      continue;
    }
    size_t end = i;
    while (end < node.values.size() && node.values[end].kind == kind) ++end;
    Put16(out, kind == XValue::kInt ? kIntegerList : kFloatList);
    Put32(out, static_cast<uint32_t>(end - i));
    for (; i < end; ++i) {
      if (kind == XValue::kInt) {
        // Going through int64_t keeps negative numbers defined: -1 becomes 0xFFFFFFFF, whereas
        // converting a negative double straight to an unsigned type is undefined in C++.
        Put32(out, static_cast<uint32_t>(static_cast<int64_t>(node.values[i].number)));
      } else {
        const float value = static_cast<float>(node.values[i].number);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(out, bits);
      }
    }
  }
  for (const XNode& child : node.children) Binary(child, out);
  Put16(out, kClose);
}

// Needs a plain file of at least 16 bytes and a block size above zero. Both sizes before a block
// are 16-bit fields, so `block` must also leave the packed size plus 2 below 65536.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& plain, size_t block, bool with_history) {
  std::vector<uint8_t> out(plain.begin(), plain.begin() + 16);
  std::memcpy(out.data() + 8, std::memcmp(plain.data() + 8, "txt ", 4) == 0 ? "tzip" : "bzip", 4);
  // This size counts the 16 header bytes too, not just what gets deflated.
  Put32(out, static_cast<uint32_t>(plain.size()));
  for (size_t at = 16; at < plain.size(); at += block) {
    const size_t size = std::min(block, plain.size() - at);
    z_stream stream{};
    // Negative window bits make zlib write raw deflate data, without its own header and checksum.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Subtracting 16 keeps the file header out of the history. With blocks of 32768 the second
    // starts at 32784, so its history is exactly the first block.
    const size_t history = with_history ? std::min<size_t>(32768, at - 16) : 0;
    if (history > 0) deflateSetDictionary(&stream, plain.data() + at - history, static_cast<uInt>(history));
    // deflateBound gives room for the worst case, which lets the single Z_FINISH call below
    // complete the block.
    std::vector<uint8_t> packed(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<Bytef*>(plain.data() + at);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    Put16(out, static_cast<uint32_t>(size));
    // The extra 2 counts the "CK" mark that precedes the deflated bytes.
    Put16(out, static_cast<uint32_t>(packed.size() + 2));
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace

XValue XInt(double value, const char* separator) { return XValue{XValue::kInt, value, "", separator}; }
XValue XFloat(double value, const char* separator) { return XValue{XValue::kFloat, value, "", separator}; }
XValue XString(const std::string& text, const char* separator) { return XValue{XValue::kString, 0, text, separator}; }
// Text and Binary return early on the empty type, so values or children added to a reference would
// not be written.
XNode XReference(const std::string& name) { return XNode{"", name, {}, {}}; }

std::vector<uint8_t> WriteX(const std::vector<XNode>& objects, XForm form, size_t block, bool with_history) {
  const bool text = form == XForm::kText || form == XForm::kCompressedText;
  std::vector<uint8_t> plain;
  // 8 + 4 + 4 characters: Compressed depends on this length of 16 and on the form's tag standing
  // at byte 8.
  const std::string header = std::string("xof 0303") + (text ? "txt " : "bin ") + "0032";
  plain.assign(header.begin(), header.end());
  if (text) {
    std::string body = "\n";
    for (const XNode& object : objects) Text(object, 0, body);
    plain.insert(plain.end(), body.begin(), body.end());
  } else {
    for (const XNode& object : objects) Binary(object, plain);
  }
  if (form == XForm::kText || form == XForm::kBinary) return plain;
  // A block size of 0 is raised to 1, since the loop in Compressed would otherwise never advance.
  return Compressed(plain, std::max<size_t>(block, 1), with_history);
}
