// Surfaces copied into one another texel for texel, without the platform's
// loader: the sprite textures and the background images made from a
// texture's level 0, CopyTextureRect, ResizeTexture, the back buffer's
// grabs and the render copies. The source may be of any format
// engine/texel_formats.h reads (read as A8R8G8B8: no alpha reads as
// opaque), the target A8R8G8B8 or X8R8G8B8; a size that changes is
// resized as engine/texel_resize.h says. A surface in the default pool (a
// render target, the back buffer) is read and written through a copy in
// system memory. Private to the engine.
#pragma once

#include <windows.h>
#include <d3d9.h>

// `source`: a rectangle of `from`, or null for all of it; with `key_black`
// opaque black becomes transparent black, as the picture loader's colour
// key makes it. False, with `to` unchanged, for a format neither reads, a
// rectangle outside `from` or a device call that fails.
bool CopySurfaceTexels(IDirect3DSurface9* from, const RECT* source, IDirect3DSurface9* to, bool key_black = false);
