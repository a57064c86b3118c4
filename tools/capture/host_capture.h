// The capture tool's host layer: a virtual clock that advances one fixed
// step per frame, the script's input and answers, device losses and call
// faults, the overlay's follower driven by the frames, PNG files of chosen
// frames (and of the desktop a viewer would see) and a report of how the
// run ended.
#pragma once

#include <string>

#include "tools/capture/capture_script.h"

// Must be called before the program starts. `out_dir` is a Windows path.
void ConfigureCapture(const CaptureScript& script, const std::string& out_dir);

// Adds a line to the report (test programs report what they measured).
void AddReportLine(const std::string& line);

// Ends the run as the program's own end does (ShutDown), with the report.
[[noreturn]] void EndCapture(const char* how, int exit_code);
