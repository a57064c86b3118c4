/*
 * Reads and builds everything in memory first, checks the targets next and writes last. The
 * program's two files are loaded, the block is made from the manifest, and the output paths are
 * held against the manifest's inputs before the folder is created. A PackError or filesystem_error
 * on the way becomes the returned message.
 */
#include "tools/pack/web_page.h"

#include <system_error>
#include <vector>

#include "tools/pack/web_page_html.h"

namespace fs = std::filesystem;

namespace {

// The page's program is a few megabytes; more is no build of ours.
constexpr uint64_t kProgramRoom = 64u << 20;

}  // namespace

std::string WebCommand(const fs::path& manifest, const fs::path& out_dir, const fs::path& player_dir,
                       BuildOptions options, CommandMessages* messages) {
  try {
    const fs::path from = player_dir.empty() ? OwnBuildFolder() / "web" : player_dir;
    std::vector<std::vector<uint8_t>> program;
    for (const char* name : {"marquee-web.js", "marquee-web.wasm"}) {
      if (!fs::is_regular_file(from / name))
        throw PackError((from / name).string() + ": no program of the web page (build the web tree, or give --player)");
      program.push_back(ReadFileBytes(from / name, kProgramRoom, "the program of the web page"));
    }
    const Result<std::vector<uint8_t>> block = CheckedBlock(manifest, options, messages);
    if (!block.ok()) return block.error;
    std::error_code ec;
    // When exists() itself fails it gives false through `ec` without throwing, and
    // create_directories below gets to report the trouble.
    if (fs::exists(out_dir, ec) && !fs::is_directory(out_dir, ec))
      throw PackError(out_dir.string() + ": is not a folder");
    const std::vector<InputFile> inputs = ManifestInputs(manifest);
    // All four targets are gone through before the first write, so a refusal over index.html comes
    // while template.bin is still untouched.
    for (const char* name : kWebPageFiles) {
      RefuseOutputOverInput(out_dir / name, inputs, "the web page");
      WriteTarget(out_dir / name);
    }
    fs::create_directories(out_dir, ec);
    if (ec) throw PackError(out_dir.string() + ": cannot be made (" + ec.message() + ")");
    WriteFileReplacing(out_dir / "template.bin", block.value->data(), block.value->size());
    // program[0] is the script and program[1] the wasm, in the order of the names in the loop
    // above.
    WriteFileReplacing(out_dir / "marquee-web.js", program[0].data(), program[0].size());
    WriteFileReplacing(out_dir / "marquee-web.wasm", program[1].data(), program[1].size());
    const std::string page = kWebPageHtml;
    WriteFileReplacing(out_dir / "index.html", reinterpret_cast<const uint8_t*>(page.data()), page.size());
    return "";
  } catch (const PackError& error) {
    return error.what();
  } catch (const fs::filesystem_error& error) {
    return error.what();
  }
}
