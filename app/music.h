// The show's music: one tracker module from ZOMK_MU, started after the
// pre-roll and restarted whenever it reports the end of its song.
#pragma once

#include "engine/object_list.h"

// The loaded module, 0 when there is none.
extern Handle music;

// Loads the module when the slot holds one and plays it (playing nothing
// without one).
void StartMusic();

// Every frame, right after the frame's time stamp: a module at its
// end-of-song marker (pattern 255) starts again from the top.
void ApplyMusicLoopRule();

// Stops the music and frees the module (the end of the program).
void StopMusic();
