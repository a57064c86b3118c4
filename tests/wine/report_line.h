// A line of the capture report written printf-style, for the engine scenes.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "tools/capture/host_capture.h"

inline void ReportLine(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  AddReportLine(line);
}
