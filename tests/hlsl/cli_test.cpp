// The command line: what marquee-hlsl prints and returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// What one run of the tool leaves behind: its exit code and the text of each stream, kept apart.
struct Output {
  int status;
  std::string out;
  std::string err;
};

// The shell splits the unquoted arguments, so paths must hold no spaces. The file names come from
// the running test, so call this only inside one. A second call in the same test overwrites the
// files, but the first one's text is already in its Output.
Output RunTool(const std::string& arguments) {
  // One pair of files per test: ctest runs the tests side by side.
  const std::string dir = ::testing::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string out = dir + ".out", err = dir + ".err";
  const int raw = std::system((std::string(MARQUEE_HLSL_EXE) + " " + arguments + " > " + out + " 2> " + err).c_str());
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // std::system gives a wait status: on Linux an exit code of 1 arrives as 256, which WEXITSTATUS
  // turns back into 1.
  return {WEXITSTATUS(raw), read(out), read(err)};
}

std::string Corpus(const char* file) { return std::string(HLSL_TEST_DIR) + "/corpus/" + file; }

TEST(Cli, CompileShowsTheEffect) {
  const Output o = RunTool("compile " + Corpus("raster.fx"));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("technique recolor"), std::string::npos);
  // The search stops at the c, so the register's number is free to change.
  EXPECT_NE(o.out.find("float4 clear1  register ps:c"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("float Ras_1_value  register ps:preshader"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("; preshader of "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("default 0.5"), std::string::npos);
  EXPECT_NE(o.out.find("PixelShader = compile ps_2_0 RecolorPS"), std::string::npos);
  EXPECT_NE(o.out.find("texld"), std::string::npos);
}

TEST(Cli, CompileOneShader) {
  const Output o = RunTool("compile " + std::string(HLSL_TEST_DIR) + "/golden/texture_tint.fx --entry PS --profile ps_2_0");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("// tint c0\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("texld r0, t0, s0\n"), std::string::npos);
}

TEST(Cli, ErrorsAreListedWithACaret) {
  const std::string path = ::testing::TempDir() + "/broken.fx";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool reads it.
  std::ofstream(path) << "float4 PS() : COLOR\n{\n    return missing;\n}\n";
  const Output o = RunTool("compile " + path);
  EXPECT_EQ(o.status, 1);
  // Four spaces and the seven characters of "return " put the name at column 12, so eleven spaces
  // precede the caret.
  EXPECT_NE(o.err.find(path + ":3:12: error: unknown name 'missing'\n    return missing;\n           ^\n"), std::string::npos) << o.err;
}

TEST(Cli, RunPrintsAPixelAndWritesAPicture) {
  const Output pixel = RunTool("run " + Corpus("raster.fx") + " --entry RecolorPS --profile ps_2_0 --at 3,5 --size 8x8");
  EXPECT_EQ(pixel.status, 0) << pixel.err;
  EXPECT_EQ(pixel.out, "0 0 0 1\n");  // an unbound texture reads (0, 0, 0, 1)
  const Output set = RunTool("run " + Corpus("layer.fx") + " --entry RipplePS --profile ps_2_0 --set Var1=0 --set c0=1 --at 0,0");
  EXPECT_EQ(set.status, 0) << set.err;
  const std::string png = ::testing::TempDir() + "/noise.png";
  // A picture left by an earlier run would otherwise satisfy the check of the signature below.
  std::remove(png.c_str());
  const Output picture = RunTool("run " + Corpus("noise_texture.fx") + " --entry Testout --profile tx_1_0 --size 16x16 -o " + png);
  EXPECT_EQ(picture.status, 0) << picture.err;
  std::ifstream in(png, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // A PNG file starts with the byte 0x89 and then these three letters. If the read fails, the
  // zeroed buffer makes the comparison fail.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  // The picture, read back as the layer's frame.
  const Output read = RunTool("run " + Corpus("layer.fx") + " --entry RipplePS --profile ps_2_0 --size 16x16 --at 8,8 --texture texture0=" + png);
  EXPECT_EQ(read.status, 0) << read.err;
  // The colour of an unbound texture would mean that the picture never reached the sampler.
  EXPECT_NE(read.out, "0 0 0 1\n");
  // Three refusals: an unknown texture name, an unknown parameter name and a pixel entry under a
  // vertex profile. Any non-zero status will do.
  EXPECT_NE(RunTool("run " + Corpus("layer.fx") + " --entry RipplePS --profile ps_2_0 --texture nothing=" + png).status, 0);
  EXPECT_NE(RunTool("run " + Corpus("layer.fx") + " --entry RipplePS --profile ps_2_0 --set nothing=1").status, 0);
  EXPECT_NE(RunTool("run " + Corpus("layer.fx") + " --entry RipplePS --profile vs_2_0").status, 0);
}

}  // namespace
