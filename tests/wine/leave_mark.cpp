// A program that leaves a mark: it writes a file named after itself with
// ".ran" appended, so a test can tell that it was started.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH + 8];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  lstrcatA(path, ".ran");
  if (FILE* file = std::fopen(path, "wb")) {
    std::fputs("ran\n", file);
    std::fclose(file);
  }
  return 0;
}
