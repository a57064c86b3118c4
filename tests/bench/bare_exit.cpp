// bare-exit.exe MODE PARTS: the least of what the player makes, then the
// end, for the exits benchmark (exits_wine.sh -p): a window and whichever
// of the platform's parts PARTS names (d: a Direct3D 9 device with a
// texture drawn in 30 presented frames; i: DirectInput with the keyboard
// and the mouse acquired; s: DirectSound with a looping buffer playing).
// MODE `release` releases everything it made, the last made first, and
// closes the window before the process ends; `leave` ends the process with
// all of it still alive. Prints `ended` just before the process ends (what
// follows is the platform's own exit); exit code 0; 1 when a part cannot be
// made.
#include <windows.h>
#include <d3d9.h>
#include <dinput.h>
#include <dsound.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Parts {
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* texture = nullptr;
  IDirectInput8A* dinput = nullptr;
  IDirectInputDevice8A* keyboard = nullptr;
  IDirectInputDevice8A* mouse = nullptr;
  IDirectSound8* dsound = nullptr;
  IDirectSoundBuffer* buffer = nullptr;
};

template <typename Interface>
void Release(Interface*& object) {
  if (object) object->Release();
  object = nullptr;
}

bool MakeDevice(Parts& p) {
  p.d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!p.d3d) return false;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.hDeviceWindow = p.window;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  if (FAILED(p.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, p.window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &p.device)) ||
      FAILED(p.device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &p.texture, nullptr)))
    return false;
  struct Vertex {
    float x, y, z, rhw, u, v;
  };
  const Vertex quad[4] = {{10, 10, 0, 1, 0, 0}, {300, 10, 0, 1, 1, 0}, {10, 200, 0, 1, 0, 1}, {300, 200, 0, 1, 1, 1}};
  for (int frame = 0; frame < 30; ++frame) {
    p.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | frame * 8, 1.0f, 0);
    if (SUCCEEDED(p.device->BeginScene())) {
      p.device->SetTexture(0, p.texture);
      p.device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
      p.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
      p.device->EndScene();
    }
    p.device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

bool OpenInput(Parts& p) {
  if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A,
                                reinterpret_cast<void**>(&p.dinput), nullptr)))
    return false;
  const struct {
    REFGUID guid;
    LPCDIDATAFORMAT format;
    IDirectInputDevice8A** device;
  } devices[] = {{GUID_SysKeyboard, &c_dfDIKeyboard, &p.keyboard}, {GUID_SysMouse, &c_dfDIMouse, &p.mouse}};
  for (const auto& d : devices) {
    if (FAILED(p.dinput->CreateDevice(d.guid, d.device, nullptr))) return false;
    (*d.device)->SetDataFormat(d.format);
    (*d.device)->SetCooperativeLevel(p.window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    (*d.device)->Acquire();
  }
  return true;
}

bool PlaySound(Parts& p) {
  if (FAILED(DirectSoundCreate8(nullptr, &p.dsound, nullptr))) return false;
  p.dsound->SetCooperativeLevel(p.window, DSSCL_EXCLUSIVE);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  description.dwBufferBytes = 44100;
  description.lpwfxFormat = &format;
  if (FAILED(p.dsound->CreateSoundBuffer(&description, &p.buffer, nullptr))) return false;
  void* data = nullptr;
  DWORD bytes = 0;
  if (SUCCEEDED(p.buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
    std::memset(data, 0, bytes);
    p.buffer->Unlock(data, bytes, nullptr, 0);
  }
  p.buffer->Play(0, 0, DSBPLAY_LOOPING);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "leave";
  const std::string parts = argc > 2 ? argv[2] : "dis";
  const bool device = parts.find('d') != std::string::npos, input = parts.find('i') != std::string::npos,
             sound = parts.find('s') != std::string::npos;
  Parts p;
  p.window = CreateWindowExA(0, "STATIC", "bare exit", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  if (!p.window || (device && !MakeDevice(p)) || (input && !OpenInput(p)) || (sound && !PlaySound(p))) return 1;
  Sleep(100);
  if (mode == "release") {
    if (p.buffer) p.buffer->Stop();
    Release(p.buffer);
    Release(p.dsound);
    for (IDirectInputDevice8A** d : {&p.mouse, &p.keyboard})
      if (*d) (*d)->Unacquire();
    Release(p.mouse);
    Release(p.keyboard);
    Release(p.dinput);
    if (p.device) p.device->SetTexture(0, nullptr);
    Release(p.texture);
    Release(p.device);
    Release(p.d3d);
    DestroyWindow(p.window);
  }
  std::printf("ended\n");
  std::fflush(stdout);
  ExitProcess(0);
}
