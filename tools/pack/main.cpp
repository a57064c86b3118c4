// marquee-pack: fills, shows and takes apart the template block of a
// Marquee player (see MANIFEST.md).
#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/pack/check.h"
#include "tools/pack/commands.h"
#include "tools/pack/manifest.h"
#include "tools/pack/preview.h"

namespace {

int Report(const std::string& error, const std::vector<std::string>& warnings = {}) {
  for (const std::string& warning : warnings) std::cerr << "marquee-pack: warning: " << warning << "\n";
  if (error.empty()) return 0;
  std::cerr << "marquee-pack: " << error << "\n";
  return 1;
}

void AddBuildFlags(CLI::App* command, BuildOptions& options) {
  command->add_flag("--accept-no-object", options.accept_no_object,
                    "Write an enabled 3D object slot of which the player makes no object");
  command->add_flag("--accept-effect-errors", options.accept_effect_errors,
                    "Write effect sources that do not compile");
}

}  // namespace

// A memory limit too small for an input ends any command with a message
// (the try block is the whole of main).
int main(int argc, char** argv) try {
  CLI::App app{"Fills, shows and takes apart the template block of a Marquee player."};
  app.require_subcommand(1);

  std::string manifest, output, exe, file, dir;
  BuildOptions options;

  CLI::App* build = app.add_subcommand("build", "Write a raw template block from a manifest.");
  build->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();
  build->add_option("-o,--output", output, "The block file to write")->required();
  AddBuildFlags(build, options);

  CLI::App* patch = app.add_subcommand("patch", "Rewrite the template block inside an executable.");
  patch->add_option("EXE", exe, "The executable (or a raw block file)")->required();
  patch->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();
  AddBuildFlags(patch, options);

  CLI::App* inspect = app.add_subcommand("inspect", "Show what the player makes of a 3D model.");
  inspect->add_option("FILE", file, "A 3DS, X or B3D model, or a block or executable with one")->required();

  CLI::App* check = app.add_subcommand("check", "Show what each layer of an intro will show, and why.");
  check->add_option("FILE", file, "A manifest, or an executable or raw block")->required();

  PreviewOptions preview_options;
  CLI::App* preview = app.add_subcommand(
      "preview", "Run an intro through the capture tool: a contact sheet, the ending after an ESC and the music.");
  preview->add_option("FILE", file, "A manifest, or an executable or raw block")->required();
  preview->add_option("-o,--output", preview_options.out_dir, "The folder to write to (default: preview)");
  preview->add_option("--seconds", preview_options.seconds,
                      "Seconds of show before the ESC (default: until every element has started, and 4 more)");
  preview->add_option("--frames", preview_options.frames, "Frames on the contact sheet (default 12)");
  preview->add_option("--capture-tool", preview_options.capture_tool, "marquee-capture.exe (default: the build's)");
  preview->add_option("--display", preview_options.display, "An X display (default: a virtual screen of its own)");
  preview->add_option("--sheet", preview_options.sheet_copy, "Also write the contact sheet to this file");
  preview->add_flag("--keep-frames", preview_options.keep_frames, "Keep the captured frames");

  CLI::App* files = app.add_subcommand("files", "List the files a manifest names, one a line.");
  files->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();

  CLI::App* dump = app.add_subcommand("dump", "Show every slot's fields as JSON.");
  dump->add_option("FILE", file, "An executable or a raw block")->required();

  CLI::App* extract = app.add_subcommand("extract", "Write the payloads, texts and a manifest to a folder.");
  extract->add_option("FILE", file, "An executable or a raw block")->required();
  extract->add_option("DIR", dir, "The folder to write to (new or empty)")->required();
  bool force = false;
  extract->add_flag("--force", force, "Write into a folder that holds files, over those of the same names");

  CLI11_PARSE(app, argc, argv);

  std::vector<std::string> warnings;
  if (*build) {
    const std::string error = BuildCommand(manifest, output, options, &warnings);
    return Report(error, warnings);
  }
  if (*patch) {
    const std::string error = PatchCommand(exe, manifest, options, &warnings);
    return Report(error, warnings);
  }
  if (*inspect) {
    const Result<std::pair<bool, std::string>> described = InspectCommand(file);
    if (!described.ok()) return Report(described.error);
    std::cout << described.value->second;
    return described.value->first ? 0 : 1;
  }
  if (*check) {
    const Result<CheckReport> report = CheckCommand(file);
    if (!report.ok()) return Report(report.error);
    std::cout << report.value->text;
    return report.value->passes ? 0 : 1;
  }
  if (*preview) {
    const Result<std::string> written = PreviewCommand(file, preview_options);
    if (!written.ok()) return Report(written.error);
    std::cout << *written.value;
    return 0;
  }
  if (*files) {
    const Result<std::vector<std::filesystem::path>> names = ManifestFileNames(manifest);
    if (!names.ok()) return Report(names.error);
    for (const std::filesystem::path& name : *names.value) std::cout << name.string() << "\n";
    return 0;
  }
  if (*dump) {
    const Result<std::string> json = DumpCommand(file);
    if (!json.ok()) return Report(json.error);
    std::cout << *json.value;
    return 0;
  }
  const Result<std::vector<std::string>> problems = ExtractCommand(file, dir, force);
  if (!problems.ok()) return Report(problems.error);
  // The files are written; status 2 says the manifest is not exact.
  for (const std::string& problem : *problems.value)
    std::cerr << "marquee-pack: warning: " << problem << "\n";
  return problems.value->empty() ? 0 : 2;
} catch (const std::bad_alloc&) {
  return Report("out of memory (the process's memory limit is too small for this input)");
}
