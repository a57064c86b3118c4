// marquee-pack: fills, shows and takes apart the template block of a
// Marquee player (see MANIFEST.md).
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "tools/pack/check.h"
#include "tools/pack/layer_switches.h"
#include "tools/pack/commands.h"
#include "tools/pack/manifest.h"
#include "tools/pack/manual.h"
#include "tools/pack/near_names.h"
#include "tools/pack/preview.h"
#include "tools/pack/web_page.h"
#include "tools/version.h"

namespace {

// Turns a command's outcome into the exit status: an empty error means success and 0, anything
// else 1. Notes go to standard output, warnings and the error to standard error. The messages come
// out before the error is tested, so a command that fails still shows what it had to say.
int Report(const std::string& error, const CommandMessages& messages = {}) {
  for (const std::string& note : messages.notes) std::cout << note << "\n";
  for (const std::string& warning : messages.warnings) std::cerr << "marquee-pack: warning: " << warning << "\n";
  if (error.empty()) return 0;
  std::cerr << "marquee-pack: " << error << "\n";
  return 1;
}

// --only and --without, comma-separated layer names.
void AddLayerOptions(CLI::App* command, std::string& only, std::string& without) {
  // CLI11 keeps references to these strings and fills them while parsing, so they must live until
  // then and are still empty here. They hold the raw text; LayerList splits it later.
  command->add_option("--only", only, "Show these layers alone (comma-separated: pager,scroller1)");
  command->add_option("--without", without, "Leave these layers out (comma-separated: object3d,music)");
}

// Binds the flags to the caller's options. build, web and patch pass the same object, which works
// because one run takes a single subcommand.
void AddBuildFlags(CLI::App* command, BuildOptions& options) {
  command->add_flag("--accept-no-object", options.accept_no_object,
                    "Write an enabled 3D object slot of which the player makes no object");
  command->add_flag("--accept-effect-errors", options.accept_effect_errors,
                    "Write effect sources that do not compile");
  command->add_flag("--keep-bytes", options.keep_bytes,
                    "Store pictures and texts byte for byte as given (no picture converted, no line end changed)");
}

// `marquee-pack fields [SLOT] [--manual FILE]`.
int FieldsCommand(const std::string& tag, const std::string& manual) {
  // --manual comes first: when it is given, a SLOT beside it is ignored.
  if (!manual.empty()) {
    const Result<std::string> written = WriteManual(manual);
    if (!written.ok()) return Report(written.error);
    std::cout << *written.value;
    return 0;
  }
  if (tag.empty()) {
    // Without a tag every slot is shown, with an empty line between two slots but none before the
    // first.
    for (int i = 0; i < kSlotCount; ++i) std::cout << (i ? "\n" : "") << FieldsText(SchemaOf(SlotAt(i)));
    return 0;
  }
  const std::optional<SlotId> id = SlotByTag(tag);
  if (!id) {
    std::vector<std::string> tags;
    // The tags are collected only for the failure message, so that NearestName can suggest one.
    // Without a near match, the message explains how slots are named.
    for (int i = 0; i < kSlotCount; ++i) tags.push_back(LayoutOf(SlotAt(i)).tag);
    const std::string near = NearestName(tag, tags);
    return Report("no slot " + tag + (near.empty() ? " (slots are named by their tags, e.g. ZOMK_ST)" : " (did you mean " + near + "?)"));
  }
  std::cout << FieldsText(SchemaOf(*id));
  return 0;
}

}  // namespace

// A memory limit too small for an input ends any command with a message
// (the try block is the whole of main).
int main(int argc, char** argv) try {
  CLI::App app{"Fills, shows and takes apart the template block of a Marquee player."};
  app.set_version_flag("--version", ToolVersion("marquee-pack"));
  // Exactly one subcommand must be given. The last part of main relies on this: whatever no branch
  // has taken is extract.
  app.require_subcommand(1);

  // Several subcommands share these variables: `manifest` serves build, web, patch and files, and
  // `file` serves inspect, check, preview, dump and extract. With one subcommand a run, they
  // cannot overwrite each other.
  std::string manifest, output, exe, file, dir, only, without;
  BuildOptions options;

  CLI::App* build = app.add_subcommand("build", "Write a raw template block from a manifest.");
  build->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();
  build->add_option("-o,--output", output, "The block file to write")->required();
  AddBuildFlags(build, options);
  AddLayerOptions(build, only, without);

  // The web command has its own output variable because it writes a folder, where build writes a
  // single file.
  std::string web_dir, web_player;
  CLI::App* web = app.add_subcommand("web", "Write a folder that plays the intro on a web page.");
  web->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();
  web->add_option("-o,--output", web_dir, "The folder to write index.html, the program and the template into")
      ->required();
  web->add_option("--player", web_player, "The folder holding marquee-web.js and marquee-web.wasm (default: the build's)");
  AddBuildFlags(web, options);
  AddLayerOptions(web, only, without);

  CLI::App* patch = app.add_subcommand("patch", "Rewrite the template block inside an executable.");
  patch->add_option("EXE", exe, "The executable (or a raw block file)")->required();
  patch->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();
  AddBuildFlags(patch, options);
  AddLayerOptions(patch, only, without);

  CLI::App* inspect = app.add_subcommand("inspect", "Show what the player makes of a 3D model.");
  inspect->add_option("FILE", file, "A 3DS, X or B3D model, or a block or executable with one")->required();

  // check builds a manifest with options of its own, of which the command line offers --keep-bytes
  // alone.
  CheckOptions check_options;
  CLI::App* check = app.add_subcommand("check", "Show what each layer of an intro will show, and why.");
  check->add_option("FILE", file, "A manifest, or an executable or raw block")->required();
  check->add_flag("--json", check_options.json, "Print the table as JSON");
  check->add_flag("--keep-bytes", check_options.manifest.keep_bytes, "Build a manifest storing its files as given");

  // Both are optional, and an empty string stands for "not given" in FieldsCommand.
  std::string tag, manual;
  CLI::App* fields = app.add_subcommand("fields", "Show a slot's fields and what their values mean.");
  fields->add_option("SLOT", tag, "A slot's tag (default: every slot)");
  fields->add_option("--manual", manual, "Rewrite the slots section of this MANIFEST.md from the schema");

  PreviewOptions preview_options;
  CLI::App* preview = app.add_subcommand(
      "preview", "Run an intro through the capture tool: a contact sheet, the ending after an ESC and the music.");
  preview->add_option("FILE", file, "A manifest, or an executable or raw block")->required();
  preview->add_option("-o,--output", preview_options.out_dir, "The folder to write to (default: preview)");
  // Kept as text during parsing. The moments are turned into numbers, and the layer names split,
  // in the preview branch.
  std::string preview_at, preview_only, preview_without;
  preview->add_option("--from", preview_options.from,
                      "Start at this moment, seconds from the program's start (the frames before it run unshown)");
  preview->add_option("--seconds", preview_options.seconds,
                      "Seconds of show before the ESC (default: until every element has started, and 4 more)");
  preview->add_option("--frames", preview_options.frames, "Frames on the contact sheet, spread over the seconds (default 12)");
  preview->add_option("--at", preview_at, "The sheet's frames at these moments: 3,7.5,12 (seconds from the program's start)");
  preview->add_option("--every", preview_options.every, "The sheet's frames one every this many seconds");
  preview->add_option("--thumb-width", preview_options.thumb_width,
                      "Width of the sheet's pictures (default: half the screen's, so a 32-pixel font stays readable)");
  preview->add_flag("--video", preview_options.video, "Also write video.mp4 of the seconds shown, with the music (ffmpeg)");
  AddLayerOptions(preview, preview_only, preview_without);
  preview->add_option("--capture-tool", preview_options.capture_tool, "marquee-capture.exe (default: the build's)");
  preview->add_option("--display", preview_options.display, "An X display (default: a virtual screen of its own)");
  preview->add_option("--sheet", preview_options.sheet_copy, "Also write the contact sheet to this file");
  preview->add_flag("--keep-frames", preview_options.keep_frames, "Keep the captured frames");

  CLI::App* files_command = app.add_subcommand("files", "List the files a manifest names, one a line.");
  files_command->add_option("MANIFEST", manifest, "The manifest (TOML)")->required();

  CLI::App* dump = app.add_subcommand("dump", "Show every slot's fields as JSON.");
  dump->add_option("FILE", file, "An executable or a raw block")->required();

  CLI::App* extract = app.add_subcommand("extract", "Write the payloads, texts and a manifest to a folder.");
  extract->add_option("FILE", file, "An executable or a raw block")->required();
  extract->add_option("DIR", dir, "The folder to write to (new or empty)")->required();
  bool force = false;
  extract->add_flag("--force", force, "Write into a folder that holds files, over those of the same names");

  // The macro returns from main on --help, --version and mistakes on the command line, with the
  // status CLI11 gives. The bound variables can be read only after it.
  CLI11_PARSE(app, argc, argv);

  // Must follow the parsing, which fills both strings. LayerList just splits at the commas and
  // does not look at the names, so an unknown layer passes here. preview has its own pair of
  // strings, and these stay empty for it.
  options.only = LayerList(only);
  options.without = LayerList(without);
  CommandMessages messages;
  // A subcommand converts to true when it was given on the command line.
  if (*build) {
    // The command hands back its error as a string, empty on success, and collects notes and
    // warnings in `messages`. Report prints both and makes the exit status; web and patch work the
    // same way.
    const std::string error = BuildCommand(manifest, output, options, &messages);
    return Report(error, messages);
  }
  if (*web) {
    const std::string error = WebCommand(manifest, web_dir, web_player, options, &messages);
    return Report(error, messages);
  }
  if (*patch) {
    const std::string error = PatchCommand(exe, manifest, options, &messages);
    return Report(error, messages);
  }
  if (*inspect) {
    // Two kinds of failure end in status 1. An error of the command goes to standard error through
    // Report; a description whose first half is false is still printed to standard output.
    const Result<std::pair<bool, std::string>> described = InspectCommand(file);
    if (!described.ok()) return Report(described.error);
    std::cout << described.value->second;
    return described.value->first ? 0 : 1;
  }
  if (*fields) return FieldsCommand(tag, manual);
  if (*check) {
    // As with inspect, the table is printed whether or not it passes, and a script can tell the
    // two apart by the status.
    const Result<CheckReport> report = CheckCommand(file, check_options);
    if (!report.ok()) return Report(report.error);
    std::cout << report.value->text;
    return report.value->passes ? 0 : 1;
  }
  if (*preview) {
    // LayerList serves here as a plain splitter at commas: "3,7.5,12" gives three moments, kept in
    // the order typed.
    for (const std::string& moment : LayerList(preview_at)) {
      char* end = nullptr;
      const double t = std::strtod(moment.c_str(), &end);
      // strtod must have read the whole piece: "7.5s" stops at the s and is refused. A piece with
      // no number at all leaves `end` at its start and is refused too, since LayerList returns no
      // empty pieces.
      if (*end != '\0') return Report("--at: \"" + moment + "\" is no number of seconds");
      preview_options.at.push_back(t);
    }
    // preview takes the layer names in its own options, so the lists made for the build options
    // above do not reach it.
    preview_options.only = LayerList(preview_only);
    preview_options.without = LayerList(preview_without);
    const Result<std::string> written = PreviewCommand(file, preview_options);
    if (!written.ok()) return Report(written.error);
    std::cout << *written.value;
    return 0;
  }
  if (*files_command) {
    // Fails as a whole when the manifest gives an error, so no partial list is printed.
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
  // No test is needed here, since extract is the one subcommand left. Its result is a list of
  // problems, which is separate from an error.
  const Result<std::vector<std::string>> problems = ExtractCommand(file, dir, force);
  if (!problems.ok()) return Report(problems.error);
  // The files are written; status 2 says the manifest is not exact.
  for (const std::string& problem : *problems.value)
    std::cerr << "marquee-pack: warning: " << problem << "\n";
  // So 0 means an exact manifest, 1 an error, and 2 an extraction with warnings.
  return problems.value->empty() ? 0 : 2;
} catch (const std::bad_alloc&) {
  // The variables of main are already destroyed when this handler runs, which gives back their
  // memory before the message is built. It must not refer to any of them.
  return Report("out of memory (the process's memory limit is too small for this input)");
}
