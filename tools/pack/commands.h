// The file-level operations of marquee-pack. Each checks everything before
// it writes, and on failure leaves every file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/block_writer.h"
#include "tools/pack/file_io.h"
#include "tools/pack/result.h"

struct BuildOptions {
  // Store pictures and texts byte for byte as the files give them.
  bool keep_bytes = false;
  // Write a 3D object slot of which the player makes no object all the same.
  bool accept_no_object = false;
  // Write effect sources that do not compile all the same.
  bool accept_effect_errors = false;
  // Layers shown alone, and layers left out (layer_switches.h).
  std::vector<std::string> only = {};
  std::vector<std::string> without = {};
};

// What a command says besides its result: what it stored otherwise than
// given (a picture converted, line ends changed), and what will not work as
// the author may think.
struct CommandMessages {
  std::vector<std::string> notes;
  std::vector<std::string> warnings;
};

// The block of a manifest, refused when the player would make no 3D object
// of its enabled object slot or an effect source does not compile (unless
// `options` accept that); the notes and warnings go to `messages`.
Result<std::vector<uint8_t>> CheckedBlock(const std::filesystem::path& manifest, BuildOptions options,
                                          CommandMessages* messages);
// The manifest and every file it names, as RefuseOutputOverInput takes them.
std::vector<InputFile> ManifestInputs(const std::filesystem::path& manifest);

// Writes the block that `manifest` describes to `output`, which must not be
// the manifest or a file it names. Every effect
// source is compiled as the player compiles it: one that does not compile
// is refused with the compiler's listing; what compiles but will not work
// as meant goes to the warnings.
// Returns an empty string on success, otherwise the message.
std::string BuildCommand(const std::filesystem::path& manifest, const std::filesystem::path& output,
                         BuildOptions options = {}, CommandMessages* messages = nullptr);

// Rewrites the whole template block inside `exe` (or a raw block file) from
// `manifest`, keeping every other byte and the file's owner, group and
// mode; checked as by BuildCommand. Refuses a read-only file, one with
// other hard links, and a container that is not a whole executable.
std::string PatchCommand(const std::filesystem::path& exe, const std::filesystem::path& manifest,
                         BuildOptions options = {}, CommandMessages* messages = nullptr);

// What the player makes of a model file, or of the 3D object slot's model
// in a block or an executable; the value is false when it makes no object.
Result<std::pair<bool, std::string>> InspectCommand(const std::filesystem::path& file);

// The block of an intro given as a manifest (built as BuildCommand builds
// it, refusing nothing) or as an executable or raw block, told apart by
// their first bytes ("MZ", or a NUL byte as every block holds after its
// first tag). A container's block comes with an empty manifest record.
Result<BuiltBlock> IntroBlock(const std::filesystem::path& file, const ManifestOptions& options = {.refuse_nothing = true});

// The fields of the block in `file` (a raw block or an executable) as JSON text.
Result<std::string> DumpCommand(const std::filesystem::path& file);

// Writes the block in `file` out to `dir` (see ExtractBlock); the value
// lists what the extracted manifest could not reproduce.
Result<std::vector<std::string>> ExtractCommand(const std::filesystem::path& file, const std::filesystem::path& dir,
                                                bool force = false);
