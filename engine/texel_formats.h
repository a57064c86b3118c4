// Colours (r, g, b, a in 0..1) written as the texels of a locked texture
// level, for the formats a texture shader can fill; and texels of those
// formats read and copied as A8R8G8B8. Formats are the Direct3D 9
// D3DFORMAT numbers. Platform-free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Bytes per texel, or 0 for a format that cannot be filled.
int TexelBytes(int format);

// Writes one texel; components are clamped to 0..1 for the fixed-point
// formats and rounded to nearest.
void PackTexel(int format, const std::array<float, 4>& colour, uint8_t* texel);

// A texel of any format TexelBytes knows as A8R8G8B8 (0xAARRGGBB), as the
// device samples it: a format without alpha reads as opaque, one without
// green or blue (R32F, G32R32F) reads 255 there, A8 reads black; narrower
// components are widened by repeating their bits, floats are clamped to
// 0..1 and rounded.
uint32_t UnpackTexel(int format, const uint8_t* texel);

// Rows of `width` texels of `format` as A8R8G8B8 texels (UnpackTexel), and
// with `key_black` opaque black (0xFF000000) becomes transparent black, as
// the picture loader's colour key makes it. Pitches are in bytes. False,
// writing nothing, for a format TexelBytes does not know.
bool CopyTexelRows(int format, bool key_black, const uint8_t* from, int from_pitch, uint8_t* to, int to_pitch,
                   int width, int height);
