// `preview` touches only what it writes: the capture tool runs in a folder
// of the run's own, and its results replace only those of the same names
// in the output folder, once the run has succeeded. Here a stand-in for
// Wine plays the capture tool (the Wine tests run the real one): it writes
// the frames asked for, a report and the music, or fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/pack/test_files.h"
#include "tests/support/pictures.h"

namespace fs = std::filesystem;

namespace {

// wine TOOL --template T --out DIR --capture "F,F,... E-S" -e ... --stop S:
// each single frame and the first three of the ending's range, the show
// ended by the program two frames after the ESC.
const char* kFakeWine = R"sh(#!/bin/sh
[ -n "$FAKE_WINE_FAILS" ] && { echo "the capture tool failed"; exit 3; }
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift ;;
    --capture) capture=$2; shift ;;
  esac
  shift
done
for word in $(echo "$capture" | tr ',' ' '); do
  case "$word" in
    *-*) escape=${word%-*}; frames="$escape $((escape + 1)) $((escape + 2))" ;;
    *) frames=$word ;;
  esac
  for f in $frames; do cp "$FAKE_FRAME" "$out/$(printf 'frame-%05d.png' "$f")"; done
done
printf 'end program\nframes %d\n' $((escape + 2)) > "$out/report.txt"
printf 'RIFF new music' > "$out/music.wav"
)sh";

class PreviewFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "bin");
    WriteText(dir_ / "bin" / "wine", kFakeWine);
    fs::permissions(dir_ / "bin" / "wine", fs::perms::owner_all);
    WriteSolidPng((dir_ / "frame.png").string(), 64, 48, 0xFF20C040);
    WriteSolidPng((dir_ / "logo.png").string(), 8, 8, 0xFF336699);
    WriteText(dir_ / "m.toml", "[ZOMK_ST]\ndisplay_mode = 1\nscreen_width = 64\nscreen_height = 48\n"
                               "[ZOMK_L0]\npicture_file = \"logo.png\"\n");
    // The author's own files beside an earlier preview's.
    fs::create_directory(shots_);
    WriteText(shots_ / "frame-holiday.png", "the author's holiday");
    WriteText(shots_ / "frame-00001.png", "the author's first frame");
    WriteText(shots_ / "notes.txt", "keep me");
    WriteText(shots_ / "sheet.png", "an earlier sheet");
    WriteText(shots_ / "music.wav", "earlier music");
  }

  // `env`: more variables for the run; `options`: more of preview's.
  RunOutput Preview(const std::string& env = "", const std::string& options = "") const {
    return RunShell("PATH='" + (dir_ / "bin").string() + "':\"$PATH\" FAKE_FRAME='" + (dir_ / "frame.png").string() +
                    "' TMPDIR='" + dir_.path().string() + "' " + env + " '" + MARQUEE_PACK_EXE + "' preview '" +
                    (dir_ / "m.toml").string() + "' -o '" + shots_.string() + "' --seconds 2 --frames 2 --display :0 " +
                    "--capture-tool '" + (dir_ / "bin" / "wine").string() + "' " + options);
  }

  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir_;
  fs::path shots_ = dir_ / "shots";
};

TEST_F(PreviewFilesTest, ReplacesOnlyItsOwnResultsOnceTheRunSucceeded) {
  const RunOutput run = Preview();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("sheet.png: 2 frames from 2.50 s to 3.50 s"), std::string::npos) << run.output;
  // The sheet's frames at full size are among the results.
  EXPECT_EQ(Names(shots_), (std::vector<std::string>{"at-2.50s.png", "at-3.50s.png", "ending.png", "frame-00001.png",
                                                     "frame-holiday.png", "music.wav", "notes.txt", "report.txt",
                                                     "sheet.png"}));
  EXPECT_EQ(ReadBytes(shots_ / "frame-holiday.png").size(), 20u);
  EXPECT_EQ(ReadBytes(shots_ / "frame-00001.png").size(), 24u) << "a frame of the author's, not of this run";
  EXPECT_EQ(ReadBytes(shots_ / "notes.txt").size(), 7u);
  const std::vector<uint8_t> sheet = ReadBytes(shots_ / "sheet.png");
  EXPECT_EQ(std::string(sheet.begin() + 1, sheet.begin() + 4), "PNG");
  const std::vector<uint8_t> music = ReadBytes(shots_ / "music.wav");
  EXPECT_EQ(std::string(music.begin(), music.end()), "RIFF new music");
  // The run's own folder is gone, and the manifest's untouched.
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"bin", "frame.png", "logo.png", "m.toml", "shots"}));
}

// Kept frames join the author's, replacing only those of the same names.
TEST_F(PreviewFilesTest, KeepsTheCapturedFramesWhenAsked) {
  const RunOutput run = Preview("", "--keep-frames");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> names = Names(shots_);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("frame-0"); }), 6)
      << "the author's, two sheet frames and three of the ending";
  EXPECT_EQ(ReadBytes(shots_ / "frame-00001.png").size(), 24u);
  EXPECT_EQ(ReadBytes(shots_ / "frame-holiday.png").size(), 20u);
}

TEST_F(PreviewFilesTest, AFailedRunChangesNothingAndKeepsItsLog) {
  const std::vector<std::string> before = FolderSnapshot(dir_.path());
  const RunOutput run = Preview("FAKE_WINE_FAILS=1");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("the capture tool wrote no report (status 3); its output is in "), std::string::npos)
      << run.output;
  // The run's folder stays with the log it names, and nothing else of it.
  const std::string log = run.output.substr(run.output.find(dir_.path().string() + "/marquee-preview-"));
  const fs::path run_dir = fs::path(log.substr(0, log.find("/capture.log")));
  EXPECT_EQ(Names(run_dir), std::vector<std::string>{"capture.log"});
  fs::remove_all(run_dir);
  EXPECT_EQ(FolderSnapshot(dir_.path()), before);
}

}  // namespace
