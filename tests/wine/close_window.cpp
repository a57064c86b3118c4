// close-window.exe TITLE: asks the top-level window of that title to close,
// as its system menu's Close does (WM_CLOSE). Exit status 1 when there is
// no such window.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HWND window = FindWindowA(nullptr, argv[1]);
  if (!window) return 1;
  PostMessageA(window, WM_CLOSE, 0, 0);
  return 0;
}
