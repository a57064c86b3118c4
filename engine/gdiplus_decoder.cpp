// DecodeOverlayPicture: a PNG decoded by GDI+, which is loaded at run time
// from "gdiplus.dll" and used through its flat API. The few entry points
// and the start-up record are declared here, as the flat API documents
// them. Drawing the decoded bitmap onto a zeroed 32-bit picture leaves its
// colours multiplied by their alpha: the form layered windows take.
#include <objbase.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "engine/device_check.h"
#include "engine/engine_end.h"
#include "engine/layered_window.h"

namespace {

// Every picture decoded, kept until the engine's end.
std::vector<HBITMAP> decoded_pictures;

// Pictures above this many pixels (256 MiB at 4 bytes each) are refused:
// the 32-bit process could not hold them twice over.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

// ---- the flat API, as far as it is used
using GpStatus = int;  // 0: Ok
struct GpImage;
struct GpGraphics;

struct GdiplusStartupInput {
  UINT32 GdiplusVersion;
  void* DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
};

using GdiplusStartupFn = GpStatus(WINAPI*)(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
using GdiplusShutdownFn = void(WINAPI*)(ULONG_PTR token);
using CreateBitmapFromStreamFn = GpStatus(WINAPI*)(IStream* stream, GpImage** bitmap);
using GetImageSizeFn = GpStatus(WINAPI*)(GpImage* image, UINT* size);
using CreateFromHdcFn = GpStatus(WINAPI*)(HDC dc, GpGraphics** graphics);
using DrawImageRectIFn = GpStatus(WINAPI*)(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);
using DeleteGraphicsFn = GpStatus(WINAPI*)(GpGraphics* graphics);
using DisposeImageFn = GpStatus(WINAPI*)(GpImage* image);

// A GDI+ status as the check point takes it: 0 for Ok, else the status
// with the failure bit.
HRESULT StatusResult(GpStatus status) { return status == 0 ? S_OK : static_cast<HRESULT>(0x80000000u | status); }

template <typename Fn>
bool Resolve(HMODULE library, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return *fn != nullptr;
}

// The library, loaded and started for one decode; shut down and unloaded
// when it goes out of scope.
struct Gdiplus {
  HMODULE library = nullptr;
  ULONG_PTR token = 0;
  GdiplusStartupFn startup = nullptr;
  GdiplusShutdownFn shutdown = nullptr;
  CreateBitmapFromStreamFn create_bitmap_from_stream = nullptr;
  GetImageSizeFn get_image_width = nullptr;
  GetImageSizeFn get_image_height = nullptr;
  CreateFromHdcFn create_from_hdc = nullptr;
  DrawImageRectIFn draw_image_rect = nullptr;
  DeleteGraphicsFn delete_graphics = nullptr;
  DisposeImageFn dispose_image = nullptr;

  Gdiplus() {
    if (!DEVICE_CALL("LoadLibraryA.gdiplus", BoolResult((library = LoadLibraryA("gdiplus.dll")) != nullptr))) return;
    const bool resolved = Resolve(library, "GdiplusStartup", &startup) &&
                          Resolve(library, "GdiplusShutdown", &shutdown) &&
                          Resolve(library, "GdipCreateBitmapFromStream", &create_bitmap_from_stream) &&
                          Resolve(library, "GdipGetImageWidth", &get_image_width) &&
                          Resolve(library, "GdipGetImageHeight", &get_image_height) &&
                          Resolve(library, "GdipCreateFromHDC", &create_from_hdc) &&
                          Resolve(library, "GdipDrawImageRectI", &draw_image_rect) &&
                          Resolve(library, "GdipDeleteGraphics", &delete_graphics) &&
                          Resolve(library, "GdipDisposeImage", &dispose_image);
    if (!DEVICE_CALL("GetProcAddress.gdiplus", BoolResult(resolved))) return;
    // Version 1, no debug callback, with GDI+'s own background thread.
    const GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    if (!DEVICE_CALL("GdiplusStartup", StatusResult(startup(&token, &input, nullptr)))) token = 0;
  }
  ~Gdiplus() {
    if (token) shutdown(token);
    if (library) FreeLibrary(library);
  }
  Gdiplus(const Gdiplus&) = delete;
  Gdiplus& operator=(const Gdiplus&) = delete;

  bool Started() const { return token != 0; }
};

// A copy of the PNG bytes in a movable global block, read through a memory
// stream that does not free the block; both released when out of scope.
struct PngStream {
  HGLOBAL block = nullptr;
  IStream* stream = nullptr;

  PngStream(const void* data, int length) {
    if (!DEVICE_CALL("GlobalAlloc", BoolResult((block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                                                    static_cast<SIZE_T>(length))) != nullptr)))
      return;
    void* bytes = GlobalLock(block);
    if (!bytes) return;
    std::memcpy(bytes, data, static_cast<size_t>(length));
    GlobalUnlock(block);
    if (!DEVICE_CALL("CreateStreamOnHGlobal", CreateStreamOnHGlobal(block, FALSE, &stream))) stream = nullptr;
  }
  ~PngStream() {
    if (stream) stream->Release();
    if (block) GlobalFree(block);
  }
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;
};

// A top-down 32-bit picture of every pixel 0 (transparent black), with the
// bitmap drawn onto it; invalid, with nothing left behind, when any step
// fails.
OverlayImage DrawIntoPicture(const Gdiplus& gdiplus, GpImage* bitmap, UINT width, UINT height) {
  if (width == 0 || height == 0 || uint64_t{width} * height > kMaxPixels) return OverlayImage{};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = nullptr;
  if (!DEVICE_CALL("CreateDIBSection",
                   BoolResult((picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) && bits)))
    return OverlayImage{};
  std::memset(bits, 0, static_cast<size_t>(width) * height * 4);

  bool drawn = false;
  if (HDC dc = CreateCompatibleDC(nullptr)) {
    const HGDIOBJ before = SelectObject(dc, picture);
    GpGraphics* graphics = nullptr;
    if (DEVICE_CALL("GdipCreateFromHDC", StatusResult(gdiplus.create_from_hdc(dc, &graphics))) && graphics) {
      drawn = DEVICE_CALL("GdipDrawImageRectI",
                          StatusResult(gdiplus.draw_image_rect(graphics, bitmap, 0, 0, static_cast<INT>(width),
                                                               static_cast<INT>(height))));
      gdiplus.delete_graphics(graphics);
    }
    SelectObject(dc, before);
    DeleteDC(dc);
  }
  GdiFlush();
  if (!drawn) {
    DeleteObject(picture);
    return OverlayImage{};
  }
  decoded_pictures.push_back(picture);
  return OverlayImage{static_cast<int>(width), static_cast<int>(height), static_cast<const uint32_t*>(bits),
                      reinterpret_cast<Handle>(picture)};
}

}  // namespace

void ReleaseOverlayPictures() {
  ReleasedKind& kind = RecordRelease("pictures");
  for (HBITMAP picture : decoded_pictures) {
    ++kind.objects;
    DeleteObject(picture);
  }
  decoded_pictures.clear();
}

OverlayImage DecodeOverlayPicture(const void* data, int length) {
  if (!data || length <= 0) return OverlayImage{};
  const Gdiplus gdiplus;
  if (!gdiplus.Started()) return OverlayImage{};
  const PngStream png(data, length);
  if (!png.stream) return OverlayImage{};
  GpImage* bitmap = nullptr;
  if (!DEVICE_CALL("GdipCreateBitmapFromStream",
                   StatusResult(gdiplus.create_bitmap_from_stream(png.stream, &bitmap))) ||
      !bitmap)
    return OverlayImage{};
  UINT width = 0, height = 0;
  const bool sized = gdiplus.get_image_width(bitmap, &width) == 0 && gdiplus.get_image_height(bitmap, &height) == 0;
  const OverlayImage image = sized ? DrawIntoPicture(gdiplus, bitmap, width, height) : OverlayImage{};
  gdiplus.dispose_image(bitmap);
  return image;
}
