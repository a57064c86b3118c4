// The compressed forms of X files ("tzip" and "bzip"): after the 16-byte
// header, the size of the whole file once decompressed (header included),
// then blocks of MSZIP: the block's decompressed size and its compressed
// size (16 bits each), "CK", and a raw deflate stream. Each block inflates
// on its own: the platform's X loader (and the reference reader) refuse a
// block that refers back into the one before, and so does this. The
// inflate itself is zlib's.
#include <zlib.h>

#include <cstring>

#include "models/byte_reader.h"
#include "models/model_x.h"

bool InflateX(const uint8_t* data, size_t length, std::vector<uint8_t>* out, std::string* failure) {
  if (length < 20) {
    *failure = "the compressed X file is cut short in its header";
    return false;
  }
  const uint32_t whole = U32At(data + 16);
  if (whole < 16 || whole > kMostInflatedX) {
    *failure = "the compressed X file says it holds " + std::to_string(whole) + " bytes";
    return false;
  }
  out->assign(data, data + 16);  // the header, its format word as given
  out->reserve(whole);
  size_t at = 20;
  while (out->size() < whole) {
    if (at + 6 > length) {
      *failure = "the compressed X file ends after " + std::to_string(out->size()) + " of its " +
                 std::to_string(whole) + " bytes";
      return false;
    }
    const uint32_t plain = U16At(data + at), packed = U16At(data + at + 2);
    at += 4;
    if (packed < 2 || at + packed > length || data[at] != 'C' || data[at + 1] != 'K' || plain == 0 ||
        out->size() + plain > whole) {
      *failure = "a compressed block of the X file at byte " + std::to_string(at - 4) + " is damaged";
      return false;
    }
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
      *failure = "the inflate could not start";
      return false;
    }
    const size_t start = out->size();
    out->resize(start + plain);
    stream.next_in = const_cast<Bytef*>(data + at + 2);
    stream.avail_in = packed - 2;
    stream.next_out = out->data() + start;
    stream.avail_out = plain;
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if ((result != Z_STREAM_END && result != Z_BUF_ERROR) || stream.avail_out != 0) {
      *failure = "a compressed block of the X file at byte " + std::to_string(at - 4) + " does not inflate";
      return false;
    }
    at += packed;
  }
  return true;
}
