// Scratch folders and small file helpers for the authoring-tool tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh, empty folder for one test, removed when the test ends.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const;

 private:
  std::filesystem::path path_;
};

void WriteText(const std::filesystem::path& path, const std::string& text);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// Bytes 0, 1, 2, ... (mod 251), so that any shift shows.
std::vector<uint8_t> CountingBytes(size_t size, uint8_t first = 1);

// A small Windows executable: DOS and PE headers, counting bytes up to
// `before`, then `block` and `after` counting bytes, the last two inside
// its one section (as the player holds its block).
std::vector<uint8_t> FakeExe(const std::vector<uint8_t>& block, size_t before = 4099, size_t after = 777);

// Everything about a folder's entries that a tool could change, one line
// each, sorted: names, kinds, modes, owners, links and bytes. FIFOs are
// never opened; files above 16 MB (the sparse ones) go by their size.
std::vector<std::string> FolderSnapshot(const std::filesystem::path& dir);

struct RunOutput {
  int status;
  std::string output;  // stdout and stderr together
};
// Runs a shell command line.
RunOutput RunShell(const std::string& command);
// Runs the built marquee-pack with `arguments` (already quoted for the shell).
RunOutput RunPack(const std::string& arguments);
