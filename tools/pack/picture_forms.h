// What the player's picture loader (D3DX; under Wine its own version) makes
// of a picture file, read from the file's header alone: its format, the
// variant within the format, and whether the loader reads it, refuses it or
// draws it wrongly. The verdicts are the measured ones (README, "Pictures":
// tests/wine/test_picture_loader.cpp measures every row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class LoaderVerdict {
  kReads,     // read, every pixel as it is in the file
  kRefuses,   // the loader fails on it: the element stays off
  kMisreads,  // read, but drawn wrongly (`how` says in what way)
  kNotMeasured,  // a form whose reading was not measured (or not a picture at all)
};

struct PictureForm {
  std::string format;   // "PNG", "JPEG", "BMP", "TGA", "DDS", "GIF", ...; empty when not recognised
  std::string variant;  // "16-bit RGBA", "4-bit palette", "bottom-up 24-bit", "DXT5", ...
  LoaderVerdict loader = LoaderVerdict::kNotMeasured;
  std::string how;      // for kRefuses and kMisreads: "refuses", "draws with wrong pixels"

  // "a 16-bit RGBA PNG", "a bottom-up 24-bit colour TGA", "a BMP with a header of 64
  // bytes", "a file of no picture format the player reads".
  std::string Name() const;
};

PictureForm ClassifyPicture(const uint8_t* bytes, size_t size);
