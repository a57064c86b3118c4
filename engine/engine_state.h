// The engine's Direct3D state: the device and the interfaces beside it, the
// presentation parameters kept for resets, and the object lists. Private to
// the engine (and to the capture tool and test programs that look inside
// it): the program logic in app/ and effects/ sees only the platform-free
// operations of the engine's public headers.
#pragma once

#include <d3d9.h>
#include <dinput.h>
#include <dsound.h>
#undef DrawText  // the engine's own DrawText, not the Win32 macro

#include <list>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/frame_timing.h"
#include "engine/object_list.h"
#include "engine/sprite_records.h"
#include "engine/text_records.h"

// An off-screen picture copied onto the back buffer. Its surface lives in
// the default pool: a reset takes it, and it is made again from its texture
// with its scrolled position.
struct BackgroundImageRecord {
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* scratch = nullptr;  // the scroll's working copy, made at the first scroll
  uint8_t visible = 0;
  PixelRect dst_rect{};
  PixelRect src_rect{};
  int32_t width = 0;
  int32_t height = 0;
  Handle texture = 0;        // the texture it was made from
  int32_t shifted_x = 0;     // the content's shift, within one width
  int32_t shifted_y = 0;
};

// What the device resets of the run did (the capture tool reports it).
struct ResetCounts {
  int attempts = 0;
  int done = 0;
  HRESULT last_result = 0;
  int unshown_frames = 0;  // frames Flip did not present because the device was lost
};

// One kind of object the engine's end released: how many, and, for
// interfaces, how many references to them were still held elsewhere once
// the engine had given up its own (0 when nothing else kept any alive).
struct ReleasedKind {
  const char* kind = "";
  int objects = 0;
  unsigned long references_left = 0;
};

struct EngineState {
  int started = 0;
  int ended = 0;  // 1 once EndEngine has run
  // The frame now being worked is drawn and presented (HostShowsFrame).
  bool shows_frame = true;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirectInput8A* dinput = nullptr;
  IDirectSound8* dsound = nullptr;
  D3DPRESENT_PARAMETERS present_params{};
  HWND main_window = nullptr;
  int screen_w = 0;
  int screen_h = 0;
  FrameTiming timing;
  int device_lost = 0;
  ResetCounts resets;
  int last_result = 0;
  int sound_result = 0;  // 13 or 9 when the sound object could not be set up
  int last_error_code = 0;
  std::string last_error_text;

  // Object lists, one per kind.
  ObjectList<TextureRecord> textures;
  ObjectList<SpriteRecord> sprites;
  ObjectList<BackgroundImageRecord> backgrounds;
  float background_rem_x = 0.0f;  // the scroll remainders, shared by all background images
  float background_rem_y = 0.0f;
  std::vector<SpriteDrawRequest> sprite_queue;  // emptied by each sprite pass
  // Flushes each sprite draw on its own instead of once per change of
  // blend factors: only the capture tool's `unbatched` sets it, to compare
  // the two ways' pictures and costs.
  bool sprite_flush_each_draw = false;
  std::list<TextEntry> text_queue;              // emptied by each text flush
  ObjectList<FontRecord> fonts;

  std::vector<ReleasedKind> released;  // what EndEngine released, in its order
};

extern EngineState engine;

void RecordEngineError(int code, const char* text);
void SetDefaultRenderStates();
// Resets the device with the stored presentation parameters, around the
// objects that must be released and restored. Returns the reset's result.
HRESULT ResetDevice();
