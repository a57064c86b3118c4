// Colours (r, g, b, a in 0..1) written as the texels of a locked texture
// level, for the formats a texture shader can fill. Formats are the
// Direct3D 9 D3DFORMAT numbers. Platform-free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Bytes per texel, or 0 for a format that cannot be filled.
int TexelBytes(int format);

// Writes one texel; components are clamped to 0..1 for the fixed-point
// formats and rounded to nearest.
void PackTexel(int format, const std::array<float, 4>& colour, uint8_t* texel);
