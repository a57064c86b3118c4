// Pictures on the second engine: textures from decoded pictures (the
// shared decoder, engine/picture_decoding.h) made as the Windows engine
// makes them, and the capture mode's PNG frames. Private to the second
// engine.
#pragma once

#include <cstdint>

#include "engine/gles/gl_device.h"
#include "engine/picture_decoding.h"

// A8R8G8B8 at the picture's own size with `mip_levels` levels (0: the
// whole chain): level 0 the picture with opaque black keyed to transparent
// black, each further level the top-left corner of level 0 at that level's
// size. Null when it cannot be made.
GlTexture* CreateGlPictureTexture(const DecodedPicture& picture, int mip_levels);
// PNG of 0xAARRGGBB pixels (the capture mode's frames).
bool WritePng(const char* path, const uint32_t* pixels, int width, int height);
