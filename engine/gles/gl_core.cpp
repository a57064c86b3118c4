// The second engine's core: opening the display, frames, frame timing and
// what the program asks of the main window.
#include "engine/core.h"

#include <algorithm>

#include "engine/gles/gl_engine.h"
#include "engine/gles/gl_window.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/render_states.h"

GlEngine gl_engine;

namespace {

// Keeps the result for LastOpenResult on its way out, so each return of Open goes through here.
int Finish(int result) {
  gl_engine.last_result = result;
  return result;
}

int Open(int width, int height, bool full_screen, const char* title) {
  if (gl_engine.window) return Finish(kOpenAlreadyStarted);
  if (width <= 0 || height <= 0) return Finish(kOpenNoSuchMode);
  StartFrameTiming(gl_engine.timing, HostInterruptTime());
  // A window is cut to the desktop's size, as on Windows; its picture is
  // the window's size, the layers still place themselves on the size asked
  // for.
  int window_w = width, window_h = height, desktop_w = 0, desktop_h = 0;
  // With 1920 x 1200 asked for on a 1920 x 1080 desktop, the window and back buffer get 1080 rows
  // while screen_h stays 1200. If the desktop's size is not known, the size asked for is used.
  if (!full_screen && GlDesktopSize(&desktop_w, &desktop_h)) {
    window_w = std::min(window_w, desktop_w);
    window_h = std::min(window_h, desktop_h);
  }
  if (!OpenGlWindow(window_w, window_h, full_screen, title)) return Finish(kOpenNoDevice);
  // The window comes first because its context must exist before the device can create textures
  // and programs.
  if (!StartGlDevice(window_w, window_h)) return Finish(kOpenNoDevice);
  gl_engine.started = 1;
  gl_engine.screen_w = width;
  gl_engine.screen_h = height;
  gl_engine.full_screen = full_screen ? 1 : 0;
  HostOpenInput();
  return Finish(kOpenOk);
}

}  // namespace

void RecordGlError(int code, const char* text) {
  gl_engine.last_error_code = code;
  gl_engine.last_error_text = text;
}

// Kinds out of range are brought back first: -5 becomes 0 and opens full screen, 7 becomes 1 and
// opens a window. After that, -1 and 0 mean full screen and 1 to 3 a window.
int OpenScreen(int width, int height, int, int window_kind) {
  if (window_kind < -1) window_kind = 0;
  if (window_kind > 3) window_kind = 1;
  if (window_kind >= 1) return OpenWindowedScreen(0, 0, width, height, "", kWindowTitleBar | kWindowCentered);
  return Open(width, height, true, "");
}

int OpenWindowedScreen(int, int, int width, int height, const char* title, uint32_t) {
  return Open(width, height, false, title ? title : "");
}

int SetSyncMode(int mode) {
  const PresentInterval wanted = ApplySyncMode(gl_engine.timing, mode);
  // Modes 2 and 3 have already taken effect inside ApplySyncMode by now, so time scaling can be
  // switched before a window is open.
  if (wanted == PresentInterval::Unchanged || !gl_engine.window) return 0;
  gl_engine.swap_interval = wanted == PresentInterval::One ? 1 : 0;
  SetGlSwapInterval(gl_engine.swap_interval);
  return 0;
}

void* GetDevice(int kind) {
  // Gives the address of the engine's window field, not its value; the caller has to read through
  // it.
  if (kind == 2) return &gl_engine.window;
  return nullptr;
}

int Flip() {
  HostFrameDone();
  PollInputDevices();
  // The reading is taken before presenting, so time spent waiting in PresentGlFrame counts towards
  // the next frame's duration.
  MeasureFrame(gl_engine.timing, HostInterruptTime());
  if (gl_engine.window) PresentGlFrame();
  return 0;
}

// Each call counts a frame, so calling it twice between two Flips counts the same frame twice and
// raises the rate.
int FrameRate() { return UpdateFrameRate(gl_engine.timing); }

// 100 ns units divided by 100 give steps of 10 microseconds; the 32-bit result wraps after about
// 11.9 hours.
uint32_t ElapsedTime() { return static_cast<uint32_t>(HostInterruptTime() / 100); }

int DisplayIsOpen() { return gl_device.ready ? 1 : 0; }

int LastOpenResult() { return gl_engine.last_result; }

WindowRect MainWindowRect() { return GlWindowRect(); }

void SetMainWindowOnTop() { SetGlWindowOnTop(); }

// The textures and background surfaces go first, the last made first;
// the context's end with the window takes the programs, buffers and
// depth buffers along.
void EndEngine() {
  if (gl_engine.ended) return;
  gl_engine.ended = 1;
  // Deleting GL objects needs the context, which exists only with the window. DeleteGlTexture
  // accepts null, as for the scratch picture of a background that was never scrolled.
  if (gl_engine.window) {
    for (auto b = gl_engine.backgrounds.records.rbegin(); b != gl_engine.backgrounds.records.rend(); ++b) {
      DeleteGlTexture(b->surface);
      DeleteGlTexture(b->scratch);
    }
    for (auto t = gl_engine.textures.records.rbegin(); t != gl_engine.textures.records.rend(); ++t) {
      DeleteGlTexture(t->texture);
      DeleteGlTexture(t->spare);
    }
  }
  gl_engine.sprites.Clear();
  gl_engine.backgrounds.Clear();
  gl_engine.textures.Clear();
  gl_engine.meshes.Clear();
  // The device may still point at the shadow depth, so it is detached before the record is
  // deleted.
  SetGlDepth(nullptr);
  delete gl_engine.shadow_depth;
  gl_engine.shadow_depth = nullptr;
  CloseGlWindow();
}

int LastErrorCode() { return gl_engine.last_error_code; }

const char* LastErrorText() { return gl_engine.last_error_text.c_str(); }

int SetDeviceRenderState(RenderState state, uint32_t value) {
  const auto index = static_cast<uint32_t>(state);
  if (!gl_device.ready || index >= 256) return 0;
  // Only stored here; PrepareDraw hands it to GL at the next draw.
  gl_device.render[index] = value;
  return 1;
}

int SetDeviceRenderStateFloat(RenderState state, float value) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  // Float states travel as their bit pattern, 1.0f as 0x3F800000, and PrepareDraw copies the fog
  // limits back the same way.
  __builtin_memcpy(&bits, &value, sizeof bits);
  return SetDeviceRenderState(state, bits);
}
