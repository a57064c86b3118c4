// One picture in the variants of PNG, JPEG, BMP, TGA, DDS and others that
// authors' programs write, each with what the player's loader was measured
// to make of it (tools/pack/picture_forms.h) and the pixels a correct
// decoder gives. The native tests check the tool's reading of each
// variant and its conversion; the Wine test measures the loader on each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/picture_forms.h"

struct PictureVariant {
  std::string file;       // a file name with the format's extension, "png-16-rgba.png"
  std::string name;       // PictureForm::Name() the tool gives it
  LoaderVerdict loader;   // as measured under Wine
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> rgba;  // what a correct decoder gives, top row first
  int tolerance = 0;          // largest difference per channel a correct decoder may have (JPEG)
};

constexpr int kVariantWidth = 37;
constexpr int kVariantHeight = 23;

// Every variant. Those ImageMagick writes (JPEG, GIF) are made with its
// `convert` in `scratch_dir`; their pixels are stb_image's decoding.
std::vector<PictureVariant> PictureVariants(const std::string& scratch_dir);

// A 1-bit palette PNG of pseudo-random pixels: small as it is, many times
// larger as 8-bit RGB.
std::vector<uint8_t> NoisePng(int width, int height);

// An 8-bit palette PNG of 4 x 4 whose header and palette read but whose
// pixel data does not inflate: its form is one the loader reads.
std::vector<uint8_t> DamagedPalettePng();

// Decodes a picture with stb_image to RGBA; empty when it cannot.
std::vector<uint8_t> DecodeRgba(const std::vector<uint8_t>& bytes, int* width = nullptr, int* height = nullptr);

// The largest difference of any channel between two pictures of equal
// size; 256 when their sizes differ.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
