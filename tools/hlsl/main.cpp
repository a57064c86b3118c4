// marquee-hlsl: compiles effects and shaders the way the player does, and
// evaluates pixel and texture shaders on the compiler's interpreter.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "tools/hlsl/commands.h"
#include "tools/version.h"

// A memory limit too small for the work ends with a message (the try
// block is the whole of main).
int main(int argc, char** argv) try {
  CLI::App app{"Compiles Direct3D 9 effects and shaders, and evaluates pixel and texture shaders."};
  app.set_version_flag("--version", ToolVersion("marquee-hlsl"));
  // Exactly one subcommand has to be given, so after parsing, "not compile" means "run".
  app.require_subcommand(1);

  HlslCompileOptions compile_options;
  CLI::App* compile = app.add_subcommand("compile", "Print the assembly of a shader, or an effect's techniques, parameters and passes.");
  compile->add_option("FILE", compile_options.file, "The effect or shader source")->required();
  // Both are optional here because leaving them out asks for the whole effect; CompileCommand
  // refuses one without the other.
  compile->add_option("--entry", compile_options.entry, "The function to compile alone");
  compile->add_option("--profile", compile_options.profile, "Its profile: vs_1_1 .. vs_3_0, ps_2_0 .. ps_3_0, tx_1_0");

  HlslRunOptions run_options;
  // Taken as text and split after parsing, since each holds two numbers with a separator of its
  // own.
  std::string at, size;
  CLI::App* run = app.add_subcommand("run", "Evaluate a pixel or texture shader on the interpreter.");
  run->add_option("FILE", run_options.file, "The effect or shader source")->required();
  run->add_option("--entry", run_options.entry, "The function")->required();
  run->add_option("--profile", run_options.profile, "ps_2_0 .. ps_3_0 or tx_1_0")->required();
  run->add_option("--set", run_options.sets, "NAME=V,V,... a parameter, or cN=V,V,... a constant register");
  run->add_option("--texture", run_options.textures, "NAME=FILE.png: a picture for a texture or sampler parameter");
  run->add_option("--at", at, "X,Y: print the RGBA of this pixel");
  run->add_option("--size", size, "WxH: the picture's size (default 256x256)");
  run->add_option("-o,--output", run_options.output_png, "Write the whole picture as PNG");

  // On a parse error, and for --help or --version, this macro prints the text and returns from
  // main with the exit status.
  CLI11_PARSE(app, argc, argv);

  if (*compile) return CompileCommand(compile_options, std::cout, std::cerr);
  // sscanf returns how many numbers it stored, so "640" alone gives 1 and is refused. An absent
  // option keeps the 256 x 256 default; the range is checked in RunCommand.
  if (!size.empty() && std::sscanf(size.c_str(), "%dx%d", &run_options.width, &run_options.height) != 2) {
    std::cerr << "marquee-hlsl: --size takes WxH\n";
    return 2;
  }
  if (!at.empty()) {
    if (std::sscanf(at.c_str(), "%f,%f", &run_options.at_x, &run_options.at_y) != 2) {
      std::cerr << "marquee-hlsl: --at takes X,Y\n";
      return 2;
    }
    // The flag tells an explicit "0,0" from the default position, which matters when a PNG is
    // asked for as well.
    run_options.at_given = true;
  }
  return RunCommand(run_options, std::cout, std::cerr);
} catch (const std::bad_alloc&) {
  // Only a failed allocation is caught here; other exceptions pass through.
  std::cerr << "marquee-hlsl: out of memory (the process's memory limit is too small for this input)\n";
  return 1;
}
