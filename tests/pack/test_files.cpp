/*
 * Prepares inputs for the authoring-tool tests, runs the tools through the shell and reads back
 * what they left on disk. A test makes a ScratchDir, fills it with the write helpers, runs a
 * command, then compares bytes or two FolderSnapshot results taken before and after. RunPack goes
 * through RunShell, and FolderSnapshot reads file contents through ReadBytes.
 */
#include "tests/pack/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/pack/field_values.h"

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  // This is null outside a running test, so make a ScratchDir in a test body or as a fixture
  // member, not as a global.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Parameterised tests have slashes in their names, such as "Cases/TextContrast"; left in, they
  // would nest folders and parent_path() would no longer be the run's folder.
  std::replace(name.begin(), name.end(), '/', '_');
  path_ = fs::temp_directory_path() / ("marquee-pack-" + std::to_string(getpid())) / name;
  // Clears leftovers at the same path. A second ScratchDir in the same test gets this path too and
  // empties the first.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // The error_code overloads report failure without throwing, as a destructor must not throw.
  std::error_code ec;
  fs::remove_all(path_, ec);
  fs::remove(path_.parent_path(), ec);  // the run's folder, once it is empty
}

std::vector<std::string> ScratchDir::Files() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> CountingBytes(size_t size, uint8_t first) {
  std::vector<uint8_t> bytes(size);
  // The sum is a size_t, so it does not wrap at 256 before the modulo: with `first` 3, byte 247 is
  // 250 and byte 248 is 0.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((first + i) % 251);
  return bytes;
}

std::vector<uint8_t> FakeExe(const std::vector<uint8_t>& block, size_t before, size_t after) {
  std::vector<uint8_t> exe = CountingBytes(before, 3);
  const auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) exe[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  // kSection is 64 + 4 + 20 + 224 = 312 and the last header write ends at byte 335, so `before`
  // must be at least 336.
  constexpr size_t kPe = 0x40, kOptionalHeader = 224, kSection = kPe + 4 + 20 + kOptionalHeader;
  exe[0] = 'M';
  exe[1] = 'Z';
  put(0x3c, kPe, 4);
  put(kPe, 0x00004550, 4);  // "PE\0\0"
  put(kPe + 4, 0x14c, 2);   // i386
  put(kPe + 6, 1, 2);       // one section
  put(kPe + 20, kOptionalHeader, 2);
  put(kPe + 24, 0x10b, 2);  // PE32
  std::memcpy(exe.data() + kSection, ".rdata\0\0", 8);
  // The section covers `block` and the tail: a block of 100 with the default `after` gives 877.
  put(kSection + 16, static_cast<uint32_t>(block.size() + after), 4);  // SizeOfRawData
  put(kSection + 20, static_cast<uint32_t>(before), 4);                // PointerToRawData
  exe.insert(exe.end(), block.begin(), block.end());
  const std::vector<uint8_t> tail = CountingBytes(after, 9);
  exe.insert(exe.end(), tail.begin(), tail.end());
  return exe;
}

std::vector<std::string> FolderSnapshot(const fs::path& dir) {
  std::vector<std::string> lines;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    struct stat info;
    // lstat describes a symlink itself; stat would describe its target.
    lstat(entry.path().c_str(), &info);
    char line[256];
    std::snprintf(line, sizeof line, " mode %o owner %u:%u links %lu size %lld", static_cast<unsigned>(info.st_mode),
                  info.st_uid, info.st_gid, static_cast<unsigned long>(info.st_nlink),
                  static_cast<long long>(info.st_size));
    std::string text = entry.path().lexically_relative(dir).string() + line;
    if (S_ISLNK(info.st_mode)) text += " -> " + fs::read_symlink(entry.path()).string();
    // Opening a FIFO to read would wait for a writer, hence the check for a regular file first.
    if (S_ISREG(info.st_mode) && info.st_size < (16 << 20)) {
      const std::vector<uint8_t> bytes = ReadBytes(entry.path());
      text += " hash " + std::to_string(Fnv1a64(bytes.data(), bytes.size()));
    }
    lines.push_back(text);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

RunOutput RunShell(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  RunOutput out{-1, ""};
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.output.append(buffer, n);
  const int status = pclose(pipe);
  // An exit with code 2 gives 2; a shell ended by a signal gives -1, as does a failed popen.
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

RunOutput RunPack(const std::string& arguments) {
  return RunShell(std::string("'") + MARQUEE_PACK_EXE + "' " + arguments);
}
