// Textures made from decoded pictures as the platform's loader made them
// with no mip filter: A8R8G8B8 in the managed pool, at the picture's own
// size; level 0 the picture with opaque black keyed to transparent black;
// each further level the top-left corner of level 0 at that level's size
// (the loader copied the chain unscaled). Private to the engine.
#pragma once

#include <d3d9.h>

#include "engine/picture_decoding.h"

// `mip_levels` levels, 0 for the whole chain; null when the device cannot
// make the texture.
IDirect3DTexture9* CreatePictureTexture(const DecodedPicture& picture, int mip_levels);
