// Synthesized instruments for ProTracker modules: tonal samples with a loop
// of whole waveform cycles, and drums. Tonal samples are tuned so that the
// note A-1 sounds about 110 Hz (one cycle of 64 bytes) or, for the 32-byte
// ones, 220 Hz; drums are made for playing at C-3.
#pragma once

#include "tools/content/mod_writer.h"

// A plucked saw bass: bright at the attack, mellow in its loop.
ModSample BassSample();
// A pulse whose width sweeps slowly (the loop holds one whole sweep).
ModSample LeadSample();
// A soft, band-limited square for chords.
ModSample ChordSample();
ModSample KickSample();
ModSample SnareSample();
ModSample HatSample();
