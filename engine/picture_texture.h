// Textures made from decoded pictures, in the managed pool at the picture's
// own size. As the platform's loader made them for the engine's pictures:
// A8R8G8B8, opaque black keyed to transparent black, each further level
// the top-left corner of level 0 at that level's size (the loader copied
// the chain unscaled, with no mip filter). Other forms: no key, X8R8G8B8,
// further levels halved by a box filter. Private to the engine.
#pragma once

#include <d3d9.h>

#include "engine/picture_decoding.h"

struct PictureTextureForm {
  D3DFORMAT format = D3DFMT_A8R8G8B8;  // or D3DFMT_X8R8G8B8
  bool key_black = true;               // opaque black becomes transparent black
  bool box_filtered_mips = false;      // else each level the top-left corner of level 0
};

// `mip_levels` levels, 0 for the whole chain; null when the device cannot
// make the texture.
IDirect3DTexture9* CreatePictureTexture(const DecodedPicture& picture, int mip_levels,
                                        const PictureTextureForm& form = {});
