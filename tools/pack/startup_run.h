// The player's own start-up run inside the authoring tool: its StartUp over
// the engine without a device (engine/blank) and the check's host
// (check_host.cpp), through the pre-roll into the show's first frames.
// Afterwards the program-wide records (app/, effects/) hold what the player
// made of the block: which sprites, glyphs, texts, pages, meshes and music
// exist. The records are not reset, so a process runs it once (check.h runs
// it in a child process).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the check's host throws when the program ends itself.
struct PlayerEnded {
  int exit_code;
};

// The error boxes the program showed, "CAPTION | TEXT" each.
extern std::vector<std::string> check_error_boxes;

struct StartUpRun {
  bool ended = false;  // the program ended itself before the show began
  int exit_code = 0;
  int frames = 0;      // frames presented
};

// Runs the start-up on `block` until a quarter of a second into the show
// (the music has started, the background is made, the timers run).
StartUpRun RunPlayerStartUp(const uint8_t* block);
