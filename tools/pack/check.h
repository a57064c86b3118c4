// `marquee-pack check`: what each layer of an intro will show, found by
// running the player's own start-up on its block (startup_run.h) in a
// child process, so that a template on which the player would crash or
// hang is reported as such and the tool's own records stay untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/pack/manifest.h"
#include "tools/pack/result.h"

struct CheckReport {
  std::string text;  // the table (layer_table.h) or what went wrong in the player
  bool passes = false;  // every layer that is switched on will appear
};

struct CheckOptions {
  ManifestOptions manifest{.refuse_nothing = true};  // how a manifest is built
  bool json = false;                                 // the table as JSON (FormatLayerJson)
};

// `manifest`: what building the block noted (its files name the effect
// sources in the listings; its notes and warnings join the table's).
CheckReport CheckBlock(const std::vector<uint8_t>& block, const Manifest& manifest = {}, bool json = false);

// `file`: a manifest, an executable or a raw block (see IntroBlock).
Result<CheckReport> CheckCommand(const std::filesystem::path& file, const CheckOptions& options = {});
