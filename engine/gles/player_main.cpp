// The entry of the second engine's player: marquee-linux natively, the
// program of the web page in a browser.
//
//   marquee-linux [TEMPLATE] [--fullscreen | --window]
//                 [--script FILE] [-e LINE]... [--out DIR]
//                 [--fps N] [--capture FRAMES] [--answer yes|no] [--stop FRAME]
//
// TEMPLATE is a raw template block or an executable that carries one (as
// marquee-pack writes them); without it the shipped intro plays (natively;
// the page always names its template). --fullscreen and --window answer
// "Fullscreen?" beforehand. Any of the script options runs the show
// scripted, as the Windows capture tool does (a virtual clock, the script's
// input, frames and music.wav and report.txt written into --out).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/template_find.h"
#include "app/template_slots.h"
#include "engine/gles/host_gles.h"
#include "tools/capture/capture_script.h"

#ifndef __EMSCRIPTEN__
#include "app/template_embedded.h"
#endif

namespace {

constexpr size_t kLargestFile = 64u << 20;

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.clear();
  char chunk[65536];
  while (bytes.size() <= kLargestFile) {
    const size_t want = std::min(sizeof chunk, kLargestFile + 1 - bytes.size());
    if (file.read(chunk, static_cast<std::streamsize>(want)).gcount() <= 0) break;
    bytes.append(chunk, static_cast<size_t>(file.gcount()));
  }
  return !file.bad() && bytes.size() <= kLargestFile;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "marquee-linux: %s\n", message.c_str());
  return 2;
}

std::vector<uint8_t> template_bytes;

}  // namespace

int main(int argc, char** argv) {
  GlHostOptions options;
  std::string template_path, error;
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--fullscreen" || option == "--window") {
      options.full_screen_answer = option == "--fullscreen" ? 1 : 0;
      continue;
    }
    if (option.rfind("-", 0) != 0) {
      template_path = option;
      continue;
    }
    if (i + 1 >= argc) return Fail("option " + option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--out") {
      options.out_dir = value;
      options.scripted = true;
    } else if (option == "--script") {
      std::string text;
      if (!ReadFile(value, text)) return Fail("cannot read script " + value);
      if (!ParseScriptText(text, options.script, error)) return Fail(value + ": " + error);
      options.scripted = true;
    } else if (option == "-e") {
      lines.push_back(value);
    } else if (option == "--fps" || option == "--capture" || option == "--answer" || option == "--stop") {
      lines.push_back(option.substr(2) + " " + value);
    } else {
      return Fail("unknown option " + option);
    }
  }
  for (const std::string& line : lines) {
    if (!ParseScriptLine(line, options.script, error)) return Fail("'" + line + "': " + error);
    options.scripted = true;
  }
  if (options.scripted && options.out_dir.empty()) options.out_dir = ".";

  if (template_path.empty()) {
#ifdef __EMSCRIPTEN__
    return Fail("no template named");
#else
    TemplateBlock::Use(EmbeddedTemplateBlock());
#endif
  } else {
    std::string bytes;
    if (!ReadFile(template_path, bytes)) return Fail("cannot read template " + template_path + " (or it is over 64 MiB)");
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto at = FindTemplateBlock(data, bytes.size());
    if (!at) return Fail(template_path + " holds no template block");
    template_bytes.assign(data + *at, data + *at + kTemplateBlockSize);
    TemplateBlock::Use(template_bytes.data());
  }
  ConfigureGlHost(options);
  StartUp();
}
