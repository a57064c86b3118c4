#include "tools/pack/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "tools/pack/result.h"

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw PackError(path.string() + ": is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError(path.string() + ": cannot read: " + std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw PackError(path.string() + ": read failed");
  return bytes;
}

namespace {

// Closes the descriptor and removes the temporary file unless released.
struct TempFile {
  std::string path;
  int fd = -1;
  bool keep = false;
  ~TempFile() {
    if (fd >= 0) close(fd);
    if (!keep && !path.empty()) unlink(path.c_str());
  }
};

[[noreturn]] void Fail(const fs::path& target, const char* what) {
  throw PackError(target.string() + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

void WriteFileReplacing(const fs::path& target, const uint8_t* bytes, size_t size,
                        std::optional<fs::perms> mode) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string name_template = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  TempFile temp;
  temp.fd = mkstemp(name_template.data());
  if (temp.fd < 0) Fail(target, "cannot create a temporary file next to it");
  temp.path = name_template;

  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(temp.fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(target, "cannot write");
    }
    done += static_cast<size_t>(n);
  }
  // mkstemp makes the file private; give it the mode asked for, or the mode
  // a newly created file would get under the current umask.
  mode_t bits;
  if (mode) {
    bits = static_cast<mode_t>(*mode) & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    bits = 0666 & ~mask;
  }
  if (fchmod(temp.fd, bits) != 0) Fail(target, "cannot set the file mode");
  if (fsync(temp.fd) != 0) Fail(target, "cannot flush");
  if (close(temp.fd) != 0) {
    temp.fd = -1;
    Fail(target, "cannot write");
  }
  temp.fd = -1;
  if (rename(temp.path.c_str(), target.c_str()) != 0) Fail(target, "cannot replace");
  temp.keep = true;
}
