// The diagnostics overlay that Ctrl+F12 toggles: fifteen text lines of the
// show's state in the engine font, drawn last in the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Everything the lines show, read from the layers when the lines are built.
struct DiagnosticsValues {
  int32_t version_x100 = 0;
  int fade_mode = 0;
  float speed_factor = 0.0f;
  float exit_fade = 0.0f;
  int measured_fps = 0;
  int screen_width = 0;
  int object_effect_length = 0;  // characters of the object effect's source
  float var_1 = 0.0f, var_2 = 0.0f, var_3 = 0.0f;
  int32_t mouse_mode = 0, mouse_x = 0, mouse_y = 0;
  int32_t shadows = 0;
  float light_x = 0.0f, light_y = 0.0f, light_z = 0.0f;
  int32_t module_length = 0;
  int pager_text_length = 0;
  float position_speed = 0.0f, scale_speed = 0.0f, rotation_speed = 0.0f, transparency_speed = 0.0f;
  int pager_mode = 0, pager_active = 0, pager_enabled = 0;
  int exit_state = 0;
  int fade_layers_on_exit = 0;
  int intro_mode = 0;
  int32_t anim1_length = 0;
  uint64_t anim1_handle = 0;
  int32_t anim2_length = 0;
  uint64_t anim2_handle = 0;
  int32_t delays[8] = {};  // delay_ms of elements 0 to 7
  int sign_in_mode = 0, sign_out_mode = 0;
  int exit_requested = 0;
  uint64_t gfx1_handle = 0;
  int32_t gfx1_scale_x = 0, gfx1_scale_y = 0, gfx1_alpha = 0;
  int32_t on_top = 0, drag_window = 0;
  int32_t overlay_x = 0, overlay_y = 0, overlay_w = 0, overlay_h = 0;
  int32_t main_x = 0, main_y = 0;
  uint64_t follower_thread = 0;
  int mouse_left = 0;
};

struct DiagnosticsLine {
  int x, y;
  std::string text;
};

// The captions of lines 1 and 3, kept scrambled in the program: the code of
// the character at position k (from 1) is the caption's code plus a base
// minus a step that runs 1, 2, 3, 4, 5, 1, ... with k.
std::string UnscrambleCaption(const std::string& stored);
// Both captions, unscrambled once at start-up.
void PrepareCaptions();

DiagnosticsValues CollectDiagnostics();
// The fifteen lines in the order they are queued.
std::vector<DiagnosticsLine> DiagnosticsLines(const DiagnosticsValues& v);

// Queues the lines and flushes them while main_loop.diagnostics_on is 1.
void DrawDiagnostics();
