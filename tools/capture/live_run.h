// A live run of the capture tool (the script's `live`): from the first
// shown frame on, the show plays as the player plays it. The virtual clock
// waits for the real one, so each frame comes at its time; the keyboard and
// the mouse are the player's own devices (DirectInput), the window drags as
// the player's does; what the music puts into the stream is played on a
// DirectSound buffer of the engine's sound object, a tenth of a second
// behind; and the moment the show has reached is written to a file now and
// then, for the live edit to start the next run at.
#pragma once

#include <cstdint>
#include <string>

// Called in HostFrameDone for every frame from the one before the first
// shown frame on: the first call sets the clocks side by side and starts
// the sound; each call then waits until the real time of the next frame,
// and writes the moment (seconds from the program's start, of the frame
// just made) to `moment_file`, at the first shown frame and then every
// quarter of a second, until the show is asked to end.
void PaceLiveFrame(int frame, int fps, const std::string& moment_file);

// What the music put into the stream from the recording's last call on,
// for the live sound.
void PlayLiveSound(const uint8_t* pcm, size_t bytes);

// The player's input, for the live frames.
bool ReadLiveKeyboard(uint8_t key_state[256]);
bool PollLiveMouse(uint8_t buttons[4]);
