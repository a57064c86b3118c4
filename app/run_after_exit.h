// The run-after-exit file (ZOMK_EX): how the show's orderly end starts it.
// Platform-free: the start goes through the host layer.
#pragma once

#include <string>

#include "app/main_settings.h"

// The command line for starting the run-after-exit file as a program: the
// path in double quotes unless it already begins with one.
std::string RunAfterExitCommandLine(const std::string& path);
// The file a run-after-exit path names: the path itself, or what stands
// between its quotes when it begins with one.
std::string RunAfterExitFile(const std::string& path);
// The file's own folder: the path up to its last backslash; empty when the
// path names no folder.
std::string RunAfterExitFolder(const std::string& path);

// Starts the file when one is set, exists and is not empty: as a program,
// or, when that fails, with the system's default action for its type in its
// own folder (the caller's when the path names none).
void StartRunAfterExitFile(const ExitSettings& settings);
