// Start-up: the main settings, the display, every layer in its fixed order,
// the stacking list, then the show.
#pragma once

// Runs the start-up and never returns: it enters the main loop or ends the
// program.
[[noreturn]] void StartUp();

// The start-up's elements, once the display is open: the start times and
// the scrollers' slots, then every element in its fixed order (their
// sprites enter the sprite list in that order, the default draw order), and
// the stacking list.
void CreateElements();
