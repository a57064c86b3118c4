#include "tools/pack/commands.h"

#include <cstring>

#include "app/template_slots.h"
#include "tools/pack/block_file.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/dump.h"
#include "tools/pack/extract.h"
#include "tools/pack/file_io.h"

namespace fs = std::filesystem;

std::string BuildCommand(const fs::path& manifest, const fs::path& output) {
  try {
    const Result<std::vector<uint8_t>> block = BuildBlockFromManifest(manifest);
    if (!block.ok()) return block.error;
    WriteFileReplacing(output, block.value->data(), block.value->size());
    return "";
  } catch (const PackError& error) {
    return error.what();
  }
}

std::string PatchCommand(const fs::path& exe, const fs::path& manifest) {
  try {
    std::vector<uint8_t> file = ReadFileBytes(exe);
    const BlockPlace place = LocateBlock(file, exe.string());
    const Result<std::vector<uint8_t>> block = BuildBlockFromManifest(manifest);
    if (!block.ok()) return block.error;
    std::memcpy(file.data() + place.offset, block.value->data(), kTemplateBlockSize);
    std::error_code ec;
    const fs::perms mode = fs::status(exe, ec).permissions();
    if (ec) throw PackError(exe.string() + ": cannot read the file mode: " + ec.message());
    // Through a symbolic link, replace the file it points to, not the link.
    const fs::path target = fs::is_symlink(exe) ? fs::canonical(exe) : exe;
    WriteFileReplacing(target, file.data(), file.size(), mode);
    return "";
  } catch (const PackError& error) {
    return error.what();
  } catch (const fs::filesystem_error& error) {
    return error.what();
  }
}

Result<std::string> DumpCommand(const fs::path& file) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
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

Result<std::vector<std::string>> ExtractCommand(const fs::path& file, const fs::path& dir) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    const BlockPlace place = LocateBlock(bytes, file.string());
    return ExtractBlock(bytes.data() + place.offset, dir, file.filename().string());
  } catch (const PackError& error) {
    return Result<std::vector<std::string>>::Fail(error.what());
  }
}
