// `marquee-pack web`: a folder that plays the intro from any static web
// server: index.html (the page, tools/pack/web_page.html), the program of
// the page (marquee-web.js and marquee-web.wasm, from the web tree) and
// the template (template.bin).
#pragma once

#include <filesystem>
#include <string>

#include "tools/pack/commands.h"

// The files the folder gets, in the order they are written.
inline constexpr const char* kWebPageFiles[] = {"template.bin", "marquee-web.js", "marquee-web.wasm", "index.html"};

// Writes those four files into `out_dir` (made when missing; other files in
// it are left alone), the block built and checked as BuildCommand builds
// it; `player_dir` holds marquee-web.js and marquee-web.wasm (empty: the
// build's web tree). Nothing is written when the manifest is refused or
// the program is missing. Returns an empty string on success, otherwise
// the message.
std::string WebCommand(const std::filesystem::path& manifest, const std::filesystem::path& out_dir,
                       const std::filesystem::path& player_dir, BuildOptions options = {},
                       CommandMessages* messages = nullptr);
