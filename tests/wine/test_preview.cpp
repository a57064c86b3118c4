// `marquee-pack preview` on the shipped intro: the capture tool runs it
// under Wine, and the contact sheet, the ending after the ESC and the
// music of the run are written; the captured frames are not kept. (Six
// seconds of show: an ESC once the sign is in gives the short ending.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Preview, WritesTheSheetTheEndingAndTheMusicOfTheShippedIntro) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string out = dir.File("preview");
  // A home without sound settings, as on a machine without a sound card:
  // preview gives the capture tool ALSA's null device, so that nothing
  // fails that the show needs (DirectSoundCreate8 did).
  const std::string command = "WINEPREFIX='" + WinePrefix() + "' HOME='" + dir.path + "' '" +
                              std::getenv("MARQUEE_PACK") + "' preview '" + MARQUEE_SOURCE_DIR +
                              "/content/manifest.toml' -o '" + out +
                              "' --seconds 6 --frames 4 --capture-tool '" + Win32Dir() +
                              "/marquee-capture.exe' --display " + TestScreen();
  int status = -1;
  const std::string output = Shell(command, &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("sheet.png: 4 frames from 3.00 s to 7.50 s"), std::string::npos) << output;
  EXPECT_NE(output.find("frames from the ESC at 7.52 s"), std::string::npos) << output;
  EXPECT_NE(output.find(", until the program ended at "), std::string::npos) << output;

  // By default thumbnails half the width of the show's window (1,920), so
  // that a 32-pixel font stays 16 pixels high: 960 x 720 of the 1024 x 768
  // test screen, two in a row, each with its time under it.
  EXPECT_NE(output.find("4 frames from 3.00 s to 7.50 s, 960 pixels wide"), std::string::npos) << output;
  const Image sheet = LoadPng(out + "/sheet.png");
  ASSERT_EQ(sheet.width, 8 + 2 * 968);
  ASSERT_EQ(sheet.height, 8 + 2 * (720 + 20 + 8));
  int lit = 0, label = 0;
  for (int x = 8; x < sheet.width - 8; ++x) {
    for (int y = 8; y < 8 + 720; y += 2) lit += sheet.At(x, y) != 0x202020 && sheet.At(x, y) != 0;
    for (int y = 8 + 720 + 2; y < 8 + 720 + 20; ++y) label += sheet.At(x, y) == 0xFFFFFF;
  }
  EXPECT_GT(lit, 2 * 960 * 360 / 2) << "the thumbnails are dark";
  EXPECT_GT(label, 2 * 40) << "no time labels";
  const Image ending = LoadPng(out + "/ending.png");
  EXPECT_GT(ending.height, 2 * (75 + 20 + 8)) << "fewer than two rows of ending frames";

  // The music: a WAV of the whole run, silent in the pre-roll, sounding after it.
  const std::vector<uint8_t> wav = ReadAll(out + "/music.wav");
  ASSERT_GT(wav.size(), 44u + 4 * 44100 * 3);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  const auto sample = [&](size_t i) { return static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8); };
  int loud = 0;
  for (size_t i = 2 * 44100 * 2; i < 2 * 44100 * 3; ++i) loud += std::abs(sample(i)) > 1000;
  EXPECT_GT(loud, 1000) << "no music in the third second";
  for (size_t i = 0; i < 2 * 44100; ++i) ASSERT_EQ(sample(i), 0) << "sound in the pre-roll, sample " << i;

  EXPECT_TRUE(fs::exists(out + "/report.txt"));
  const std::vector<uint8_t> report = ReadAll(out + "/report.txt");
  EXPECT_NE(std::string(report.begin(), report.end()).find("\nfailed_calls 0\n"), std::string::npos)
      << std::string(report.begin(), report.end());
  for (const fs::directory_entry& entry : fs::directory_iterator(out))
    EXPECT_EQ(entry.path().filename().string().rfind("frame-", 0), std::string::npos) << entry.path();
}

// From a moment, frames at chosen moments (each also at full size, on a
// sheet of a size given), a video of the seconds with their music, and
// two layers alone.
TEST(Preview, StartsAtAMomentWritesFramesAtMomentsAVideoAndLayersAlone) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string out = dir.File("preview");
  const std::string command = "WINEPREFIX='" + WinePrefix() + "' HOME='" + WineHome() + "' '" +
                              std::getenv("MARQUEE_PACK") + "' preview '" + MARQUEE_SOURCE_DIR +
                              "/content/manifest.toml' -o '" + out +
                              "' --from 6 --seconds 3 --at 6.5,8 --thumb-width 480 --video --only pager,scroller1 "
                              "--capture-tool '" + Win32Dir() + "/marquee-capture.exe' --display " + TestScreen();
  int status = -1;
  const std::string output = Shell(command, &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("sheet.png: 2 frames from 6.50 s to 8.00 s, 480 pixels wide"), std::string::npos) << output;
  EXPECT_NE(output.find("video.mp4: 91 frames at 30 a second from 6.00 s, with the music"), std::string::npos) << output;

  const Image sheet = LoadPng(out + "/sheet.png");
  EXPECT_EQ(sheet.width, 8 + 2 * (480 + 8));
  // At full size: the window's, which the test's screen of 1024 x 768 cuts.
  const Image full = LoadPng(out + "/at-8.00s.png");
  ASSERT_GE(full.width, 1024);
  ASSERT_GE(full.height, 768);
  // Only the pager and scroller 1: where the logo and the background stand,
  // nothing; the pager's letters are there.
  int logo = 0, letters = 0;
  for (int y = 60; y < 160; y += 4)
    for (int x = 560; x < 1080; x += 4) logo += full.At(x, y) != 0;
  for (int y = 300; y < 760; y += 4)
    for (int x = 100; x < 1000; x += 4) letters += full.At(x, y) != 0;
  EXPECT_EQ(logo, 0) << "the logo or the background shows";
  EXPECT_GT(letters, 100) << "no pager letters";

  const std::string probe = Shell("ffprobe -v error -show_entries stream=codec_type,width,duration -of compact '" + out +
                                  "/video.mp4'");
  EXPECT_NE(probe.find("codec_type=video|width=" + std::to_string(full.width)), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
}

}  // namespace
