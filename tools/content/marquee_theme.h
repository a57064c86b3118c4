// "Marquee Theme", the shipped intro's music: four channels (bass, drums,
// chords as arpeggios, a lead) in A minor at 125 beats a minute, seven
// order positions of 64 rows (about 54 s). The order list ends without a
// jump back, so the player reaches the end of the song and the show starts
// it again.
#pragma once

#include "tools/content/mod_writer.h"

ModSong MarqueeTheme();
