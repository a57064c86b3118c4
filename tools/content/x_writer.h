// Writing X files in their four forms (text, binary, and each compressed
// with MSZIP) from one description: data objects with their values and the
// separators the text form puts after them. The model readers' tests load
// what it writes. Platform-free; the deflate is zlib's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XValue {
  enum Kind { kInt, kFloat, kString } kind;
  double number = 0;
  std::string text;
  std::string separator;  // what the text form writes after it: ";", ",", ";;", ...
};

struct XNode {
  std::string type;  // "Mesh", "Frame", ...; empty for a reference to `name`
  std::string name;
  std::vector<XValue> values;
  std::vector<XNode> children;
};

enum class XForm { kText, kBinary, kCompressedText, kCompressedBinary };

// The file: header, then the objects. Compressed forms cut the plain file
// after its header into blocks of at most `block` bytes, each deflated on
// its own; `with_history` lets a block refer back into the blocks before it
// (as MSZIP elsewhere may, and as the platform's X loader refuses).
std::vector<uint8_t> WriteX(const std::vector<XNode>& objects, XForm form, size_t block = 32768,
                            bool with_history = false);

// Value makers for the text form's usual punctuation.
XValue XInt(double value, const char* separator = ";");
XValue XFloat(double value, const char* separator = ";");
XValue XString(const std::string& text, const char* separator = ";");
XNode XReference(const std::string& name);
