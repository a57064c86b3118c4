/*
 * Registers one window class on first use and creates the main window from it, either as a topmost
 * pop-up or as a window whose style and place the caller picks. Both ways leave the handle in
 * engine.main_window, which the rectangle, topmost and close operations test before they use it.
 * Closing takes a detour: the window procedure only sets close_requested, and PumpWindowEvent,
 * called again and again by the program, turns that flag into an event.
 */
#include "engine/core_window.h"

#include "engine/engine_state.h"
#include "engine/frame_cost.h"

namespace {

constexpr const char* kWindowClass = "MarqueeWindow";
bool close_requested = false;

LRESULT CALLBACK EngineWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Returning 0 keeps the message from DefWindowProcA, which would destroy the window and
      // leave engine.main_window pointing at nothing.
      close_requested = true;  // the program decides when to end
      return 0;
    case WM_ERASEBKGND:
      // Nonzero tells Windows the background is already erased, so it is not painted over the
      // picture.
      return 1;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

bool RegisterWindowClass() {
  // Stays false after a failed registration, so the next window creation tries again.
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = EngineWindowProc;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window_class.lpszClassName = kWindowClass;
  registered = RegisterClassExA(&window_class) != 0;
  return registered;
}

DWORD Win32Style(uint32_t window_style) {
  // Borderless wins over every other bit; without it the window has a caption and system menu,
  // whatever the remaining bits say.
  if (window_style & kWindowBorderless) return WS_POPUP;
  DWORD style = WS_CAPTION | WS_SYSMENU;
  if (window_style & kWindowMinimize) style |= WS_MINIMIZEBOX;
  if (window_style & kWindowMaximize) style |= WS_MAXIMIZEBOX;
  return style;
}

}  // namespace

bool CreateFullScreenWindow(int width, int height) {
  if (!RegisterWindowClass()) return false;
  engine.main_window = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
  if (!engine.main_window) return false;
  // The window was created without WS_VISIBLE, so this call both shows it and puts it on top.
  SetWindowPos(engine.main_window, HWND_TOPMOST, 0, 0, width, height, SWP_SHOWWINDOW);
  return true;
}

bool CreateWindowedWindow(int x, int y, int width, int height, const char* title, uint32_t window_style) {
  if (!RegisterWindowClass()) return false;
  const DWORD style = Win32Style(window_style);
  RECT outer{0, 0, width, height};
  // Grows the wanted client size by the frame and caption of this style; a pop-up has neither and
  // keeps its size.
  AdjustWindowRect(&outer, style, FALSE);
  int outer_w = outer.right - outer.left;
  int outer_h = outer.bottom - outer.top;
  if (window_style & kWindowCentered) {
    const int desktop_w = GetSystemMetrics(SM_CXSCREEN);
    const int desktop_h = GetSystemMetrics(SM_CYSCREEN);
    // Limiting the size to the desktop keeps the centred position from going negative. On a 1920 x
    // 1080 desktop, an outer size of 816 x 639 lands at x = 552, y = 220.
    if (outer_w > desktop_w) outer_w = desktop_w;
    if (outer_h > desktop_h) outer_h = desktop_h;
    x = (desktop_w - outer_w) / 2;
    y = (desktop_h - outer_h) / 2;
  }
  engine.main_window = CreateWindowExA(0, kWindowClass, title, style, x, y, outer_w, outer_h, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
  if (!engine.main_window) return false;
  ShowWindow(engine.main_window, SW_SHOW);
  UpdateWindow(engine.main_window);
  return true;
}

void CloseMainWindow() {
  if (engine.main_window) DestroyWindow(engine.main_window);
  engine.main_window = nullptr;
}

WindowRect MainWindowRect() {
  RECT outer{0, 0, 0, 0};
  if (!engine.main_window || !GetWindowRect(engine.main_window, &outer)) return WindowRect{0, 0, 0, 0};
  return WindowRect{static_cast<int>(outer.left), static_cast<int>(outer.top),
                    static_cast<int>(outer.right - outer.left), static_cast<int>(outer.bottom - outer.top)};
}

void SetMainWindowOnTop() {
  if (engine.main_window)
    SetWindowPos(engine.main_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

WindowEvent PumpWindowEvent() {
  MSG message;
  WindowEvent event = WindowEvent::None;
  // The window system's time counts with the device calls'.
  BeginDeviceTime();
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A message posted to the thread has a null window; the first test keeps it from matching a
    // main window that is null too.
    const bool in_main_window = message.hwnd && message.hwnd == engine.main_window;
    event = message.message == WM_LBUTTONDOWN && in_main_window ? WindowEvent::LeftButtonDown : WindowEvent::Other;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  EndDeviceTime(0);
  // Tested after the dispatch, because the window procedure sets the flag during it. A close
  // request replaces the event of the same call.
  if (close_requested) {
    close_requested = false;
    return WindowEvent::CloseRequest;
  }
  return event;
}
