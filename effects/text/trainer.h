// The trainer menu (ZOMK_TR) and its highlight bar (ZOMK_TB): a list of
// entries in a bitmap font, each showing one of its two texts; the cursor
// keys and Enter, the mouse, or F1 to F12 move and activate, and activating
// an entry switches its text. Activating the last entry can end the show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object_list.h"

struct TrainerSettings {
  int32_t entry_count = 0;
  int32_t entry_length = 0;
  int32_t menu_x = 0;
  int32_t menu_y = 0;
  int32_t scale_x_percent = 0;
  int32_t scale_y_percent = 0;
  int32_t letter_spacing = 0;
  int32_t line_spacing = 0;
  int32_t line_gap = 0;
  int32_t enabled = 0;
  int32_t font = 0;          // 0 Font1, any other Font2
  int32_t input_mode = 0;    // 0 cursor keys and Enter, 1 mouse, 2 function keys
  int32_t exit_on_last = 0;  // 1: activating the last entry ends the show
  int32_t bar_blend_src = 0;
  int32_t bar_blend_dst = 0;
  int32_t reserved1 = 0;
  int32_t bar_scale_x_percent = 0;
  int32_t bar_pass_select = 0;
  int32_t reserved2 = 0;
  int32_t bar_x = 0;
  int32_t trainer_text_length = 0;
};

struct TrainerEntry {
  std::string first_text;
  std::string second_text;
  int state = 0;  // 0 shows the first text
  int row_y = 0;  // the y of the entry's letters; 0 until it has one
};

struct TrainerLetter {
  Handle sprite = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t scale_x = 0;
  int32_t scale_y = 0;
};

struct TrainerMenu {
  TrainerSettings settings;
  std::vector<std::string> pieces;
  std::vector<TrainerEntry> entries;
  std::vector<TrainerLetter> letters;
  int32_t entry_count = 0;   // the entries the menu has (the slot's count, cut to the text)
  int32_t exit_on_last = 0;  // 1: activating the last entry ends the show
  int cursor = 0;
  int selected_entry = -1;   // the entry activated in the last update; -1 for none
  int click_latch = 0;
  int bar_y = 0;
  float trainer_alpha = 0.0f;
  Handle bar = 0;
};

extern TrainerMenu trainer_menu;

// Start-up: reads ZOMK_TR and ZOMK_TB, splits the text into the entries'
// texts, builds the letters and makes the bar.
void LoadTrainer();

// The text's pieces: each CR ends one (cut to entry_length; the character
// after the CR is skipped), and what follows the last CR is one more.
std::vector<std::string> SplitTrainerText(const std::string& text, int32_t entry_length);
void RebuildTrainerLetters();

// Keys, mouse, the menu's letters and the bar's early-pass draw.
void UpdateTrainer(uint32_t now_ms, float speed_factor);
// The bar's late-pass draw.
void DrawTrainerBar(uint32_t now_ms);
