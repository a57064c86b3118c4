/*
 * Opens the Direct3D display, full screen or windowed, and ends each frame. Both opens follow one
 * path through the shared `engine` state: StartEngine makes the system objects, the adapter is
 * checked, then come the window, the device and FinishOpen. Each outcome passes through Finish,
 * which LastOpenResult reads. Once open, Flip closes a frame, moves the host, input and timing on,
 * and presents; when presenting fails it tries to reset the device.
 */
#include "engine/engine_state.h"

#include "engine/core_window.h"
#include "engine/device_check.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/text.h"
#include "engine/textures_sprites.h"

// The one state that every function here reads or changes; a set `device` means the display is
// open.
EngineState engine;

namespace {

constexpr UINT kD3dSdkVersion = 0x80000020;
constexpr DWORD kDirectInputVersion = 0x0800;

// ---- engine start

// The Direct3D, DirectInput and DirectSound objects. Each one made is
// kept: a start repeated after a failure later on, or one after
// PrepareEngineObjects, makes only what is missing. Without DirectSound the
// engine goes on, silent.
int MakeSystemObjects() {
  if (!engine.d3d) {
    // Direct3DCreate9 returns a pointer and no result code, so the host's forced failure is
    // applied by hand and the next line gives CheckCall a code made from the pointer.
    engine.d3d = HostFailsCall("Direct3DCreate9") ? nullptr : Direct3DCreate9(kD3dSdkVersion);
    CheckCall(engine.d3d ? 0 : kInjectedFailure, "Direct3DCreate9", __FILE__, __LINE__);
    if (!engine.d3d) return kOpenNoDevice;
    EndStartupStep("Direct3DCreate9");
  }
  if (!engine.dinput) {
    if (!DEVICE_CALL("DirectInput8Create",
                     DirectInput8Create(GetModuleHandleA(nullptr), kDirectInputVersion, IID_IDirectInput8A,
                                        reinterpret_cast<void**>(&engine.dinput), nullptr))) {
      // Cleared so that a repeated start tries again instead of taking the object as made.
      engine.dinput = nullptr;
      return kOpenNoInputOrDepth;
    }
    EndStartupStep("DirectInput8Create");
  }
  // A failure is remembered in sound_result, so a repeated start does not try DirectSound again.
  if (!engine.dsound && engine.sound_result != kOpenNoSound) {
    if (!DEVICE_CALL("DirectSoundCreate8", DirectSoundCreate8(nullptr, &engine.dsound, nullptr))) {
      engine.dsound = nullptr;
      engine.sound_result = kOpenNoSound;
    }
    EndStartupStep("DirectSoundCreate8");
  }
  return kOpenOk;
}

// An existing main window means an open has already got that far, so a second one is refused. With
// only the objects made, a repeated call returns at once.
int StartEngine() {
  if (engine.main_window) return kOpenAlreadyStarted;
  if (engine.started) return kOpenOk;
  StartFrameTiming(engine.timing, HostInterruptTime());
  engine.shows_frame = HostShowsFrame();
  const int made = MakeSystemObjects();
  if (made != kOpenOk) return made;
  // Set only after the objects exist, so a failed start can be run again.
  engine.started = 1;
  return kOpenOk;
}

// Any depth but 16 and 24 opens at 32 bits, so the full-screen open never
// refuses a depth (kOpenBadDepth stays unused): a show asking for 8 or 15
// bits still plays, in the format every adapter offers. Refusing the depth
// would be as defensible, but would leave such a show with no picture.
D3DFORMAT FormatForDepth(int depth) {
  switch (depth) {
    case 16: return D3DFMT_R5G6B5;
    case 24: return D3DFMT_R8G8B8;
    default: return D3DFMT_X8R8G8B8;
  }
}

// The checks both opens make before creating a window: the HAL device for
// the format, a D16 depth-stencil surface, and the caps, from which the
// vertex processing is chosen.
int CheckAdapter(D3DFORMAT format, DWORD* vertex_processing) {
  // A true DEVICE_CALL means the call succeeded; each check has its own result code, so
  // LastOpenResult tells which one refused.
  if (!DEVICE_CALL("CheckDeviceType",
                   engine.d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, TRUE)))
    return kOpenFormatUnsupported;
  if (!DEVICE_CALL("CheckDeviceFormat", engine.d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format,
                                                                       D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                                                       D3DFMT_D16)))
    return kOpenNoInputOrDepth;
  D3DCAPS9 caps;
  if (!DEVICE_CALL("GetDeviceCaps", engine.d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)))
    return kOpenNoCaps;
  *vertex_processing = caps.VertexProcessingCaps != 0 ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                      : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  return kOpenOk;
}

// Looks for the exact size at 60 Hz, the rate PresentParameters then asks for. A screen offering
// 800 by 600 only at 75 Hz gives kOpenNoSuchMode, as does a format with no modes. One unreadable
// mode ends the search with its own code.
int FindFullScreenMode(D3DFORMAT format, int width, int height) {
  const UINT count = engine.d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    if (!DEVICE_CALL("EnumAdapterModes", engine.d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode)))
      return kOpenModesUnreadable;
    if (static_cast<int>(mode.Width) == width && static_cast<int>(mode.Height) == height &&
        mode.RefreshRate == 60)
      return kOpenOk;
  }
  return kOpenNoSuchMode;
}

// Reads engine.main_window, so the window must have been created first.
D3DPRESENT_PARAMETERS PresentParameters(bool full_screen, D3DFORMAT format, int width, int height) {
  D3DPRESENT_PARAMETERS pp{};
  // Zero lets Direct3D take the size from the window's client area, so in a window the width and
  // height passed in are not used.
  pp.BackBufferWidth = full_screen ? width : 0;
  pp.BackBufferHeight = full_screen ? height : 0;
  pp.BackBufferFormat = format;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  // After Present the back buffer's contents are undefined, so each frame must be drawn in full.
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = engine.main_window;
  pp.Windowed = full_screen ? FALSE : TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  // Without this flag the back buffer cannot be locked for reading; it also requires multisampling
  // to be off, as set above.
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  // Direct3D accepts a refresh rate only in full screen; a window must pass 0.
  pp.FullScreen_RefreshRateInHz = full_screen ? 60 : 0;
  pp.PresentationInterval = full_screen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
  return pp;
}

// Needs engine.main_window and engine.present_params filled in beforehand.
int CreateDevice(DWORD vertex_processing) {
  engine.device = nullptr;
  if (!DEVICE_CALL("CreateDevice", engine.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, engine.main_window,
                                                            vertex_processing, &engine.present_params,
                                                            &engine.device))) {
    engine.device = nullptr;
    // The window was made just before this call, so a failure closes it instead of leaving it
    // standing without a device.
    CloseMainWindow();
    return kOpenNoDevice;
  }
  EndStartupStep("CreateDevice");
  return kOpenOk;
}

// What both opens do once the device exists.
int FinishOpen(int width, int height) {
  engine.screen_w = width;
  engine.screen_h = height;
  // Needs the device, and would silently do nothing if called before CreateDevice.
  SetDefaultRenderStates();
  STARTUP_STEP(HostOpenInput());  // the engine goes on without any of the devices
  // Sound trouble is noted in sound_result alone, and the open still succeeds.
  if (engine.dsound &&
      !DEVICE_CALL("SetCooperativeLevel", engine.dsound->SetCooperativeLevel(engine.main_window, DSSCL_EXCLUSIVE)))
    engine.sound_result = kOpenSoundLevelFailed;
  // The result is held so that the startup step is ended even when the font fails. A missing font
  // is the only thing that makes FinishOpen fail.
  const bool font = CreateEngineFont();
  EndStartupStep("CreateEngineFont()");
  if (!font) return kOpenFontFailed;
  return kOpenOk;
}

// Every return of the two opens goes through here; a new one that skipped it would leave
// LastOpenResult with an older answer.
int Finish(int result) {
  engine.last_result = result;
  return result;
}

}  // namespace

void RecordEngineError(int code, const char* text) {
  engine.last_error_code = code;
  engine.last_error_text = text;
}

// ---- opening the display

void PrepareEngineObjects() { MakeSystemObjects(); }

// Kinds -1 and 0 open full screen, 1 to 3 a centred window: 2 adds a minimize button, 3 both
// buttons. Out-of-range values are folded in, so -5 acts as 0 and 7 as 1. The depth matters only
// for full screen.
int OpenScreen(int width, int height, int depth, int window_kind) {
  if (window_kind < -1) window_kind = 0;
  if (window_kind > 3) window_kind = 1;
  if (window_kind >= 1) {
    uint32_t style = kWindowTitleBar | kWindowCentered;
    if (window_kind >= 2) style |= kWindowMinimize;
    if (window_kind == 3) style |= kWindowMaximize;
    return OpenWindowedScreen(0, 0, width, height, "", style);
  }

  int result = StartEngine();
  if (result != kOpenOk) return Finish(result);
  if (engine.device) return Finish(kOpenWrongState);

  const D3DFORMAT format = FormatForDepth(depth);
  // The mode and the adapter are checked before any window exists, so a refusal here leaves
  // nothing to close.
  if ((result = FindFullScreenMode(format, width, height)) != kOpenOk) return Finish(result);
  DWORD vertex_processing = 0;
  if ((result = CheckAdapter(format, &vertex_processing)) != kOpenOk) return Finish(result);

  if (!CreateFullScreenWindow(width, height)) return Finish(kOpenNoDevice);
  EndStartupStep("CreateFullScreenWindow(width, height)");
  // Must follow the window's creation, since the parameters carry its handle.
  engine.present_params = PresentParameters(true, format, width, height);
  if ((result = CreateDevice(vertex_processing)) != kOpenOk) return Finish(result);
  return Finish(FinishOpen(width, height));
}

int OpenWindowedScreen(int x, int y, int width, int height, const char* title, uint32_t window_style) {
  int result = StartEngine();
  if (result != kOpenOk) return Finish(result);
  if (!engine.d3d || engine.device) return Finish(kOpenWrongState);

  // A window shares the desktop, so the desktop's current format is used and no depth is asked
  // for.
  D3DDISPLAYMODE mode;
  if (!DEVICE_CALL("GetAdapterDisplayMode", engine.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    return Finish(kOpenModesUnreadable);
  DWORD vertex_processing = 0;
  if ((result = CheckAdapter(mode.Format, &vertex_processing)) != kOpenOk) return Finish(result);

  if (!CreateWindowedWindow(x, y, width, height, title, window_style)) return Finish(kOpenNoDevice);
  EndStartupStep("CreateWindowedWindow(x, y, width, height, title, window_style)");
  engine.present_params = PresentParameters(false, mode.Format, width, height);
  if ((result = CreateDevice(vertex_processing)) != kOpenOk) return Finish(result);
  return Finish(FinishOpen(width, height));
}

// ---- render states

void SetDefaultRenderStates() {
  IDirect3DDevice9* d = engine.device;
  // There is nothing to set without a device; a caller gets no sign of it.
  if (!d) return;
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  // Equal depth passes, so geometry drawn again at the same place shows over the first drawing.
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With the test off, the reference and the function below have no effect; they are set so that
  // switching the test on alone rejects nothing.
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHAREF, 0);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  d->SetRenderState(D3DRS_FOGCOLOR, 0);
  d->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  d->SetRenderState(D3DRS_LASTPIXEL, TRUE);
  d->SetRenderState(D3DRS_CLIPPING, TRUE);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  // The filters and addressing are set for sampler 0 alone; the other samplers are not touched
  // here.
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

// ---- frames

int SetSyncMode(int mode) {
  // Runs before the device is looked at, so the timing learns of the mode even when no display is
  // open.
  const PresentInterval wanted = ApplySyncMode(engine.timing, mode);
  if (wanted == PresentInterval::Unchanged || !engine.device) return 0;
  const UINT interval = wanted == PresentInterval::One ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  // Skips the reset when the interval is already in place and the device works, as a reset is
  // slow. After a windowed open the interval is DEFAULT, which is a different value from ONE, so
  // asking for ONE does reset.
  if (engine.present_params.PresentationInterval == interval && engine.device_lost == 0 &&
      SUCCEEDED(engine.device->TestCooperativeLevel()))
    return 0;
  // Direct3D reads the interval only when a device is created or reset, so it is stored first and
  // then the device is reset.
  engine.present_params.PresentationInterval = interval;
  ResetDevice();
  return 0;
}

// Kind 1 gives the device pointer itself, but kind 2 gives the address of the window handle, which
// the caller must read through.
void* GetDevice(int kind) {
  if (kind == 1) return engine.device;
  if (kind == 2) return &engine.main_window;
  return nullptr;
}

int Flip() {
  // Kept before shows_frame is overwritten below: this value belongs to the frame just drawn, the
  // new one to the frame about to start.
  const bool shown = engine.shows_frame;
  HostFrameDone();
  engine.shows_frame = HostShowsFrame();
  // Runs only on the step from an unshown frame to a shown one, before anything of the shown frame
  // is drawn.
  if (!shown && engine.shows_frame) MakeUnshownScrolls();
  PollInputDevices();
  MeasureFrame(engine.timing, HostInterruptTime());
  // Comes after the host, input and timing steps, so those advance on every frame, shown or not,
  // even without a device.
  if (!engine.device || !shown) return 0;
  // While the device is lost the frame is not shown; Present is not even
  // tried until a reset has brought the device back.
  HRESULT presented = D3DERR_DEVICELOST;
  // When Present is skipped, `presented` keeps the lost code set above, so the frame falls into
  // the reset branch below.
  if (engine.device_lost == 0 && !HostHoldsDeviceLost()) {
    BeginDeviceTime();
    presented = EndDeviceTime(engine.device->Present(nullptr, nullptr, nullptr, nullptr));
    CheckCall(presented, "Present", __FILE__, __LINE__);
  }
  // Holds the result itself and not a flag; 0 is plain success, and any other value counts as
  // lost.
  engine.device_lost = presented;
  if (engine.device_lost != 0) {
    // Each frame that fails to appear counts once and makes one reset attempt. While device_lost
    // stays nonzero, the next Flip skips Present and tries the reset again.
    ++engine.resets.unshown_frames;
    engine.present_params.MultiSampleType = D3DMULTISAMPLE_NONE;
    engine.present_params.Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ResetDevice();
  }
  return 0;
}

int FrameRate() { return UpdateFrameRate(engine.timing); }

// Cut to 32 bits, so it wraps to 0 after 4294967295. Subtract two readings as unsigned numbers,
// and the difference stays right across one wrap.
uint32_t ElapsedTime() { return static_cast<uint32_t>(HostInterruptTime() / 100); }

// ---- the display and its main window

int DisplayIsOpen() { return engine.device ? 1 : 0; }

// Holds the result of the last finished open and does not change when the device is lost later.
int LastOpenResult() { return engine.last_result; }

int LastErrorCode() { return engine.last_error_code; }

// The pointer leads into engine.last_error_text, so copy the text if it must outlive the next
// RecordEngineError.
const char* LastErrorText() { return engine.last_error_text.c_str(); }
