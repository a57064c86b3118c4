// Manifest text for the tests: the main and exit settings of a show, a
// picture layer, and TOML strings.
#pragma once

#include <string>

// A TOML basic string: quoted, with backslashes, quotes and line ends escaped.
std::string TomlString(const std::string& text);

// ZOMK_ST and, when a file is named, ZOMK_EX.
struct ShowSettings {
  int display_mode = 1;
  int width = 640;
  int height = 480;
  int version_x100 = 67;
  int intro_mode = 1;
  int reserved = 0;
  int on_top = 0;
  int drag_window = 0;
  std::string title = "Marquee Test";
  std::string run_after_exit;
};

std::string SettingsManifest(const ShowSettings& s);

// The logo (ZOMK_L0) or a picture sprite (ZOMK_G1 to G5): the picture file
// at (x, y), unscaled, blend 5 / 6.
std::string PictureSlot(const std::string& tag, const std::string& file, int x, int y, int pass_select,
                        int alpha = 255);
