// Level 0 of a texture copied texel for texel into a surface of its size,
// without an image file in between: the sprite textures and the background
// images are made so. Direct3D, inside the engine.
#pragma once

#include <d3d9.h>

// Level 0 of `texture` where its texels can be read: the level itself, or,
// for a render target (which cannot be locked), a copy in system memory.
// Null when it cannot be had.
IDirect3DSurface9* ReadableLevel0(IDirect3DTexture9* texture, const D3DSURFACE_DESC& desc);

// Copies the texels of `from` (described by `desc`) into the A8R8G8B8
// surface `to` of the same size: a format without alpha reads as opaque,
// and with `key_black` opaque black becomes transparent black, as the
// picture loader's colour key makes it. The 32-bit formats are copied here,
// any other is converted by D3DX.
bool CopyTexels(IDirect3DSurface9* from, const D3DSURFACE_DESC& desc, IDirect3DSurface9* to, bool key_black);
