/*
 * Fills the program's settings from two template slots, one field after another through a cursor,
 * so the order of the reads has to match the slot's layout.
 */
#include "app/main_settings.h"

#include "app/template_slots.h"

MainSettings main_settings;
ExitSettings exit_settings;
int screen_width = 800;
int screen_height = 600;
int fullscreen = 0;

void ReadMainSettings() {
  SlotCursor cursor(SlotId::ZOMK_ST);
  MainSettings& s = main_settings;
  s.display_mode = cursor.NextInt();
  s.screen_width = cursor.NextInt();
  s.screen_height = cursor.NextInt();
  s.version_x100 = cursor.NextInt();
  s.intro_mode = cursor.NextInt();
  s.reserved = cursor.NextInt();
  s.on_top = cursor.NextInt();
  s.drag_window = cursor.NextInt();
  s.title = cursor.Text(20);
  // This replaces the 800 x 600 defaults even with zeros; start-up ends the program when both are
  // 0.
  screen_width = s.screen_width;
  screen_height = s.screen_height;
}

void ReadExitSettings() {
  SlotCursor cursor(SlotId::ZOMK_EX);
  exit_settings.run_after_exit = cursor.Text(256);
  exit_settings.run_after_exit_set = exit_settings.run_after_exit.empty() ? 0 : 1;
}
