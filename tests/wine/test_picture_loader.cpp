// The player's picture loader (D3DX under Wine) on every picture variant
// of tests/support/picture_variants.h, through picture-loader.exe: each
// reads, is refused or is drawn wrongly as the authoring tool takes it to
// (tools/pack/picture_forms.cpp), and whatever the tool stores in its place
// reads with the picture's own pixels. The test prints the measured table
// (README, "Pictures").
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/support/picture_variants.h"
#include "tests/wine/harness.h"
#include "tools/pack/picture_convert.h"

namespace {

// What the loader made of one file. As constructed it counts as not read and has no pixels.
struct Loaded {
  bool read = false;      // the information and the texture were made
  std::string results;    // "info 0x... texture 0x..."
  std::vector<uint8_t> rgba;
};

// Loads every file through picture-loader.exe, by its Unix path.
std::map<std::string, Loaded> LoadAll(const std::vector<std::string>& paths) {
  std::string arguments;
  for (const std::string& path : paths) arguments += " '" + WinePath(path) + "'";
  int status = -1;
  // One run of the program takes all the files. A non-zero status fails the test but does not stop
  // it, so the lines that were printed are still parsed.
  const std::string output = RunWindowsProgram("picture-loader.exe", arguments, &status);
  EXPECT_EQ(status, 0) << output;
  std::map<std::string, Loaded> loaded;
  for (const std::string& path : paths) {
    const std::string line_start = WinePath(path) + " info ";
    const size_t at = output.find(line_start);
    // A file the output does not mention gets no entry, which the caller can tell from a file that
    // was refused.
    if (at == std::string::npos) continue;
    // Takes the rest of the line after the "info" label, up to the newline. On a last line without
    // one, npos makes the length too large and substr stops at the end of the text.
    std::istringstream line(output.substr(at + line_start.size(), output.find('\n', at) - at - line_start.size()));
    std::string info, width, height, format, file_format, texture_word, texture;
    // The fields are read by position; those between the two results serve only to reach the
    // texture's. A line that ends early leaves texture empty, so the file counts as not read.
    line >> info >> width >> height >> format >> file_format >> texture_word >> texture;
    Loaded& l = loaded[path];
    l.read = info == "0x00000000" && texture == "0x00000000";
    l.results = "info " + info + " texture " + texture;
    // The pixels come from a file beside the picture; if it cannot be opened, rgba stays empty.
    std::ifstream pixels(path + ".rgba", std::ios::binary);
    l.rgba.assign(std::istreambuf_iterator<char>(pixels), std::istreambuf_iterator<char>());
  }
  return loaded;
}

const char* VerdictName(LoaderVerdict verdict) {
  switch (verdict) {
    case LoaderVerdict::kReads: return "reads";
    case LoaderVerdict::kRefuses: return "refuses";
    case LoaderVerdict::kMisreads: return "draws wrongly";
    case LoaderVerdict::kNotMeasured: return "not measured";
  }
  return "";
}

TEST(PictureLoader, ReadsRefusesOrMisreadsEachVariantAsTheToolTakesItAndReadsWhatTheToolStores) {
  REQUIRE_WINE();
  TempDir dir;
  const std::vector<PictureVariant> variants = PictureVariants(dir.path);
  std::vector<std::string> paths;
  for (const PictureVariant& v : variants) {
    paths.push_back(dir.File(v.file));
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // LoadAll starts the program.
    std::ofstream(paths.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(v.bytes.data()), static_cast<std::streamsize>(v.bytes.size()));
    // A picture the loader does not read properly gets a second file, holding what PreparePicture
    // makes of the same bytes.
    if (v.loader != LoaderVerdict::kReads) {
      const Result<PreparedPicture> stored = PreparePicture(v.bytes);
      ASSERT_TRUE(stored.ok()) << v.file << ": " << stored.error;
      paths.push_back(dir.File("stored-" + v.file + ".png"));
      std::ofstream(paths.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(stored.value->bytes.data()),
                 static_cast<std::streamsize>(stored.value->bytes.size()));
    }
  }
  const std::map<std::string, Loaded> loaded = LoadAll(paths);

  std::string table = "| file | the tool names it | the loader | measured |\n|---|---|---|---|\n";
  for (const PictureVariant& v : variants) {
    SCOPED_TRACE(v.file);
    const auto found = loaded.find(dir.File(v.file));
    ASSERT_NE(found, loaded.end()) << "picture-loader.exe said nothing of it";
    const Loaded& l = found->second;
    // An unread picture gets -1, which would pass the upper bound for kReads below; there the
    // check of l.read is what fails.
    const int difference = l.read ? LargestDifference(l.rgba, v.rgba) : -1;
    switch (v.loader) {
      case LoaderVerdict::kReads:
        EXPECT_TRUE(l.read) << l.results;
        EXPECT_LE(difference, v.tolerance);
        break;
      case LoaderVerdict::kRefuses:
        EXPECT_FALSE(l.read) << l.results;
        break;
      case LoaderVerdict::kMisreads:
        EXPECT_TRUE(l.read) << l.results;
        // The margin keeps a wrong drawing clear of mere rounding: with a tolerance of 2 the
        // difference must be at least 19.
        EXPECT_GT(difference, v.tolerance + 16);
        break;
      case LoaderVerdict::kNotMeasured:
        ADD_FAILURE() << "every variant here is measured";
    }
    if (v.loader != LoaderVerdict::kReads) {
      const Loaded& stored = loaded.at(dir.File("stored-" + v.file + ".png"));
      EXPECT_TRUE(stored.read) << "what the tool stores: " << stored.results;
      // Measured against the variant's own pixels, not against what the loader drew from the
      // original file.
      EXPECT_LE(LargestDifference(stored.rgba, v.rgba), v.tolerance) << "what the tool stores";
    }
    const std::string measured = !l.read ? l.results : "largest difference " + std::to_string(difference);
    table += "| " + v.file + " | " + v.name + " | " + VerdictName(v.loader) + " | " + measured + " |\n";
  }
  // Failed EXPECT checks do not stop the loop, so the table still appears with them; a failed
  // ASSERT leaves the test before this.
  std::printf("%s", table.c_str());
}

}  // namespace
