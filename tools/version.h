// The version every tool of the repository prints for --version:
// "marquee-pack 1.0.0" (the project's version, CMakeLists.txt).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

inline std::string ToolVersion(const char* tool) { return std::string(tool) + " " + MARQUEE_VERSION; }

// For the tools that read their arguments themselves: prints the version
// and returns true when the only argument is --version.
inline bool PrintedVersion(int argc, char** argv, const char* tool) {
  if (argc != 2 || std::strcmp(argv[1], "--version") != 0) return false;
  std::printf("%s\n", ToolVersion(tool).c_str());
  return true;
}
