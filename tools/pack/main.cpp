// marquee-pack: fills, shows and takes apart the template block of a
// Marquee player (see MANIFEST.md).
#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/pack/commands.h"

namespace {

int Report(const std::string& error) {
  if (error.empty()) return 0;
  std::cerr << "marquee-pack: " << error << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Fills, shows and takes apart the template block of a Marquee player."};
  app.require_subcommand(1);

  std::string manifest, output, exe, file, dir;

  CLI::App* build = app.add_subcommand("build", "Write a raw template block from a manifest.");
  build->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();
  build->add_option("-o,--output", output, "The block file to write")->required();

  CLI::App* patch = app.add_subcommand("patch", "Rewrite the template block inside an executable.");
  patch->add_option("EXE", exe, "The executable (or a raw block file)")->required();
  patch->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();

  CLI::App* dump = app.add_subcommand("dump", "Show every slot's fields as JSON.");
  dump->add_option("FILE", file, "An executable or a raw block")->required();

  CLI::App* extract = app.add_subcommand("extract", "Write the payloads, texts and a manifest to a folder.");
  extract->add_option("FILE", file, "An executable or a raw block")->required();
  extract->add_option("DIR", dir, "The folder to write to")->required();

  CLI11_PARSE(app, argc, argv);

  if (*build) return Report(BuildCommand(manifest, output));
  if (*patch) return Report(PatchCommand(exe, manifest));
  if (*dump) {
    const Result<std::string> json = DumpCommand(file);
    if (!json.ok()) return Report(json.error);
    std::cout << *json.value;
    return 0;
  }
  const Result<std::vector<std::string>> problems = ExtractCommand(file, dir);
  if (!problems.ok()) return Report(problems.error);
  // The files are written; status 2 says the manifest is not exact.
  for (const std::string& problem : *problems.value)
    std::cerr << "marquee-pack: warning: " << problem << "\n";
  return problems.value->empty() ? 0 : 2;
}
