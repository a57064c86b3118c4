/*
 * Carries out the tool's operations on whole files: building, patching, dumping, extracting and
 * inspecting. Manifests become checked blocks through CheckedBlock, while containers are read into
 * memory and LocateBlock gives the block's place in them. Writing comes last, after the block has
 * been built and checked, so a refusal leaves the target alone. Helpers report trouble by throwing
 * PackError, which the commands catch and turn into their returned message.
 */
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
#include "tools/pack/layer_switches.h"
#include "tools/pack/manifest.h"
#include "tools/pack/model_check.h"
#include "models/model_readers.h"

namespace fs = std::filesystem;

// Builds, switches layers off, then checks, in that order, so that the checks see the block as it
// will be written. It catches no PackError itself; BuildCommand and PatchCommand call it inside
// their try blocks.
Result<std::vector<uint8_t>> CheckedBlock(const fs::path& manifest, BuildOptions options,
                                          CommandMessages* messages) {
  Result<BuiltBlock> built = BuildBlock(manifest, ManifestOptions{options.keep_bytes});
  if (!built.ok()) return Result<std::vector<uint8_t>>::Fail(built.error);
  // The names in `only` and `without` are applied to the built block in place; a failure here ends
  // the command before anything is added to `messages`.
  if (const Result<bool> switched = SwitchLayersOff(built.value->block, options.only, options.without); !switched.ok())
    return Result<std::vector<uint8_t>>::Fail(switched.error);
  const std::vector<uint8_t>& block = built.value->block;
  const Manifest& read = built.value->manifest;
  CommandMessages ignored;
  // A caller that wants no messages passes null; a local stands in, so the code below can append
  // without testing.
  if (!messages) messages = &ignored;
  // Appended, not assigned, so what the caller has already gathered stays. This happens before the
  // refusals, so the notes and warnings arrive even when the block is refused.
  messages->notes.insert(messages->notes.end(), read.notes.begin(), read.notes.end());
  messages->warnings.insert(messages->warnings.end(), read.warnings.begin(), read.warnings.end());
  // Refusals are collected instead of returned at the first one, so the author sees the object
  // problem and the failing effects in one run.
  std::string refusal;
  if (!options.accept_no_object)
    if (const std::optional<std::string> problem = ObjectSlotProblem(block.data()))
      refusal += manifest.string() + ": " + *problem + " (give --accept-no-object to write it all the same)\n";
  for (const EffectCheck& effect : CheckEffects(block.data(), read.files)) {
    // Warnings are passed on whether or not the effect compiles, and accept_effect_errors does not
    // silence them.
    messages->warnings.insert(messages->warnings.end(), effect.warnings.begin(), effect.warnings.end());
    if (!effect.compiles && !options.accept_effect_errors)
      refusal += manifest.string() + ": " + effect.where + ": " + effect.role +
                 " does not compile (give --accept-effect-errors to write it all the same):\n" + effect.listing;
  }
  if (!refusal.empty()) {
    refusal.pop_back();
    return Result<std::vector<uint8_t>>::Fail(refusal);
  }
  return Result<std::vector<uint8_t>>::Ok(std::move(built.value->block));
}

// The manifest and every file it names, as RefuseOutputOverInput takes them.
std::vector<InputFile> ManifestInputs(const fs::path& manifest) {
  // The manifest comes first and stays in the list even if ManifestFiles fails, so the output is
  // at least compared with the manifest itself.
  std::vector<InputFile> inputs = {{manifest, "the manifest"}};
  const Result<std::vector<InputFile>> files = ManifestFiles(manifest);
  if (files.ok()) inputs.insert(inputs.end(), files.value->begin(), files.value->end());
  return inputs;
}

namespace {

// Refuses to patch a file that is not the author's to rewrite as a whole:
// one without any write permission (the tool's own rule, so that it holds
// for root too), one the user cannot write, and one with other hard links.
void CheckPatchable(const fs::path& file) {
  const std::string name = file.string();
  struct stat info;
  if (stat(file.c_str(), &info) != 0) return;  // the read says why
  char mode[8];
  // The mask drops the file type bits: a regular file with st_mode 0100444 is shown as 0444.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  if ((info.st_mode & 0222) == 0)
    throw PackError(name + ": is read-only (mode " + mode + "); refusing to patch it (make it writable first, "
                    "chmod u+w)");
  // Asked apart from the mode bits, since a file can have write permission for its owner and still
  // refuse this user, or lie on a read-only file system.
  if (access(file.c_str(), W_OK) != 0)
    throw PackError(name + ": cannot be written (" + std::strerror(errno) + "); refusing to patch it");
  if (info.st_nlink > 1)
    throw PackError(name + ": has " + std::to_string(info.st_nlink) +
                    " hard links; patching it would leave the other names with the old intro (or, "
                    "written in place, change them all with no way back), so it is refused: patch a copy");
}

}  // namespace

std::string BuildCommand(const fs::path& manifest, const fs::path& output, BuildOptions options,
                         CommandMessages* messages) {
  try {
    const Result<std::vector<uint8_t>> block = CheckedBlock(manifest, options, messages);
    if (!block.ok()) return block.error;
    // The comparison has to come before the write: replacing a picture or the manifest with the
    // block would destroy the author's source.
    RefuseOutputOverInput(output, ManifestInputs(manifest), "the block");
    WriteFileReplacing(output, block.value->data(), block.value->size());
    return "";
  } catch (const PackError& error) {
    return error.what();
  }
}

std::string PatchCommand(const fs::path& exe, const fs::path& manifest, BuildOptions options,
                         CommandMessages* messages) {
  try {
    // Through a symbolic link, the file it names is patched, not the link.
    const fs::path target = WriteTarget(exe);
    CheckPatchable(target);
    // The container is read and its block located before the manifest is built, so a wrong file is
    // refused without compiling any effect.
    std::vector<uint8_t> file = ReadFileBytes(target, kContainerRoom, "an executable");
    // Messages name the path as the user gave it, although the bytes come from the link's target.
    const BlockPlace place = LocateBlock(file, exe.string());
    const Result<std::vector<uint8_t>> block = CheckedBlock(manifest, options, messages);
    if (!block.ok()) return block.error;
    // Only these kTemplateBlockSize bytes change, and only in memory. The file keeps its length,
    // so the write below puts back the same bytes around the block.
    std::memcpy(file.data() + place.offset, block.value->data(), kTemplateBlockSize);
    WriteFileReplacing(target, file.data(), file.size(), WriteOptions{.keep_attributes = true});
    return "";
  } catch (const PackError& error) {
    return error.what();
  } catch (const fs::filesystem_error& error) {
    return error.what();
  }
}

Result<BuiltBlock> IntroBlock(const fs::path& file, const ManifestOptions& options) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file, kContainerRoom, "an intro (a manifest, an executable or a block)");
    // A manifest is text: a file with a NUL byte near its start is taken as
    // a container, and LocateBlock says when it holds no block.
    const bool container = (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') ||
                           std::memchr(bytes.data(), 0, std::min<size_t>(bytes.size(), 4096)) != nullptr;
    // The bytes read so far served only to tell the kinds apart; BuildBlock gets the path and the
    // caller's options.
    if (!container) return BuildBlock(file, options);
    const BlockPlace place = LocateBlock(bytes, file.string());
    // Copies the block out of the container, so the result does not depend on `bytes`. The empty
    // braces give the blank manifest record.
    return Result<BuiltBlock>::Ok(BuiltBlock{std::vector<uint8_t>(bytes.begin() + static_cast<long>(place.offset),
                                                                  bytes.begin() + static_cast<long>(place.offset + kTemplateBlockSize)),
                                             {}});
  } catch (const PackError& error) {
    return Result<BuiltBlock>::Fail(error.what());
  }
}

Result<std::string> DumpCommand(const fs::path& file) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file, kContainerRoom, "an executable");
    const BlockPlace place = LocateBlock(bytes, file.string());
    nlohmann::ordered_json out;
    out["file"] = file.string();
    // ordered_json keeps the keys in the order they are set here, so the container's details come
    // before the long slot listing.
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
    // Only the file's name is handed on, without its directories.
    return ExtractBlock(bytes.data() + place.offset, dir, file.filename().string(), force);
  } catch (const PackError& error) {
    return Result<std::vector<std::string>>::Fail(error.what());
  }
}

// The bool tells whether an object results, not whether the command worked: a file that is no
// model still returns Ok, with false and an explanation. Model formats are tried first, then
// containers.
Result<std::pair<bool, std::string>> InspectCommand(const fs::path& file) {
  using Out = Result<std::pair<bool, std::string>>;
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file, kContainerRoom, "a model or an executable");
    if (DetectModelFormat(bytes.data(), bytes.size()) != ModelFormat::kNone) {
      const ModelDescription description = DescribeModel(bytes.data(), bytes.size());
      return Out::Ok({description.gives_object, file.string() + "\n" + description.text});
    }
    // An executable or a raw block: the model or the shape of its 3D object slot.
    const bool container = (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') ||
                           (bytes.size() >= 8 && std::memcmp(bytes.data(), "ZOMK_ST", 8) == 0);
    if (!container)
      return Out::Ok({false, file.string() + ": " + DescribeModel(bytes.data(), bytes.size()).text});
    const BlockPlace place = LocateBlock(bytes, file.string());
    // Offsets from the slot's start: 8 the model's length, 16 the primitive, 20 the enabled flag,
    // 92 the model's bytes.
    const uint8_t* slot = bytes.data() + place.offset + LayoutOf(SlotId::ZOMK_3D).block_offset;
    const uint32_t length = UsedPayloadLength(ReadInt32LE(slot + 8), LayoutOf(SlotId::ZOMK_3D).payload_room);
    const int32_t primitive = ReadInt32LE(slot + 16), enabled = ReadInt32LE(slot + 20);
    const std::string off = enabled == 0 ? " (the object is off: enabled 0)" : "";
    static const char* const kShapes[] = {"cube", "sphere", "cylinder", "torus", "teapot", "pyramid"};
    // A built-in shape takes precedence over a stored model. Primitives count from 1 and the array
    // from 0, so 3 gives kShapes[2], the cylinder.
    if (primitive >= 1 && primitive <= 6)
      return Out::Ok({enabled != 0, file.string() + ": ZOMK_3D: the built-in " + kShapes[primitive - 1] + " (primitive " +
                                         std::to_string(primitive) + ")" + off +
                                         (length > 0 ? "; the model in the slot is not used" : "") + "\n"});
    // Catches negative numbers and those above 6; after this the primitive is 0 and the slot's
    // model decides.
    if (primitive != 0)
      return Out::Ok({false, file.string() + ": ZOMK_3D: primitive " + std::to_string(primitive) +
                                 " is no shape (0 the model, 1 to 6 the built-in ones)\n"});
    if (length == 0) return Out::Ok({false, file.string() + ": ZOMK_3D holds no model" + off + "\n"});
    const ModelDescription description = DescribeModel(slot + 92, length);
    // A usable model in a slot that is switched off still gets its description, but the value is
    // false.
    return Out::Ok({description.gives_object && enabled != 0, file.string() + ": ZOMK_3D.model" + off + "\n" + description.text});
  } catch (const PackError& error) {
    return Out::Fail(error.what());
  }
}
