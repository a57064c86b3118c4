#include "app/music.h"

// No module player yet: the show runs silently, and without music the loop
// rule has nothing to restart.
Handle music = 0;

void StartMusic() {}

void ApplyMusicLoopRule() {}

void StopMusic() {}
