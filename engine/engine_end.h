// The engine's end, unit by unit: each unit releases the objects of its own
// that the engine made, empties their list and writes down, in the engine's
// record of the end (`engine.released`), how many it released and how many
// references to them were still held elsewhere. EndEngine (engine_end.cpp)
// calls them in the reverse order of the objects' making, users before what
// they use. Private to the engine.
#pragma once

#include "engine/engine_state.h"

// Starts the record of one kind's release.
ReleasedKind& RecordRelease(const char* kind);

// Releases the engine's reference to `object`, counting it in `kind` with
// the references still held elsewhere; nothing for null. The pointer is
// cleared.
template <typename Interface>
void ReleaseCounted(ReleasedKind& kind, Interface*& object) {
  if (!object) return;
  ++kind.objects;
  kind.references_left += object->Release();
  object = nullptr;
}

void ReleaseSprites();           // textures_sprites.cpp: the sprite batch's state block, and the draw queue
void ReleaseEffectStrip();       // render_pipeline.cpp: the vertex buffer effects are drawn over to a texture
void ReleaseEffects();           // effects.cpp: our effects' shaders and textures, the platform's effects
void ReleaseTextureShaders();    // texture_shaders.cpp
void ReleaseMeshes();            // meshes.cpp: with the cameras and lights
void ReleaseBackgroundImages();  // background_images.cpp: their surfaces
void ReleaseShadowSurface();     // mesh_passes.cpp: the shadow pass's depth surface
void ReleaseTextures();          // textures_sprites.cpp: the render targets among them
void ReleaseFonts();             // text.cpp: the engine font and its sprite, and the text queue
void CloseInputDevices();        // input_devices.cpp
void CloseLayeredWindows();      // layered_window.cpp
void ReleaseOverlayPictures();   // gdiplus_decoder.cpp: every picture it decoded
