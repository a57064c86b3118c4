// The capture tool's sound stream: the music's looping buffer kept in
// memory, its play cursor moved by the virtual clock, and what passes the
// cursor recorded as music.wav (16-bit stereo, 44,100 Hz) beside the
// frames. The recording starts at the virtual clock's origin and holds
// silence wherever the stream does not play, so second S of the file is
// what sounds at second S of the run.
//
// The stream stands in for the player's DirectSound buffer: it cannot be
// had where the script refuses the sound object (DirectSoundCreate8) or
// the buffer (CreateSoundBuffer); it needs no sound output of the
// machine's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the recording into the file at `wav_path`. Without `wav` nothing
// is written (a live run plays what it records instead).
void StartSoundRecording(const std::string& wav_path, bool wav = true);
// Where each recorded piece goes too (a live run's sound), or nowhere.
void SetSoundSink(void (*sink)(const uint8_t* pcm, size_t bytes));
// A call the script made fail; the sound object's refusal takes the stream
// with it.
void NoteRefusedCall(const char* what);
// Moves the play cursor on and records up to `ms_since_start` of virtual
// time.
void RecordSoundUntil(uint32_t ms_since_start);
// Takes the next `bytes` from the play cursor on, which moves past them
// (silence while the stream does not play): what a real sound output
// plays next (the second engine's player feeds its output so).
void TakeSoundStream(uint8_t* out, size_t bytes);
// Completes music.wav, and the report's lines about the music:
// `music_starts` (how often the stream started playing, then the first
// frame of the recording it played at, for each start) and
// `music_feeders` (how often a feeder was started).
std::string FinishSoundRecording();
void CountMusicFeederStart();
