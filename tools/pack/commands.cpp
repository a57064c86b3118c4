#include "tools/pack/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/template_slots.h"
#include "tools/pack/block_file.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/dump.h"
#include "tools/pack/effect_check.h"
#include "tools/pack/extract.h"
#include "tools/pack/file_io.h"
#include "tools/pack/manifest.h"
#include "tools/pack/model_check.h"
#include "models/model_readers.h"

namespace fs = std::filesystem;

namespace {

// The block of a manifest, refused when the player would make no 3D object
// of its enabled object slot or an effect source does not compile (unless
// that is accepted).
Result<std::vector<uint8_t>> CheckedBlock(const fs::path& manifest, BuildOptions options,
                                          std::vector<std::string>* warnings) {
  Result<std::vector<uint8_t>> block = BuildBlockFromManifest(manifest);
  if (!block.ok()) return block;
  std::string refusal;
  if (!options.accept_no_object)
    if (const std::optional<std::string> problem = ObjectSlotProblem(block.value->data()))
      refusal += manifest.string() + ": " + *problem + " (give --accept-no-object to write it all the same)\n";
  for (const EffectCheck& effect : CheckEffects(block.value->data())) {
    if (warnings) warnings->insert(warnings->end(), effect.warnings.begin(), effect.warnings.end());
    if (!effect.compiles && !options.accept_effect_errors)
      refusal += manifest.string() + ": " + effect.where + ": " + effect.role +
                 " does not compile (give --accept-effect-errors to write it all the same):\n" + effect.listing;
  }
  if (!refusal.empty()) {
    refusal.pop_back();
    return Result<std::vector<uint8_t>>::Fail(refusal);
  }
  return block;
}

// The manifest and every file it names, as RefuseOutputOverInput takes them.
std::vector<InputFile> ManifestInputs(const fs::path& manifest) {
  std::vector<InputFile> inputs = {{manifest, "the manifest"}};
  const Result<std::vector<InputFile>> files = ManifestFiles(manifest);
  if (files.ok()) inputs.insert(inputs.end(), files.value->begin(), files.value->end());
  return inputs;
}

// Refuses to patch a file that is not the author's to rewrite as a whole:
// one without any write permission (the tool's own rule, so that it holds
// for root too), one the user cannot write, and one with other hard links.
void CheckPatchable(const fs::path& file) {
  const std::string name = file.string();
  struct stat info;
  if (stat(file.c_str(), &info) != 0) return;  // the read says why
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  if ((info.st_mode & 0222) == 0)
    throw PackError(name + ": is read-only (mode " + mode + "); refusing to patch it (make it writable first, "
                    "chmod u+w)");
  if (access(file.c_str(), W_OK) != 0)
    throw PackError(name + ": cannot be written (" + std::strerror(errno) + "); refusing to patch it");
  if (info.st_nlink > 1)
    throw PackError(name + ": has " + std::to_string(info.st_nlink) +
                    " hard links; patching it would leave the other names with the old intro (or, "
                    "written in place, change them all with no way back), so it is refused: patch a copy");
}

}  // namespace

std::string BuildCommand(const fs::path& manifest, const fs::path& output, BuildOptions options,
                         std::vector<std::string>* warnings) {
  try {
    const Result<std::vector<uint8_t>> block = CheckedBlock(manifest, options, warnings);
    if (!block.ok()) return block.error;
    RefuseOutputOverInput(output, ManifestInputs(manifest), "the block");
    WriteFileReplacing(output, block.value->data(), block.value->size());
    return "";
  } catch (const PackError& error) {
    return error.what();
  }
}

std::string PatchCommand(const fs::path& exe, const fs::path& manifest, BuildOptions options,
                         std::vector<std::string>* warnings) {
  try {
    // Through a symbolic link, the file it names is patched, not the link.
    const fs::path target = WriteTarget(exe);
    CheckPatchable(target);
    std::vector<uint8_t> file = ReadFileBytes(target, kContainerRoom, "an executable");
    const BlockPlace place = LocateBlock(file, exe.string());
    const Result<std::vector<uint8_t>> block = CheckedBlock(manifest, options, warnings);
    if (!block.ok()) return block.error;
    std::memcpy(file.data() + place.offset, block.value->data(), kTemplateBlockSize);
    WriteFileReplacing(target, file.data(), file.size(), WriteOptions{.keep_attributes = true});
    return "";
  } catch (const PackError& error) {
    return error.what();
  } catch (const fs::filesystem_error& error) {
    return error.what();
  }
}

Result<std::vector<uint8_t>> IntroBlock(const fs::path& file) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file, kContainerRoom, "an intro (a manifest, an executable or a block)");
    // A manifest is text: a file with a NUL byte near its start is taken as
    // a container, and LocateBlock says when it holds no block.
    const bool container = (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') ||
                           std::memchr(bytes.data(), 0, std::min<size_t>(bytes.size(), 4096)) != nullptr;
    if (!container) return BuildBlockFromManifest(file);
    const BlockPlace place = LocateBlock(bytes, file.string());
    return Result<std::vector<uint8_t>>::Ok(std::vector<uint8_t>(
        bytes.begin() + static_cast<long>(place.offset), bytes.begin() + static_cast<long>(place.offset + kTemplateBlockSize)));
  } catch (const PackError& error) {
    return Result<std::vector<uint8_t>>::Fail(error.what());
  }
}

Result<std::string> DumpCommand(const fs::path& file) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file, kContainerRoom, "an executable");
    const BlockPlace place = LocateBlock(bytes, file.string());
    nlohmann::ordered_json out;
    out["file"] = file.string();
    out["container"] = place.raw ? "raw block" : "executable";
    out["block_offset"] = place.offset;
    out["slots"] = DumpBlock(bytes.data() + place.offset);
    return Result<std::string>::Ok(out.dump(2) + "\n");
  } catch (const PackError& error) {
    return Result<std::string>::Fail(error.what());
  }
}

Result<std::vector<std::string>> ExtractCommand(const fs::path& file, const fs::path& dir, bool force) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file, kContainerRoom, "an executable");
    const BlockPlace place = LocateBlock(bytes, file.string());
    return ExtractBlock(bytes.data() + place.offset, dir, file.filename().string(), force);
  } catch (const PackError& error) {
    return Result<std::vector<std::string>>::Fail(error.what());
  }
}

Result<std::pair<bool, std::string>> InspectCommand(const fs::path& file) {
  using Out = Result<std::pair<bool, std::string>>;
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file, kContainerRoom, "a model or an executable");
    if (DetectModelFormat(bytes.data(), bytes.size()) != ModelFormat::kNone) {
      const ModelDescription description = DescribeModel(bytes.data(), bytes.size());
      return Out::Ok({description.gives_object, file.string() + "\n" + description.text});
    }
    // Not a model: the model in the 3D object slot of a block.
    const BlockPlace place = LocateBlock(bytes, file.string());
    const uint8_t* slot = bytes.data() + place.offset + LayoutOf(SlotId::ZOMK_3D).block_offset;
    const uint32_t length = UsedPayloadLength(ReadInt32LE(slot + 8), LayoutOf(SlotId::ZOMK_3D).payload_room);
    if (length == 0) return Out::Ok({false, file.string() + ": ZOMK_3D holds no model\n"});
    const ModelDescription description = DescribeModel(slot + 92, length);
    return Out::Ok({description.gives_object, file.string() + ": ZOMK_3D.model\n" + description.text});
  } catch (const PackError& error) {
    return Out::Fail(error.what());
  }
}
