// Surfaces copied into one another texel for texel, resized as the
// platform's surface loader resized them (engine/texel_resize.h), for the
// 32-bit formats the engine makes (A8R8G8B8, X8R8G8B8; no alpha reads as
// opaque). A surface in the default pool (a render target, the back
// buffer) is read and written through a copy in system memory. Private to
// the engine.
#pragma once

#include <windows.h>
#include <d3d9.h>

// `source`: a rectangle of `from`, or null for all of it. False, with `to`
// unchanged, for another format, a rectangle outside `from` or a device
// call that fails.
bool CopySurfaceTexels(IDirect3DSurface9* from, const RECT* source, IDirect3DSurface9* to);
