// The two ways the program ends: the plain end, and the show's orderly end
// that may start the run-after-exit file first.
#pragma once

// Stops the music, closes the windows and ends the process with exit code 0.
[[noreturn]] void EndProgram();

// Starts the run-after-exit file when one is set, exists and is not empty,
// then ends the program.
[[noreturn]] void RunAfterExitAndEnd();
