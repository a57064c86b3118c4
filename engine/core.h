// Engine core: starting the engine, opening the display (a full screen or a
// window with a device), presenting a frame, frame time and frame rate,
// what the program may ask of the main window, and the engine's end.
// Platform-free: the Direct3D state behind these operations lives in
// engine/engine_state.h, which only the engine sees.
#pragma once

#include <cstdint>

// Result codes of the display open operations.
enum OpenResult {
  kOpenOk = 1,
  kOpenNoDevice = 2,          // Direct3D object or device creation failed
  kOpenNoInputOrDepth = 3,    // DirectInput object failed, or no D16 depth-stencil
  kOpenFormatUnsupported = 4,
  kOpenModesUnreadable = 5,
  kOpenWrongState = 6,        // no Direct3D object, or a device already exists
  kOpenNoSuchMode = 7,
  kOpenBadDepth = 8,          // not returned: any other depth opens at 32 bits (FormatForDepth)
  kOpenSoundLevelFailed = 9,  // recorded; the open still succeeds
  kOpenFontFailed = 10,       // the device exists; only the engine's text is lost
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

// Makes the system's Direct3D, DirectInput and DirectSound objects ahead of
// the display's open, which then keeps them: for a program that is started
// before it knows what to show (the capture tool's standby). A failure is
// recorded; the open makes again what is missing (a DirectSound that
// failed once leaves the engine silent).
void PrepareEngineObjects();
int OpenScreen(int width, int height, int depth, int window_kind);
int OpenWindowedScreen(int x, int y, int width, int height, const char* title, uint32_t window_style);
int SetSyncMode(int mode);
// 1: the Direct3D device, 2: a pointer to the main window's handle, else 0.
void* GetDevice(int kind);
int Flip();
int FrameRate();
uint32_t ElapsedTime();

// ---- the display and its main window

// 1 when a device exists: the display is open, whatever else of the open
// failed.
int DisplayIsOpen();
// The result code of the last open step.
int LastOpenResult();

struct WindowRect {
  int left, top, width, height;
};
// The main window's outer rectangle in desktop pixels; all 0 without one.
WindowRect MainWindowRect();
// Keeps the main window above all others, without activating it.
void SetMainWindowOnTop();

// ---- the end

// Releases everything the engine made, the last made first: the sprites,
// the effects and texture shaders, the meshes, the background images'
// surfaces and the shadow surface, the textures (the render targets among
// them), the engine font, the input devices, the device, the layered
// windows and their pictures, the main window, DirectSound, DirectInput
// and the Direct3D object. Every handle is unknown afterwards and no
// display is open; a second call does nothing. No thread of the program may
// still use the engine.
void EndEngine();

// ---- last error
int LastErrorCode();
const char* LastErrorText();
