/*
 * Derives from one configured path the quoted command line for a program start, and the bare file
 * and folder for the size check and the default action.
 */
#include "app/run_after_exit.h"

#include "engine/host.h"

std::string RunAfterExitCommandLine(const std::string& path) {
  // Returned unchanged, so arguments after the closing quote are kept.
  if (!path.empty() && path[0] == '"') return path;
  return "\"" + path + "\"";
}

std::string RunAfterExitFile(const std::string& path) {
  if (path.empty() || path[0] != '"') return path;
  const size_t end = path.find('"', 1);
  // For "a.exe" -x the closing quote is at 6, leaving the 5 characters a.exe; without one, the
  // rest is taken.
  return path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

std::string RunAfterExitFolder(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void StartRunAfterExitFile(const ExitSettings& settings) {
  const std::string& path = settings.run_after_exit;
  const std::string file = RunAfterExitFile(path);
  if (settings.run_after_exit_set != 1 || HostFileSize(file.c_str()) <= 0) return;
  if (HostStartProgram(RunAfterExitCommandLine(path).c_str())) return;
  const std::string folder = RunAfterExitFolder(file);
  HostOpenWithDefaultAction(file.c_str(), folder.empty() ? nullptr : folder.c_str());
}
