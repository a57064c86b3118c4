// Bounded whole-file reads and all-or-nothing writes that keep off what
// they must not touch: only regular files are read, none larger than its
// room, and a write never lands on a folder, a device, a pipe or one of
// the command's own inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Rooms of the files the tools read besides slot payloads.
constexpr uint64_t kManifestRoom = 1u << 20;    // a manifest's text
constexpr uint64_t kContainerRoom = 64u << 20;  // an executable (the player is about 11 MB) or a raw block

// What ReadBoundedFile found.
struct BoundedRead {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;        // the file's size when it was opened
  bool too_large = false;   // larger than the room: nothing was read
  std::string error;        // empty when `bytes` holds the file; names the file otherwise
  bool ok() const { return error.empty(); }
};

// Reads a regular file of at most `room` bytes. Anything else (a folder, a
// device, a FIFO, a socket) is refused without being read, and the open
// never waits; a file above its room is refused before anything is read,
// and at most room + 1 bytes are read, so one that grows meanwhile is
// refused too. Never throws.
BoundedRead ReadBoundedFile(const std::filesystem::path& path, uint64_t room);

// The same, throwing PackError with the message; a file above its room is
// refused as "PATH: N bytes, more than the ROOM bytes WHAT may have".
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, uint64_t room, const std::string& what);

struct WriteOptions {
  // A symbolic link is followed to the regular file it names, which is
  // replaced (the link stays); when false a link is refused.
  bool follow_links = true;
  // The new file gets the owner, group and mode of the file it replaces
  // (a new file gets the mode any new file gets under the umask).
  bool keep_attributes = false;
};

// The file a write to `target` replaces: `target` itself when it is a
// regular file or missing, or (through links, when followed) the regular
// file it names. Throws PackError naming `target` for anything else.
std::filesystem::path WriteTarget(const std::filesystem::path& target, const WriteOptions& options = {});

// Writes `bytes` to a temporary file next to WriteTarget(target) and renames
// it over that, so the file is either left as it was or fully replaced.
// Throws PackError naming the file on failure; the temporary file is
// removed.
void WriteFileReplacing(const std::filesystem::path& target, const uint8_t* bytes, size_t size,
                        const WriteOptions& options = {});

// Moves the file `from` to `target` as WriteFileReplacing writes: renamed
// when both are on one file system, else copied next to the target and
// renamed over it; `from` is removed.
void MoveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& target,
                       const WriteOptions& options = {});

// A file a command reads, and what it is to the author ("the manifest",
// "ZOMK_L0.picture_file").
struct InputFile {
  std::filesystem::path path;
  std::string role;
};

// Throws PackError when `output` is (through links or as a hard link) one
// of `inputs`: "OUT: is ROLE (PATH); refusing to write WHAT over it".
void RefuseOutputOverInput(const std::filesystem::path& output, const std::vector<InputFile>& inputs,
                           const std::string& what);

// The build folder the running tool was built in (build/, holding the
// trees: the tool is build/native/marquee-pack); empty when unknown.
std::filesystem::path OwnBuildFolder();
