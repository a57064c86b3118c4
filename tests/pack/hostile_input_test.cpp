// The tools against hostile inputs: special files, huge and sparse files,
// outputs that are their own inputs, occupied folders, read-only and
// linked files, cut and forged executables. Each row runs a command line
// (under a timeout, so a tool that blocks fails the row instead of the
// run) and must be refused with its message while nothing of the
// author's folder changes: names, kinds, modes, owners, links and bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

#include "tests/pack/test_files.h"
#include "tests/support/pictures.h"
#include "tools/pack/block_writer.h"

namespace fs = std::filesystem;

namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// An author's folder: a manifest naming a picture, the picture, an intro
// made from a copy of the player, and an earlier extract's folder.
struct AuthorFolder {
  ScratchDir dir;
  std::vector<uint8_t> block;
  AuthorFolder() {
    WriteSolidPng((dir / "logo.png").string(), 8, 8, 0xFF336699);
    WriteText(dir / "m.toml", "[ZOMK_ST]\ndisplay_mode = 1\nscreen_width = 320\nscreen_height = 200\ntitle = \"Mine\"\n"
                             "[ZOMK_L0]\npicture_file = \"logo.png\"\nalpha = 255\nscale_x_percent = 100\nscale_y_percent = 100\n");
    block = EmptyBlock();
    WriteBytes(dir / "intro.exe", FakeExe(block));
    chmod((dir / "intro.exe").c_str(), 0755);
    fs::create_directory(dir / "content");
    WriteText(dir / "content" / "manifest.toml", "# the author's own\n");
    WriteText(dir / "content" / "notes.txt", "keep me\n");
  }
  // `$d` in a command is the folder; `$pack` and `$hlsl` the tools.
  RunOutput Run(const std::string& command) const {
    const std::string line = Replace(Replace(Replace(command, "$pack", std::string("'") + MARQUEE_PACK_EXE + "'"),
                                             "$hlsl", std::string("'") + MARQUEE_HLSL_EXE + "'"),
                                     "$d", dir.path().string());
    return RunShell("timeout -k 5 30 " + line);
  }
};

struct Hostile {
  const char* what;
  std::function<void(const AuthorFolder&)> make;  // the hostile file, or nothing
  const char* command;
  const char* message;  // a fragment of the refusal; `$d` is the folder
  int status = 1;       // marquee-hlsl refuses its options with 2
};

void Fifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }
void Sparse(const fs::path& path, off_t size) {
  WriteText(path, "");
  ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
}
void Manifest(const AuthorFolder& a, const std::string& picture) {
  WriteText(a.dir / "h.toml", "[ZOMK_L0]\npicture_file = \"" + picture + "\"\n");
}
// The executable cut right after its block: its section runs past the end.
void CutExe(const AuthorFolder& a) {
  std::vector<uint8_t> exe = FakeExe(a.block);
  exe.resize(exe.size() - 777);
  WriteBytes(a.dir / "cut.exe", exe);
}
constexpr off_t k8GiB = off_t{8} << 30;
const auto kNothing = [](const AuthorFolder&) {};

const Hostile kHostile[] = {
    // Special files and huge ones: refused before anything is read.
    {"a payload that is a character device", [](const AuthorFolder& a) { Manifest(a, "/dev/zero"); },
     "$pack build $d/h.toml -o $d/out.bin",
     "h.toml:2: ZOMK_L0.picture_file: /dev/zero: is a character device, not a regular file; refusing to read it"},
    {"a payload that is a FIFO",
     [](const AuthorFolder& a) {
       Fifo(a.dir / "pipe.png");
       Manifest(a, "pipe.png");
     },
     "$pack build $d/h.toml -o $d/out.bin",
     "ZOMK_L0.picture_file: $d/pipe.png: is a FIFO (a named pipe), not a regular file; refusing to read it"},
    {"a manifest that is a FIFO, for check", [](const AuthorFolder& a) { Fifo(a.dir / "pipe.toml"); },
     "$pack check $d/pipe.toml", "$d/pipe.toml: is a FIFO (a named pipe), not a regular file; refusing to read it"},
    {"... for preview", [](const AuthorFolder& a) { Fifo(a.dir / "pipe.toml"); },
     "$pack preview $d/pipe.toml -o $d/shots", "$d/pipe.toml: is a FIFO (a named pipe)"},
    {"... for the live edit's file list", [](const AuthorFolder& a) { Fifo(a.dir / "pipe.toml"); },
     "$pack files $d/pipe.toml", "$d/pipe.toml: is a FIFO (a named pipe)"},
    {"an 8 GiB sparse payload",
     [](const AuthorFolder& a) {
       Sparse(a.dir / "huge.png", k8GiB);
       Manifest(a, "huge.png");
     },
     "$pack build $d/h.toml -o $d/out.bin",
     "ZOMK_L0.picture_file: payload of 8589934592 bytes in $d/huge.png is larger than its room of 262144 bytes"},
    {"an 8 GiB sparse manifest", [](const AuthorFolder& a) { Sparse(a.dir / "huge.toml", k8GiB); },
     "$pack build $d/huge.toml -o $d/out.bin",
     "$d/huge.toml: 8589934592 bytes, more than the 1048576 bytes a manifest may have"},
    {"an 8 GiB sparse executable", [](const AuthorFolder& a) { Sparse(a.dir / "huge.exe", k8GiB); },
     "$pack dump $d/huge.exe", "$d/huge.exe: 8589934592 bytes, more than the 67108864 bytes an executable may have"},
    {"an effect source that is a FIFO", [](const AuthorFolder& a) { Fifo(a.dir / "pipe.fx"); },
     "$hlsl compile $d/pipe.fx", "marquee-hlsl: $d/pipe.fx: is a FIFO (a named pipe)"},
    {"a --texture picture that is a FIFO", [](const AuthorFolder& a) { Fifo(a.dir / "pipe.png"); },
     "$hlsl run " MARQUEE_SOURCE_DIR "/tests/hlsl/corpus/layer.fx --entry RipplePS --profile ps_2_0 --at 1,1 "
     "--texture texture0=$d/pipe.png",
     "marquee-hlsl: --texture texture0: $d/pipe.png: is a FIFO (a named pipe)", 2},
    {"a --texture picture too large to decode",
     [](const AuthorFolder& a) { WriteText(a.dir / "wide.png", PngHeader(16384, 16384)); },
     "$hlsl run " MARQUEE_SOURCE_DIR "/tests/hlsl/corpus/layer.fx --entry RipplePS --profile ps_2_0 --at 1,1 "
     "--texture texture0=$d/wide.png",
     "marquee-hlsl: --texture texture0: $d/wide.png is 16384 x 16384, larger than the 8192 x 8192 a picture may be", 2},

    // Outputs that would replace an input or something not a regular file.
    {"the block over its manifest", kNothing, "$pack build $d/m.toml -o $d/m.toml",
     "$d/m.toml: is the manifest ($d/m.toml); refusing to write the block over it"},
    {"the block over a picture it reads", kNothing, "$pack build $d/m.toml -o $d/logo.png",
     "$d/logo.png: is ZOMK_L0.picture_file ($d/logo.png); refusing to write the block over it"},
    {"... through a hard link", [](const AuthorFolder& a) { fs::create_hard_link(a.dir / "logo.png", a.dir / "hard.png"); },
     "$pack build $d/m.toml -o $d/hard.png", "$d/hard.png: is ZOMK_L0.picture_file"},
    {"... through a symbolic link", [](const AuthorFolder& a) { fs::create_symlink("m.toml", a.dir / "soft.toml"); },
     "$pack build $d/m.toml -o $d/soft.toml", "$d/soft.toml: is the manifest"},
    {"the block over a device node",
     [](const AuthorFolder& a) { ASSERT_EQ(mknod((a.dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
     "$pack build $d/m.toml -o $d/null", "$d/null: is a character device, not a regular file; refusing to write over it"},
    {"... through a link to /dev/null", [](const AuthorFolder& a) { fs::create_symlink("/dev/null", a.dir / "sink"); },
     "$pack build $d/m.toml -o $d/sink",
     "$d/sink: is a symbolic link to a character device, not to a regular file; refusing to write over it"},
    {"... through a link to the standard output, a pipe here",
     [](const AuthorFolder& a) { fs::create_symlink("/proc/self/fd/1", a.dir / "stdout"); },
     "$pack build $d/m.toml -o $d/stdout", "$d/stdout: is a symbolic link to a FIFO (a named pipe)"},
    {"the block over a FIFO", [](const AuthorFolder& a) { Fifo(a.dir / "pipe.bin"); },
     "$pack build $d/m.toml -o $d/pipe.bin", "$d/pipe.bin: is a FIFO (a named pipe), not a regular file"},
    {"the block over a folder", kNothing, "$pack build $d/m.toml -o $d/content",
     "$d/content: is a folder, not a regular file; refusing to write over it"},
    {"the preview's sheet over the manifest", kNothing, "$pack preview $d/m.toml -o $d/shots --sheet $d/m.toml",
     "$d/m.toml: is the intro ($d/m.toml); refusing to write the contact sheet over it"},
    {"the preview's output over a picture it reads",
     [](const AuthorFolder& a) {
       WriteSolidPng((a.dir / "sheet.png").string(), 4, 4, 0xFF000000);
       Manifest(a, "sheet.png");
     },
     "$pack preview $d/h.toml -o $d", "$d/sheet.png: is ZOMK_L0.picture_file ($d/sheet.png); refusing to write the "
                                      "preview over it"},

    // Occupied folders.
    {"an extract into a folder of the author's files", kNothing, "$pack extract $d/intro.exe $d/content",
     "$d/content: is not empty (it holds manifest.toml, notes.txt); extract into a new or empty folder, or give "
     "--force to write over the files of the same names"},
    {"a forced extract where a link stands in a file's place",
     [](const AuthorFolder& a) {
       fs::remove(a.dir / "content" / "manifest.toml");
       fs::create_symlink("../m.toml", a.dir / "content" / "manifest.toml");
     },
     "$pack extract $d/intro.exe $d/content --force",
     "$d/content/manifest.toml: is a symbolic link; refusing to replace it"},

    // Read-only and linked executables.
    {"a read-only executable", [](const AuthorFolder& a) { chmod((a.dir / "intro.exe").c_str(), 0444); },
     "$pack patch $d/intro.exe $d/m.toml",
     "$d/intro.exe: is read-only (mode 0444); refusing to patch it (make it writable first, chmod u+w)"},
    {"an executable with a second hard link",
     [](const AuthorFolder& a) { fs::create_hard_link(a.dir / "intro.exe", a.dir / "copy.exe"); },
     "$pack patch $d/intro.exe $d/m.toml",
     "$d/intro.exe: has 2 hard links; patching it would leave the other names with the old intro"},
    {"... patched through a symbolic link",
     [](const AuthorFolder& a) {
       fs::create_hard_link(a.dir / "intro.exe", a.dir / "copy.exe");
       fs::create_symlink("intro.exe", a.dir / "link.exe");
     },
     "$pack patch $d/link.exe $d/m.toml", "intro.exe: has 2 hard links"},

    // Executables that are not whole.
    {"an executable cut right after its block",
     CutExe,
     "$pack patch $d/cut.exe $d/m.toml", "$d/cut.exe: is cut off: its section .rdata ends at 0x5e9ba4, the file at 0x5e989b"},
    {"... extracted",
     CutExe,
     "$pack extract $d/cut.exe $d/new", "$d/cut.exe: is cut off"},
    {"a picture with a block glued on",
     [](const AuthorFolder& a) {
       std::vector<uint8_t> forged = ReadBytes(a.dir / "logo.png");
       forged.insert(forged.end(), a.block.begin(), a.block.end());
       WriteBytes(a.dir / "forged.png", forged);
     },
     "$pack patch $d/forged.png $d/m.toml",
     "$d/forged.png: holds a template block but is not a Windows executable (it starts with 89 50 4E 47, not \"MZ\")"},
    {"an executable whose block lies outside its sections",
     [](const AuthorFolder& a) {
       std::vector<uint8_t> exe = FakeExe({}, 4099, 777);  // the section ends before the block
       exe.insert(exe.end(), a.block.begin(), a.block.end());
       WriteBytes(a.dir / "overlay.exe", exe);
     },
     "$pack extract $d/overlay.exe $d/new",
     "$d/overlay.exe: is not an executable the player can be made from: its template block at 0x130c lies outside "
     "every section"},
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.what; }

class HostileInputTest : public testing::TestWithParam<Hostile> {};

TEST_P(HostileInputTest, IsRefusedAndNothingOfTheAuthorsChanges) {
  const Hostile& c = GetParam();
  AuthorFolder author;
  c.make(author);
  const std::vector<std::string> before = FolderSnapshot(author.dir.path());
  const RunOutput run = author.Run(c.command);
  EXPECT_EQ(run.status, c.status) << c.command << "\n" << run.output;  // 124: it hung
  const std::string message = Replace(c.message, "$d", author.dir.path().string());
  EXPECT_NE(run.output.find(message), std::string::npos) << c.command << "\n" << run.output;
  EXPECT_EQ(FolderSnapshot(author.dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Tools, HostileInputTest, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& info) {
                           std::string name = std::to_string(info.index) + "_" + info.param.what;
                           for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// Under a memory limit too small for the work the tools say so and end with
// status 1; none aborts on an uncaught std::bad_alloc (status 134). A limit
// under which the tool cannot even give its version is too small to start
// it: the program loader stops first (127), or, a little above that, the C++
// run-time's start-up, before any of the tool's code runs, cannot have its
// memory and aborts (134, "terminate called without an active exception").
TEST(HostileInput, UnderAMemoryLimitTheToolsSayWhyInsteadOfAborting) {
  AuthorFolder author;
  int said = 0;
  for (const char* command : {"$pack build $d/m.toml -o $d/out.bin", "$pack patch $d/intro.exe $d/m.toml",
                              "$pack check $d/m.toml"}) {
    for (int megabytes = 8; megabytes <= 40; megabytes += 2) {
      SCOPED_TRACE(std::string(command) + " in " + std::to_string(megabytes) + " MB");
      const std::string limit = "prlimit --as=" + std::to_string(megabytes << 20) + " ";
      if (author.Run(limit + "$pack --version").status != 0) continue;
      const RunOutput run = author.Run(limit + command);
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.output;
      if (run.status == 1) {
        EXPECT_TRUE(run.output.find("out of memory") != std::string::npos ||
                    run.output.find("not enough memory to read its") != std::string::npos)
            << run.output;
        ++said;
      }
    }
  }
  EXPECT_GE(said, 3) << "no limit was too small for the tools and large enough to start them";
}

// A picture to convert whose pixels do not fit the memory left: the tool
// says it ran out of memory, not that it cannot decode the picture.
TEST(HostileInput, APictureWhosePixelsDoNotFitTheLimitIsOutOfMemory) {
  AuthorFolder author;
  // 16 bits a channel, which the player's loader refuses: 100 KB of file,
  // 64 MB of pixels at 8 bits a channel.
  ASSERT_EQ(author.Run("convert -size 4096x4096 xc:red PNG48:$d/logo.png").status, 0);
  const RunOutput run = author.Run("prlimit --as=" + std::to_string(48 << 20) + " $pack build $d/m.toml -o $d/out.bin");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("out of memory"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(author.dir / "out.bin"));
}

}  // namespace
