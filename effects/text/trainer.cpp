#include "effects/text/trainer.h"

TrainerMenu trainer_menu;

// The menu is not read yet: it has no entries and never selects one.
void UpdateTrainer(uint32_t, float) {}

void DrawTrainerBar(uint32_t) {}
