// Engine core: starting the engine, opening the display (a full screen or a
// window with a device), presentation parameters and default render states,
// presenting a frame, frame time and frame rate, device-loss recovery.
#pragma once

#include <d3d9.h>
#include <dinput.h>
#include <dsound.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame_timing.h"
#include "engine/object_list.h"
#include "engine/sprite_records.h"
#include "engine/text_records.h"

// Result codes of the display open operations.
enum OpenResult {
  kOpenOk = 1,
  kOpenNoDevice = 2,          // Direct3D object or device creation failed
  kOpenNoInputOrDepth = 3,    // DirectInput object failed, or no D16 depth-stencil
  kOpenFormatUnsupported = 4,
  kOpenModesUnreadable = 5,
  kOpenWrongState = 6,        // no Direct3D object, or a device already exists
  kOpenNoSuchMode = 7,
  kOpenBadDepth = 8,
  kOpenSoundLevelFailed = 9,  // recorded; the open still succeeds
  kOpenFontFailed = 10,
  kOpenNoCaps = 11,
  kOpenAlreadyStarted = 12,
  kOpenNoSound = 13,          // recorded; the open goes on
};

// Window-style word of OpenWindowedScreen.
enum WindowStyle : uint32_t {
  kWindowBorderless = 1u << 0,  // pop-up without frame or title bar
  kWindowCentered = 1u << 1,    // centred on the desktop; x and y are ignored
  kWindowTitleBar = 1u << 2,    // caption with system menu
  kWindowMinimize = 1u << 3,
  kWindowMaximize = 1u << 4,
};

// Engine-wide last-error codes.
enum EngineError {
  kErrorTextureShader = 16,
  kErrorEffect = 17,
  kErrorTexture = 18,
  kErrorXModel = 20,
};

struct EngineState {
  int started = 0;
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
  int last_result = 0;
  int sound_result = 0;  // 13 or 9 when the sound object could not be set up
  int last_error_code = 0;
  std::string last_error_text;

  // Object lists, one per kind.
  ObjectList<TextureRecord> textures;
  ObjectList<SpriteRecord> sprites;
  std::vector<SpriteDrawRequest> sprite_queue;  // emptied by each sprite pass
  ObjectList<TextEntry> text_queue;
  ObjectList<FontRecord> fonts;
};

extern EngineState engine;

int OpenScreen(int width, int height, int depth, int window_kind);
int OpenWindowedScreen(int x, int y, int width, int height, const char* title, uint32_t window_style);
int SetSyncMode(int mode);
void* GetDevice(int kind);
int Flip();
int FrameRate();
uint32_t ElapsedTime();

// Internal to the engine.
void RecordEngineError(int code, const char* text);
void SetDefaultRenderStates();
// Resets the device with the stored presentation parameters, around the
// objects that must be released and restored. Returns the reset's result.
HRESULT ResetDevice();
