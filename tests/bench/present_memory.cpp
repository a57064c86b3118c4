// present-memory.exe [FRAMES] [EVERY] [lock]: a bare Direct3D 9 loop (a
// window, a windowed device, then a clear and a present a frame, nothing
// else) that prints its working set and private bytes every EVERY frames
// (default 14,400 frames, every 1,800). With `lock` each frame instead
// locks a managed 512 x 512 texture, moves its rows up by one (as a
// scrolled background does) and unlocks it, without presenting (as while
// the device is lost). Under Wine it shows what the platform itself adds,
// to set beside the player's own samples (the capture tool's `memory`
// lines, tests/bench/soak_wine.sh, device_lost_hour.sh).
#include <windows.h>
#include <d3d9.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 14400;
  const int every = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 1800;
  const bool lock = argc > 3 && std::strcmp(argv[3], "lock") == 0;
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "PresentMemory";
  RegisterClassA(&window_class);
  const HWND window = CreateWindowA("PresentMemory", "present-memory", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                    nullptr, nullptr, window_class.hInstance, nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 1;
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferWidth = 800;
  params.BackBufferHeight = 600;
  params.hDeviceWindow = window;
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &params, &device)))
    return 1;
  IDirect3DTexture9* texture = nullptr;
  if (lock && FAILED(device->CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
    return 1;
  std::vector<unsigned char> row;
  std::printf("   frame   working set KiB   private KiB\n");
  for (int frame = 1; frame <= frames; ++frame) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (lock) {
      D3DLOCKED_RECT locked;
      if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        auto* bits = static_cast<unsigned char*>(locked.pBits);
        row.assign(bits, bits + locked.Pitch);
        std::memmove(bits, bits + locked.Pitch, static_cast<size_t>(locked.Pitch) * 511);
        std::memcpy(bits + static_cast<size_t>(locked.Pitch) * 511, row.data(), row.size());
        texture->UnlockRect(0);
      }
    } else {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
      device->BeginScene();
      device->EndScene();
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    if (frame % every == 0) {
      PROCESS_MEMORY_COUNTERS counters{};
      counters.cb = sizeof counters;
      GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
      std::printf("  %6d  %16lu  %12lu\n", frame, static_cast<unsigned long>(counters.WorkingSetSize / 1024),
                  static_cast<unsigned long>(counters.PagefileUsage / 1024));
      std::fflush(stdout);
    }
  }
  if (texture) texture->Release();
  device->Release();
  d3d->Release();
  return 0;
}
