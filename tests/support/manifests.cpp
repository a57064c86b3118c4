#include "tests/support/manifests.h"

std::string TomlString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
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
  if (!s.run_after_exit.empty()) text += "[ZOMK_EX]\nrun_after_exit = " + TomlString(s.run_after_exit) + "\n";
  return text;
}
