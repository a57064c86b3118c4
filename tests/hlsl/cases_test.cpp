// The small cases of tests/hlsl/corpus/cases/, one construct each. A case's
// first comment lines say what is expected:
//
//   // profiles: ps_2_0 ps_3_0     the profiles main is compiled for (a .fx: the effect)
//   // input: TEXCOORD0 = 1 2 3 4  an input by semantic (the rest are 0)
//   // set: m = 1 2 3 4            a parameter's value
//   // registers: c2 = 1 2 3 4     a constant register's value (parameters then unset)
//   // result: 1 2 7 8             what main returns, on the interpreter
//   // output: COLOR1 = 1 2 3 4    what it writes to another output
//   // error: 3:12: message        it does not compile: the first error line starts so
//   // assembly: texld *, s1       a line of the listing matches (* is any text), after
//                                  the lines the assembly lines before it matched
//
// Without `error` the case must compile, in every profile given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support.h"

using namespace hlsl;

namespace {

struct Expectations {
  std::vector<std::string> profiles{"ps_2_0"};
  std::map<std::string, Float4> inputs;
  std::map<std::string, std::vector<float>> parameters;
  std::map<int, Float4> registers;
  bool has_result = false;
  Float4 result{0, 0, 0, 0};
  std::map<std::string, Float4> outputs;
  std::string error;
  std::vector<std::string> assembly;
};

std::vector<float> Numbers(std::istringstream& in) {
  std::vector<float> v;
  float f;
  while (in >> f) v.push_back(f);
  return v;
}

Expectations Read(const std::string& text) {
  Expectations e;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line) && line.rfind("//", 0) == 0) {
    std::istringstream in(line.substr(2));
    std::string key, name, equals;
    in >> key;
    if (key == "profiles:") {
      e.profiles.clear();
      while (in >> name) e.profiles.push_back(name);
    } else if (key == "input:" || key == "set:" || key == "registers:" || key == "output:") {
      in >> name >> equals;
      const std::vector<float> v = Numbers(in);
      if (key == "output:") {
        Float4 f{0, 0, 0, 0};
        for (std::size_t i = 0; i < v.size() && i < 4; ++i) f[i] = v[i];
        e.outputs[name] = f;
      } else if (key == "set:") {
        e.parameters[name] = v;
      } else if (key == "registers:") {
        Float4 f{0, 0, 0, 0};
        for (std::size_t i = 0; i < v.size() && i < 4; ++i) f[i] = v[i];
        e.registers[std::stoi(name.substr(1))] = f;
      } else {
        Float4 f{0, 0, 0, 0};
        for (std::size_t i = 0; i < v.size() && i < 4; ++i) f[i] = v[i];
        e.inputs[name] = f;
      }
    } else if (key == "result:") {
      const std::vector<float> v = Numbers(in);
      e.has_result = true;
      for (std::size_t i = 0; i < v.size() && i < 4; ++i) e.result[i] = v[i];
    } else if (key == "error:") {
      std::getline(in >> std::ws, e.error);
    } else if (key == "assembly:") {
      std::string text;
      std::getline(in >> std::ws, text);
      e.assembly.push_back(text);
    }
  }
  return e;
}

// `pattern` with * standing for any text.
bool Matches(const std::string& pattern, const std::string& text) {
  const std::size_t star = pattern.find('*');
  if (star == std::string::npos) return pattern == text;
  if (text.compare(0, star, pattern, 0, star) != 0) return false;
  const std::string rest = pattern.substr(star + 1);
  for (std::size_t at = star; at <= text.size(); ++at)
    if (Matches(rest, text.substr(at))) return true;
  return false;
}

TEST(Cases, EachCaseDoesWhatItSays) {
  const std::filesystem::path dir = std::filesystem::path(HLSL_TEST_DIR) / "corpus" / "cases";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 10u);
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    const std::string text = ReadTestFile("corpus/cases/" + name);
    const Expectations e = Read(text);
    const bool effect = path.extension() == ".fx";
    std::vector<std::string> profiles = e.profiles;
    if (effect) profiles = {"effect"};
    for (const std::string& profile : profiles) {
      CompileLog log;
      std::string assembly;
      if (effect) {
        log = CompileEffect(text, name).log;
      } else {
        const ShaderCompileResult r = CompileShader(text, "main", profile, name);
        log = r.log;
        if (!r.effect.shaders.empty()) assembly = r.effect.shaders[0].assembly;
      }
      std::istringstream listing(assembly);
      std::string line;
      for (const std::string& pattern : e.assembly) {
        bool found = false;
        while (!found && std::getline(listing, line)) found = Matches(pattern, line);
        EXPECT_TRUE(found) << name << " " << profile << ": no line " << pattern << " (after the ones before)\n" << assembly;
      }
      if (!e.error.empty()) {
        EXPECT_FALSE(log.ok) << name << " " << profile;
        EXPECT_EQ(log.error_lines.substr(0, e.error.size()), e.error) << name << " " << profile << "\n" << log.listing;
        continue;
      }
      EXPECT_TRUE(log.ok) << name << " " << profile << "\n" << log.listing;
      if (!log.ok || (!e.has_result && e.outputs.empty())) continue;
      const PixelRun run = RunPixel(text, "main", profile, e.inputs, e.parameters, nullptr, e.registers);
      for (int c = 0; c < 4 && e.has_result; ++c)
        EXPECT_NEAR(run.color[c], e.result[c], 1e-4f) << name << " " << profile << " component " << c;
      for (const auto& [semantic, value] : e.outputs) {
        ASSERT_TRUE(run.outputs.count(semantic)) << name << " " << profile << " writes no " << semantic;
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR(run.outputs.at(semantic)[c], value[c], 1e-4f) << name << " " << profile << " " << semantic << " component " << c;
      }
    }
  }
}

}  // namespace
