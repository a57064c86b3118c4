// The player and the capture tool start on any Windows as it comes: their
// import tables name only libraries that Windows XP SP2 and every later
// Windows carry (no D3DX, no compiler's run-time, no zlib1.dll).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "tests/wine/harness.h"

namespace {

// The libraries a program's import table names, in lower case, read with
// the cross toolchain's objdump.
std::set<std::string> ImportedLibraries(const std::string& program) {
  int status = 0;
  const std::string output = Shell("i686-w64-mingw32-objdump -p '" + program + "'", &status);
  EXPECT_EQ(status, 0) << output;
  std::set<std::string> names;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find("DLL Name: ");
    if (at == std::string::npos) continue;
    std::string name = line.substr(at + 10);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    names.insert(name);
  }
  return names;
}

TEST(Imports, ThePlayerAndTheCaptureToolImportOnlyWhatEveryWindowsHas) {
  REQUIRE_WINE();
  const std::set<std::string> system = {
      "kernel32.dll", "user32.dll",   "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",   "oleaut32.dll",
      "msvcrt.dll",   "winmm.dll",    "d3d9.dll",  "dinput8.dll",  "dsound.dll",  "gdiplus.dll", "psapi.dll"};
  for (const char* program : {"marquee.exe", "marquee-capture.exe"}) {
    SCOPED_TRACE(program);
    const std::set<std::string> imported = ImportedLibraries(Win32Dir() + "/" + program);
    EXPECT_TRUE(imported.count("kernel32.dll")) << "no import table read";
    for (const std::string& name : imported) EXPECT_TRUE(system.count(name)) << name << " is no part of Windows";
  }
}

}  // namespace
