// The ways the program ends: the plain end, the show's orderly end that may
// start the run-after-exit file first, and the shutdown both go through.
#pragma once

// Stops every thread the program started and releases everything it made,
// the last made first: the music (its feeder, then the module and the
// sound stream), the overlay (its follower, then its window), then the
// engine with every object, device and window of its own. What a thread
// that did not stop in time may still use is left to the end of the
// process. Calling it again does nothing more. The capture tool ends its
// runs through it too.
void ShutDown();

// Shuts down and ends the process with exit code 0.
[[noreturn]] void EndProgram();

// Starts the run-after-exit file when one is set, exists and is not empty,
// then ends the program.
[[noreturn]] void RunAfterExitAndEnd();
