// The commands of marquee-hlsl: what `compile` prints and what `run`
// evaluates, apart from the argument parsing.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct HlslCompileOptions {
  std::string file;
  std::string entry;    // empty: the whole effect
  std::string profile;
};

struct HlslRunOptions {
  std::string file;
  std::string entry;
  std::string profile;
  std::vector<std::string> sets;  // NAME=v,v,... or cN=v,v,...
  std::vector<std::string> textures;  // NAME=picture.png: a texture or sampler parameter
  bool at_given = false;
  float at_x = 0, at_y = 0;
  int width = 256, height = 256;
  std::string output_png;
};

// Both return the exit status; errors go to `err` as the listing.
int CompileCommand(const HlslCompileOptions& options, std::ostream& out, std::ostream& err);
int RunCommand(const HlslRunOptions& options, std::ostream& out, std::ostream& err);
