/*
 * Decides whether a picture is stored byte for byte, stored as a new PNG, or refused.
 * PreparePicture classifies the header, checks the size against the loader's limits, decodes, and
 * only then acts on the verdict, so a good header over broken data does not pass as readable. A
 * result carries a conversion note or a warning, or neither, but not both.
 */
#include "tools/pack/picture_convert.h"

#include <new>

#include "engine/picture_decoding.h"
#include "tools/pack/picture_forms.h"
#include "tools/png_encoding.h"

Result<PreparedPicture> PreparePicture(std::vector<uint8_t> bytes) {
  using Out = Result<PreparedPicture>;
  const PictureForm form = ClassifyPicture(bytes.data(), bytes.size());
  int width = 0, height = 0;
  // When no size can be read, the limits and the decoding are both skipped and the picture counts
  // as not decoded. The pixel count below is taken in 64 bits, because 65536 x 65536 overflows an
  // int.
  const bool measured = PictureHeaderSize(bytes.data(), bytes.size(), &width, &height);
  // A small file may stand for a huge picture: measured before it is decoded.
  if (measured && static_cast<int64_t>(width) * height > kLargestPicturePixels)
    return Out::Fail(form.Name() + " of " + std::to_string(width) + " x " + std::to_string(height) +
                     ", more pixels than the player's loader takes (" + std::to_string(kLargestPicturePixels) + ")");
  // A long, thin picture can stay under the pixel count and still have too long a side.
  if (measured && (width > kLargestPictureSide || height > kLargestPictureSide))
    return Out::Fail(form.Name() + " of " + std::to_string(width) + " x " + std::to_string(height) +
                     ", a side longer than the player's loader takes (" + std::to_string(kLargestPictureSide) + ")");
  DecodedPicture picture;
  const bool decoded = measured && DecodePicture(bytes.data(), bytes.size(), &picture);
  // Running out of memory says nothing about the picture, so it must not be reported as damage.
  if (!decoded && picture.out_of_memory) throw std::bad_alloc();  // the tool's message says so
  // The form is told by the header alone: a picture kept as it is must
  // decode too, or the player leaves it off.
  if (form.loader == LoaderVerdict::kReads) {
    if (!decoded)
      return Out::Fail(form.Name() +
                       " whose data does not decode (damaged or cut short): the player would leave it off");
    return Out::Ok({std::move(bytes), "", ""});
  }
  if (!decoded) {
    if (form.format.empty())
      return Out::Fail("not a picture: the player reads PNG, JPEG, BMP, TGA and DDS files");
    // A recognised form with no measured verdict is kept with a warning, even though it could not
    // be decoded here. Forms known to be refused or drawn wrongly go on to the failure below, as
    // keeping them would not help.
    if (form.loader == LoaderVerdict::kNotMeasured)
      return Out::Ok({std::move(bytes), "",
                      form.Name() + ", which the player's loader was not measured to read: stored as it is"});
    return Out::Fail(form.Name() + ", which the player's loader " + form.how +
                     ", and which this tool cannot decode: save it as an 8-bit RGB or RGBA PNG");
  }
  bool opaque = true;
  // Alpha is the top byte, and the first pixel below 255 ends the search: 0xFE102030 >> 24 is 254,
  // so the PNG gets four channels.
  for (size_t i = 0; i < picture.argb.size() && opaque; ++i) opaque = picture.argb[i] >> 24 == 255;
  const int channels = opaque ? 3 : 4;
  std::vector<uint8_t> pixels(picture.argb.size() * channels);
  for (size_t i = 0; i < picture.argb.size(); ++i) {
    const uint32_t p = picture.argb[i];
    // Reorders each pixel into the PNG's byte order: 0x80102030 becomes 10 20 30 80 in hex, or 10
    // 20 30 without alpha.
    uint8_t* out = &pixels[i * channels];
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
    if (channels == 4) out[3] = static_cast<uint8_t>(p >> 24);
  }
  picture.argb = {};
  // The size comes from the header, so the decoder must have given exactly width x height pixels,
  // in rows without padding.
  const std::vector<uint8_t> png = EncodePng(pixels.data(), width, height, channels, width * channels);
  if (png.empty()) return Out::Fail(form.Name() + ": the converted picture could not be encoded");
  // The format can be empty here: a file the classifier does not recognise is still converted if
  // the decoder can read it.
  const std::string what = form.format.empty() ? "a picture" : form.Name();
  const std::string why = form.loader == LoaderVerdict::kNotMeasured
                              ? "which the player's loader was not measured to read"
                              : "which the player's loader " + form.how;
  const std::string note = what + " (" + std::to_string(width) + " x " + std::to_string(height) + "), " + why +
                     ": stored as an 8-bit " + (opaque ? "RGB" : "RGBA") + " PNG of " + std::to_string(png.size()) +
                     " bytes";
  return Out::Ok({std::move(png), std::move(note), ""});
}
