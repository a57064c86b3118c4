// picture-loader.exe: what the player's picture loader (D3DX) makes of
// picture files. For each FILE on the command line it reads the file's
// information and makes a texture of it as the player makes its sprites'
// (A8R8G8B8, managed pool, the picture's own size, one level), without the
// player's colour key so that every decoded pixel stays as it came, and
// writes the texture's pixels to FILE.rgba (red, green, blue, alpha; top
// row first). One line per file on stdout:
//
//   FILE info RESULT WIDTH HEIGHT FORMAT FILEFORMAT texture RESULT
//
// RESULT is the call's HRESULT in hex; FORMAT the D3DFORMAT the loader read
// the picture as; FILEFORMAT the D3DXIMAGE_FILEFORMAT it recognised.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

IDirect3DDevice9* MakeDevice() {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "PictureLoader";
  RegisterClassA(&window_class);
  HWND window = CreateWindowExA(0, "PictureLoader", "picture loader", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                window_class.hInstance, nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!window || !d3d) return nullptr;
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.hDeviceWindow = window;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return nullptr;
  return device;
}

bool WritePixels(IDirect3DTexture9* texture, const std::string& path) {
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->GetLevelDesc(0, &desc)) || FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
    return false;
  std::vector<char> rgba(static_cast<size_t>(desc.Width) * desc.Height * 4);
  for (UINT y = 0; y < desc.Height; ++y) {
    const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
    for (UINT x = 0; x < desc.Width; ++x) {
      char* out = &rgba[(static_cast<size_t>(y) * desc.Width + x) * 4];
      out[0] = static_cast<char>(row[4 * x + 2]);
      out[1] = static_cast<char>(row[4 * x + 1]);
      out[2] = static_cast<char>(row[4 * x + 0]);
      out[3] = static_cast<char>(row[4 * x + 3]);
    }
  }
  texture->UnlockRect(0);
  std::ofstream(path, std::ios::binary).write(rgba.data(), static_cast<std::streamsize>(rgba.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  IDirect3DDevice9* device = MakeDevice();
  if (!device) {
    std::printf("no device\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string data = bytes.str();
    D3DXIMAGE_INFO info{};
    const HRESULT read = D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info);
    HRESULT made = E_FAIL;
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(read))
      made = D3DXCreateTextureFromFileInMemoryEx(device, data.data(), static_cast<UINT>(data.size()), info.Width,
                                                 info.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                 D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                                 &texture);
    if (texture) {
      if (!WritePixels(texture, path + ".rgba")) made = E_FAIL;
      texture->Release();
    }
    std::printf("%s info 0x%08lx %u %u %d %d texture 0x%08lx\n", path.c_str(), static_cast<unsigned long>(read),
                info.Width, info.Height, static_cast<int>(info.Format), static_cast<int>(info.ImageFileFormat),
                static_cast<unsigned long>(made));
  }
  device->Release();
  return 0;
}
