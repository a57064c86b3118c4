// A looping buffer of the music's sound stream on the engine's sound
// object: 16-bit stereo PCM at kSoundStreamRate, with the global focus so
// that the music goes on while the window is in the background. The
// player's stream and the capture tool's live sound are each one.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

// CreateSoundBuffer's result; `buffer` is set on success.
HRESULT CreateStreamBuffer(uint32_t bytes, IDirectSoundBuffer** buffer);
