/*
 * Builds manifest text from plain values, one table per call with a line end after each entry, so
 * that a test can join the pieces into a whole manifest. File names, the title and the command go
 * through TomlString; numbers and tags are written as they are.
 */
#include "tests/support/manifests.h"

std::string TomlString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    // The escape goes in front and the character follows: a"b becomes "a\"b" with its outer
    // quotes.
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string SettingsManifest(const ShowSettings& s) {
  const auto field = [](const char* name, int value) { return std::string(name) + " = " + std::to_string(value) + "\n"; };
  std::string text = "[ZOMK_ST]\n" + field("display_mode", s.display_mode) + field("screen_width", s.width) +
                     field("screen_height", s.height) + field("version_x100", s.version_x100) +
                     field("intro_mode", s.intro_mode) + field("reserved", s.reserved) + field("on_top", s.on_top) +
                     field("drag_window", s.drag_window) + "title = " + TomlString(s.title) + "\n";
  // Comes after the last ZOMK_ST key, because in TOML a key belongs to the table header above it.
  if (!s.run_after_exit.empty()) text += "[ZOMK_EX]\nrun_after_exit = " + TomlString(s.run_after_exit) + "\n";
  return text;
}

std::string PictureSlot(const std::string& tag, const std::string& file, int x, int y, int pass_select, int alpha) {
  return "[" + tag + "]\npicture_file = " + TomlString(file) + "\nx = " + std::to_string(x) + "\ny = " + std::to_string(y) +
         "\nscale_x_percent = 100\nscale_y_percent = 100\nblend_src = 5\nblend_dst = 6\npass_select = " +
         std::to_string(pass_select) + "\nalpha = " + std::to_string(alpha) + "\n";
}
