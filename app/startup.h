// Start-up: the main settings, the display, every layer in its fixed order,
// the stacking list, then the show.
#pragma once

// Runs the start-up and never returns: it enters the main loop or ends the
// program.
[[noreturn]] void StartUp();
