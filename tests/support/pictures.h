// Small PNG fixtures for the tests: pictures of given pixels, solid
// pictures, and font pictures whose every grid cell is one colour of its
// own, so that a captured pixel tells which glyph lies there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a width x height PNG of these pixels (0xAARRGGBB, top row first).
void WritePixelsPng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

// A width x height PNG of one colour, in memory (what the tests hand the
// engine as a picture).
std::string TestPicture(int width, int height, uint32_t argb = 0xFFFFFFFF);

// The same picture as a BMP, TGA or JPEG file ("bmp", "tga", "jpg").
std::string TestPictureAs(const std::string& format, int width, int height, uint32_t argb = 0xFFFFFFFF);

// A BMP of 8 or 4 bits a pixel with the palette black, red, green, blue
// and run-length coded pixels `codes` (BI_RLE8, BI_RLE4).
std::vector<uint8_t> RunLengthBmp(int bits, int width, int height, const std::vector<uint8_t>& codes);

// A DDS file of one level: the pixel format's `flags`, FourCC (or null),
// bit count and masks (red, green, blue, alpha), then `pixels`.
std::vector<uint8_t> DdsPicture(int width, int height, uint32_t flags, const char* four_cc, uint32_t bits,
                                std::vector<uint32_t> masks, const std::vector<uint8_t>& pixels);

// The first 33 bytes of an RGBA PNG of width x height, up to its header:
// what measures a picture reads, standing for one too large to decode.
std::string PngHeader(int width, int height);

// Writes a width x height PNG of one colour (0xAARRGGBB).
void WriteSolidPng(const std::string& path, int width, int height, uint32_t argb);

// A strip of frames side by side, frame k filled with argb[k].
void WriteStripPng(const std::string& path, int frame_width, int frame_height, const std::vector<uint32_t>& argb);

// A picture split into a top and a bottom half of two colours.
void WriteHalvesPng(const std::string& path, int width, int height, uint32_t top_argb, uint32_t bottom_argb,
                    bool left_right = false);

// The colour (0xRRGGBB, never black) of glyph `index` in a font picture
// from WriteFontPng.
uint32_t GlyphColour(int index);
// The glyph whose colour that is, or -1.
int GlyphOfColour(uint32_t rgb);

// A font picture of columns x rows cells of cell x cell pixels, cell k
// filled with GlyphColour(k).
void WriteFontPng(const std::string& path, int cell, int columns, int rows);
