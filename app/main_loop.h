// The show's timeline: the black pre-roll, the steps between it and the
// first frame, and the main loop, one iteration per frame until the show
// ends.
#pragma once

// 1.5 seconds of near-black; ESC or a close request ends the program.
void RunPreRoll();

// Music, background, 3D object, element timers, sign, and the exit
// sequence's starting state.
void StartShow();

// Never returns: the show ends through EndProgram or RunAfterExitAndEnd.
[[noreturn]] void RunMainLoop();
// One frame of the main loop: the loop head, then the frame.
void RunMainLoopFrame();
