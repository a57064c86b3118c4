// The live sound output of the second engine's programs: OpenAL plays what
// the music's sound stream holds from its play cursor on
// (tools/capture/capture_sound.h keeps the stream). Without a sound device
// the stream still moves on with the clock, silently.
#pragma once

// Tops the output's queue up to about a third of a second, or moves the
// stream on by the time gone without a device. Called once a frame.
void PumpSoundOutput();

// Stops the output and lets the sound device go, at the program's end.
void CloseSoundOutput();
