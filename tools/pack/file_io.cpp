/*
 * Reads and replaces whole files through POSIX calls. A read tests the file's type by path and
 * again on the open descriptor, then fills a buffer that cannot outgrow the room. A write settles
 * its real target in WriteTarget, fills a temporary file in the same folder, and renames it into
 * place as the last step. ReadBoundedFile reports trouble in its result, while the functions built
 * on it and the writers throw PackError.
 */
#include "tools/pack/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "tools/pack/result.h"

namespace fs = std::filesystem;

namespace {

// What a file that is not a regular file is, for the messages.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO (a named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

// Call it straight after the failing call, since a later one may overwrite errno.
std::string Errno() { return std::strerror(errno); }

// Closes the descriptor when it goes.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Leaves `size` at 0 and `too_large` false, which is why the refusal for size in ReadBoundedFile
// fills in its own result.
BoundedRead Refused(std::string message) {
  BoundedRead read;
  read.error = std::move(message);
  return read;
}

}  // namespace

BoundedRead ReadBoundedFile(const fs::path& path, uint64_t room) {
  const std::string name = path.string();
  struct stat before;
  // stat follows links, so a link to a regular file is read. The type is tested before opening
  // because merely opening a device can have effects.
  if (stat(path.c_str(), &before) != 0) return Refused(name + ": cannot read: " + Errno());
  if (S_ISDIR(before.st_mode)) return Refused(name + ": is a folder, not a file");
  if (!S_ISREG(before.st_mode))
    return Refused(name + ": is " + KindOf(before.st_mode) + ", not a regular file; refusing to read it");
  // Without O_NONBLOCK, a FIFO put in the file's place meanwhile would hold
  // the open until something writes to it.
  Descriptor file;
  // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs started later.
  file.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0) return Refused(name + ": cannot read: " + Errno());
  struct stat opened;
  // The path may name something else by now, so type and size are taken from the file that was
  // really opened.
  if (fstat(file.fd, &opened) != 0) return Refused(name + ": cannot read: " + Errno());
  if (!S_ISREG(opened.st_mode))
    return Refused(name + ": is " + KindOf(opened.st_mode) + ", not a regular file; refusing to read it");

  BoundedRead read;
  read.size = static_cast<uint64_t>(opened.st_size);
  if (read.size > room) {
    read.too_large = true;
    read.error = name + ": " + std::to_string(read.size) + " bytes, more than its room of " + std::to_string(room) +
                 " bytes";
    return read;
  }
  try {
    // Room for one byte more than the file had, so that growth shows;
    // never more than one byte past the room.
    const uint64_t most = room == UINT64_MAX ? room : room + 1;
    // For 100 bytes and a room of 150 the buffer starts at 101, and a read of 0 bytes ends the
    // loop. If the file has grown to fill it, the buffer goes to min(151, 202) = 151; once that is
    // full the loop stops and the file is refused. The extra byte also keeps the buffer of an
    // empty file from having size 0.
    read.bytes.resize(static_cast<size_t>(read.size) + 1);
    size_t done = 0;
    for (;;) {
      if (done == read.bytes.size()) {
        if (done >= most) break;
        read.bytes.resize(static_cast<size_t>(std::min<uint64_t>(most, 2 * static_cast<uint64_t>(done))));
      }
      const ssize_t n = ::read(file.fd, read.bytes.data() + done, read.bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Refused(name + ": read failed: " + Errno());
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    if (done > room)
      return Refused(name + ": grew past its room of " + std::to_string(room) + " bytes while it was read");
    read.bytes.resize(done);
  } catch (const std::bad_alloc&) {
    return Refused(name + ": not enough memory to read its " + std::to_string(read.size) + " bytes");
  }
  return read;
}

std::vector<uint8_t> ReadFileBytes(const fs::path& path, uint64_t room, const std::string& what) {
  BoundedRead read = ReadBoundedFile(path, room);
  // Has to come before the ok() test, because a file that is too large sets `error` as well and
  // would get the general message.
  if (read.too_large)
    throw PackError(path.string() + ": " + std::to_string(read.size) + " bytes, more than the " +
                    std::to_string(room) + " bytes " + what + " may have");
  if (!read.ok()) throw PackError(read.error);
  return std::move(read.bytes);
}

fs::path WriteTarget(const fs::path& target, const WriteOptions& options) {
  const std::string name = target.string();
  struct stat link;
  // lstat looks at the link itself, which stat would hide. A missing file is a valid target.
  if (lstat(target.c_str(), &link) != 0) {
    if (errno == ENOENT) return target;
    throw PackError(name + ": cannot write: " + Errno());
  }
  if (S_ISREG(link.st_mode)) return target;
  if (!S_ISLNK(link.st_mode))
    throw PackError(name + ": is " + std::string(KindOf(link.st_mode)) +
                    ", not a regular file; refusing to write over it");
  if (!options.follow_links) throw PackError(name + ": is a symbolic link; refusing to replace it");
  struct stat named;
  if (stat(target.c_str(), &named) != 0)
    throw PackError(name + ": is a symbolic link to nothing (" + Errno() + "); refusing to write through it");
  if (!S_ISREG(named.st_mode))
    throw PackError(name + ": is a symbolic link to " + std::string(KindOf(named.st_mode)) +
                    ", not to a regular file; refusing to write over it");
  std::error_code ec;
  // Resolves the whole chain of links, so that the rename replaces the file at its end and leaves
  // the links alone.
  const fs::path real = fs::canonical(target, ec);
  if (ec) throw PackError(name + ": cannot follow the link: " + ec.message());
  return real;
}

namespace {

// Closes the descriptor and removes the temporary file unless released.
struct TempFile {
  // Stays empty until mkstemp has succeeded, so a failed creation removes nothing.
  std::string path;
  int fd = -1;
  bool keep = false;
  ~TempFile() {
    if (fd >= 0) close(fd);
    if (!keep && !path.empty()) unlink(path.c_str());
  }
};

[[noreturn]] void Fail(const fs::path& target, const char* what) {
  throw PackError(target.string() + ": " + what + ": " + Errno());
}

}  // namespace

void WriteFileReplacing(const fs::path& target, const uint8_t* bytes, size_t size, const WriteOptions& options) {
  const fs::path file = WriteTarget(target, options);
  struct stat old;
  const bool replacing = options.keep_attributes && stat(file.c_str(), &old) == 0;
  // rename only works within one file system, so the temporary file goes next to the target. A
  // bare name such as "a.bin" has no parent path and uses the current folder.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string name_template = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  TempFile temp;
  // mkstemp overwrites the six X characters in place, so afterwards `name_template` holds the real
  // name.
  temp.fd = mkstemp(name_template.data());
  if (temp.fd < 0) Fail(file, "cannot create a temporary file next to it");
  temp.path = name_template;

  size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked for, so the loop goes on from `done`.
    const ssize_t n = write(temp.fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(file, "cannot write");
    }
    done += static_cast<size_t>(n);
  }
  // mkstemp makes the file private; give it the old file's owner and mode,
  // or the mode a newly created file would get under the current umask.
  // The owner goes first: changing it clears the set-user-ID bits.
  mode_t bits;
  if (replacing) {
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(temp.fd, old.st_uid, old.st_gid) != 0)
      Fail(file, "cannot give the new file the owner and group of the old one");
    // Drops the file type bits and keeps the permissions with the set-ID and sticky bits.
    bits = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once. A umask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    bits = 0666 & ~mask;
  }
  if (fchmod(temp.fd, bits) != 0) Fail(file, "cannot set the file mode");
  // Flushed before the rename, so that a crash does not leave the target's name on data that never
  // reached the disk.
  if (fsync(temp.fd) != 0) Fail(file, "cannot flush");
  if (close(temp.fd) != 0) {
    // The descriptor must not be closed a second time by the destructor, even when close reported
    // an error.
    temp.fd = -1;
    Fail(file, "cannot write");
  }
  temp.fd = -1;
  if (rename(temp.path.c_str(), file.c_str()) != 0) Fail(file, "cannot replace");
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  temp.keep = true;
}

void MoveFileReplacing(const fs::path& from, const fs::path& target, const WriteOptions& options) {
  const fs::path file = WriteTarget(target, options);
  if (rename(from.c_str(), file.c_str()) == 0) return;
  // EXDEV means that the two paths are on different file systems, the one case where copying
  // helps.
  if (errno != EXDEV) Fail(file, "cannot replace");
  const std::vector<uint8_t> bytes = ReadFileBytes(from, UINT64_MAX, "a file");
  WriteFileReplacing(file, bytes.data(), bytes.size(), options);
  // Reached only when the copy is in place; a failed write throws before this and leaves `from`
  // alone.
  unlink(from.c_str());
}

void RefuseOutputOverInput(const fs::path& output, const std::vector<InputFile>& inputs, const std::string& what) {
  struct stat out;
  if (stat(output.c_str(), &out) != 0) return;  // a new file is nobody's input
  for (const InputFile& input : inputs) {
    struct stat in;
    // Device and inode together identify a file however its path is spelled. An input that cannot
    // be looked up is passed over.
    if (stat(input.path.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      throw PackError(output.string() + ": is " + input.role + " (" + input.path.string() + "); refusing to write " +
                      what + " over it");
  }
}

fs::path OwnBuildFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // For build/native/marquee-pack the first parent is build/native and the second is build.
  return ec ? fs::path() : self.parent_path().parent_path();
}
