// Layered windows: a frameless pop-up owned by the main window that shows a
// premultiplied 32-bit picture through UpdateLayeredWindow, once; the
// window system composites it from then on.
//
// The records are made on the main thread before anything else may use
// them and never change or leave the list afterwards, so the move and the
// owner's rectangle, which another thread calls, read nothing that is
// written meanwhile. Those two do not go through the check point, whose
// record belongs to the main thread.
#include "engine/layered_window.h"

#include <windows.h>

#include "engine/device_check.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"

namespace {

constexpr const char* kLayeredWindowClass = "MarqueeLayeredWindow";

struct LayeredWindowRecord {
  HWND window;
  HWND owner;
};

// Read by the overlay's follower thread as well as the main thread.
ObjectList<LayeredWindowRecord> layered_windows;

// A click on the picture leaves the keyboard focus with the main window.
LRESULT CALLBACK LayeredWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterLayeredWindowClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = LayeredWindowProc;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.lpszClassName = kLayeredWindowClass;
  registered = RegisterClassExA(&window_class) != 0;
  return registered;
}

// Hands the picture to the window system: no destination context and no
// new position, the picture's size from its point (0, 0), no colour key,
// source-over with constant alpha 255 and the picture's own alpha.
void ShowPicture(HWND window, const OverlayImage& image) {
  HDC source = CreateCompatibleDC(nullptr);
  if (!source) return;
  const HGDIOBJ before = SelectObject(source, reinterpret_cast<HBITMAP>(image.bitmap));
  SIZE size{image.width, image.height};
  POINT from{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  DEVICE_CALL("UpdateLayeredWindow",
              BoolResult(UpdateLayeredWindow(window, nullptr, nullptr, &size, source, &from, 0, &blend, ULW_ALPHA)));
  SelectObject(source, before);
  DeleteDC(source);
}

bool OuterRect(HWND window, WindowRect* rect) {
  RECT outer{0, 0, 0, 0};
  if (!rect || !window || !GetWindowRect(window, &outer)) return false;
  *rect = WindowRect{static_cast<int>(outer.left), static_cast<int>(outer.top),
                     static_cast<int>(outer.right - outer.left), static_cast<int>(outer.bottom - outer.top)};
  return true;
}

}  // namespace

Handle OpenLayeredWindow(int x, int y, const OverlayImage& image) {
  if (!engine.main_window || !RegisterLayeredWindowClass()) return 0;
  const bool valid = image.pixels && image.bitmap && image.width > 0 && image.height > 0;
  HWND window = nullptr;
  if (!DEVICE_CALL(
          "CreateWindowExA.layered",
          BoolResult((window = CreateWindowExA(0, kLayeredWindowClass, "", WS_POPUP, x, y, valid ? image.width : 0,
                                               valid ? image.height : 0, engine.main_window, nullptr,
                                               GetModuleHandleA(nullptr), nullptr)) != nullptr)))
    return 0;
  SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  // A picture that could not be decoded is never handed over, and the
  // window, 0 x 0, is not shown either: the window system would give it a
  // pixel of its own.
  if (valid) {
    ShowPicture(window, image);
    ShowWindow(window, SW_SHOWNA);
  }

  LayeredWindowRecord& record = layered_windows.Append();
  record.window = window;
  record.owner = engine.main_window;
  return reinterpret_cast<Handle>(&record);
}

int MoveLayeredWindow(Handle window, int x, int y) {
  const LayeredWindowRecord* record = layered_windows.FindShared(window);
  if (!record) return 0;
  // Without SWP_NOACTIVATE each move would make the picture the foreground
  // window and take the keyboard focus from the main window.
  return SetWindowPos(record->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 1 : 0;
}

int OwnerWindowRect(Handle window, WindowRect* rect) {
  const LayeredWindowRecord* record = layered_windows.FindShared(window);
  return record && OuterRect(record->owner, rect) ? 1 : 0;
}

int LayeredWindowRect(Handle window, WindowRect* rect) {
  const LayeredWindowRecord* record = layered_windows.FindShared(window);
  return record && OuterRect(record->window, rect) ? 1 : 0;
}

void CloseLayeredWindows() {
  ReleasedKind& kind = RecordRelease("layered_windows");
  for (const LayeredWindowRecord& record : layered_windows.records) {
    ++kind.objects;
    if (IsWindow(record.window)) DestroyWindow(record.window);
  }
  layered_windows.Clear();
}

int CloseLayeredWindow(Handle window) {
  const LayeredWindowRecord* record = layered_windows.FindShared(window);
  return record && DestroyWindow(record->window) ? 1 : 0;
}
