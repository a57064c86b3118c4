// The overlay window on the second engine. The picture is decoded with
// stb_image into premultiplied pixels as the Windows engine's decoder gives
// them; the window itself is kept as its place beside the main window (the
// capture mode composes it into its desktop picture).
#include "engine/layered_window.h"

#include "engine/gles/gl_pictures.h"

namespace {

struct LayeredWindow {
  WindowRect rect{};
  OverlayImage image;
};

ObjectList<LayeredWindow> windows;
ObjectList<DecodedPicture> pictures;

}  // namespace

OverlayImage DecodeOverlayPicture(const void* data, int length) {
  if (!data || length <= 0) return OverlayImage{};
  DecodedPicture& picture = pictures.Append();
  if (!DecodePicture(data, static_cast<size_t>(length), &picture)) {
    pictures.Remove(&picture);
    return OverlayImage{};
  }
  for (uint32_t& p : picture.argb) {
    const uint32_t a = p >> 24;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    p = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
  }
  return OverlayImage{picture.width, picture.height, picture.argb.data(), HandleOf(picture)};
}

Handle OpenLayeredWindow(int x, int y, const OverlayImage& image) {
  LayeredWindow& window = windows.Append();
  window.rect = WindowRect{x, y, image.width, image.height};
  window.image = image;
  return HandleOf(window);
}

int MoveLayeredWindow(Handle window, int x, int y) {
  LayeredWindow* w = windows.Find(window);
  if (!w) return 0;
  w->rect.left = x;
  w->rect.top = y;
  return 1;
}

int OwnerWindowRect(Handle window, WindowRect* rect) {
  if (!windows.Find(window)) return 0;
  *rect = MainWindowRect();
  return 1;
}

int LayeredWindowRect(Handle window, WindowRect* rect) {
  LayeredWindow* w = windows.Find(window);
  if (!w) return 0;
  *rect = w->rect;
  return 1;
}

int CloseLayeredWindow(Handle window) { return windows.Find(window) ? 1 : 0; }
