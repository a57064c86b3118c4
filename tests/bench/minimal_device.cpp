// minimal-device.exe [WIDTH HEIGHT [draw]]: the least a Direct3D 9 program
// does before its first frame: a window of the size given (640 x 480
// unless given), the Direct3D object, a windowed device, one clear and one
// present. Prints the real milliseconds from process creation to that
// present, the figure marquee-capture.exe reports as first_frame_ms, and
// the working set's peak once the present is done, so that the start-up
// and memory benchmarks can set the program beside it. With `draw` a
// second frame draws one coloured triangle before its present: under Wine
// on the software renderer the first draw of any program costs tens of
// megabytes (the renderer's compiled code and its working buffers), which
// a program that only clears never pays.
#include <windows.h>
#include <d3d9.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double MillisecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
  };
  return (ticks(now) - ticks(created)) / 10000.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 640;
  const int height = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 480;
  const bool draw = argc > 3 && std::strcmp(argv[3], "draw") == 0;
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "MinimalDevice";
  RegisterClassA(&window_class);
  HWND window = CreateWindowExA(0, "MinimalDevice", "minimal", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!window || !d3d) return 1;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.hDeviceWindow = window;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return 1;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  std::printf("first_frame_ms %.1f\n", MillisecondsSinceProcessStart());
  if (draw) {
    struct Vertex {
      float x, y, z, rhw;
      DWORD colour;
    };
    const Vertex triangle[3] = {{0.0f, 0.0f, 0.0f, 1.0f, 0xFFFF0000u},
                                {100.0f, 0.0f, 0.0f, 1.0f, 0xFF00FF00u},
                                {0.0f, 100.0f, 0.0f, 1.0f, 0xFF0000FFu}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  // The memory once the device has done the presents: Direct3D runs the
  // frame's work behind the calls.
  IDirect3DQuery9* done = nullptr;
  if (SUCCEEDED(device->CreateQuery(D3DQUERYTYPE_EVENT, &done))) {
    done->Issue(D3DISSUE_END);
    while (done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) Sleep(1);
  }
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    std::printf("peak_working_set_kib %lu\n", static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024));
  return 0;
}
