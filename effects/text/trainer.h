// The trainer menu (ZOMK_TR) and its highlight bar (ZOMK_TB).
#pragma once

#include <cstdint>

struct TrainerMenu {
  int32_t entry_count = 0;   // from the slot
  int32_t exit_on_last = 0;  // 1: activating the last entry ends the show
  int selected_entry = -1;   // the entry activated in the last update; -1 for none
};

extern TrainerMenu trainer_menu;

// Keys, mouse, the menu's letters and the bar's early-pass draw.
void UpdateTrainer(uint32_t now_ms, float speed_factor);
// The bar's late-pass draw.
void DrawTrainerBar(uint32_t now_ms);
