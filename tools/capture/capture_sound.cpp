/*
 * Keeps the looping sound stream as a byte vector and records what its play cursor passes. The
 * Host functions open, fill, start and stop the stream, while RecordSoundUntil pulls bytes through
 * TakeSoundStream and passes them to the file, the sink or both. They all work on the one `sound`
 * object. A refusal of the sound object counts only if noted before the stream is opened, and the
 * file's sizes are right only after FinishSoundRecording.
 */
#include "tools/capture/capture_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/host.h"

namespace {

constexpr uint32_t kWavHeaderBytes = 44;

struct CaptureSound {
  std::vector<uint8_t> stream;
  bool open = false;
  bool playing = false;
  // Byte offset into `stream`, below its size while the stream is open.
  uint32_t cursor = 0;
  bool sound_object_refused = false;
  FILE* wav = nullptr;
  void (*sink)(const uint8_t* pcm, size_t bytes) = nullptr;
  // Sound frames since the clock's origin, not picture frames.
  uint64_t recorded_frames = 0;
  std::vector<uint64_t> starts;  // recording frames at which the stream started
  int feeder_starts = 0;
};

CaptureSound sound;

// Lowest byte first: 44100 (0xAC44) in four bytes is 44 AC 00 00.
void PutLE(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Written twice: with size 0 to reserve the space before the samples, then over the same bytes
// once the length is known.
void WriteWavHeader(FILE* file, uint32_t data_bytes) {
  uint8_t header[kWavHeaderBytes] = {};
  std::memcpy(header, "RIFF", 4);
  // This size leaves out the first 8 bytes of the file, so the 44-byte header adds 36.
  PutLE(header + 4, 36 + data_bytes, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLE(header + 16, 16, 4);
  PutLE(header + 20, 1, 2);  // PCM
  PutLE(header + 22, 2, 2);
  PutLE(header + 24, kSoundStreamRate, 4);
  PutLE(header + 28, kSoundStreamRate * kSoundStreamFrameBytes, 4);
  PutLE(header + 32, kSoundStreamFrameBytes, 2);
  PutLE(header + 34, 16, 2);
  std::memcpy(header + 36, "data", 4);
  PutLE(header + 40, data_bytes, 4);
  std::fseek(file, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file);
}

}  // namespace

void StartSoundRecording(const std::string& wav_path, bool wav) {
  if (!wav) return;
  sound.wav = std::fopen(wav_path.c_str(), "wb");
  if (sound.wav) WriteWavHeader(sound.wav, 0);
}

void SetSoundSink(void (*sink)(const uint8_t* pcm, size_t bytes)) { sound.sink = sink; }

void NoteRefusedCall(const char* what) {
  if (std::strcmp(what, "DirectSoundCreate8") == 0) sound.sound_object_refused = true;
}

void RecordSoundUntil(uint32_t ms_since_start) {
  // Counted from the origin each time so that rounding does not pile up: at 44,100 Hz, 17 ms is
  // 749 frames and 34 ms is 1499, not twice 749. The product needs 64 bits, as 32 would wrap after
  // about 97 seconds.
  const uint64_t until = static_cast<uint64_t>(ms_since_start) * kSoundStreamRate / 1000;
  // A time already recorded adds nothing, and the subtraction below cannot wrap.
  if (until <= sound.recorded_frames) return;
  std::vector<uint8_t> piece((until - sound.recorded_frames) * kSoundStreamFrameBytes, 0);
  TakeSoundStream(piece.data(), piece.size());
  if (sound.wav) std::fwrite(piece.data(), 1, piece.size(), sound.wav);
  if (sound.sink) sound.sink(piece.data(), piece.size());
  sound.recorded_frames = until;
}

void TakeSoundStream(uint8_t* out, size_t bytes) {
  // Silence leaves the cursor where it is. The empty test also keeps `size` from being 0 in the
  // remainder below.
  if (!sound.playing || sound.stream.empty()) {
    std::memset(out, 0, bytes);
    return;
  }
  const uint32_t size = static_cast<uint32_t>(sound.stream.size());
  for (size_t at = 0; at < bytes;) {
    // Copies up to the buffer's end, then wraps: with 100 bytes, the cursor at 80 and 50 wanted,
    // it takes 20, then 30, and ends at 30.
    const size_t run = std::min<size_t>(bytes - at, size - sound.cursor);
    std::memcpy(out + at, sound.stream.data() + sound.cursor, run);
    at += run;
    sound.cursor = static_cast<uint32_t>((sound.cursor + run) % size);
  }
}

void CountMusicFeederStart() { ++sound.feeder_starts; }

std::string FinishSoundRecording() {
  if (sound.wav) {
    WriteWavHeader(sound.wav, static_cast<uint32_t>(sound.recorded_frames * kSoundStreamFrameBytes));
    std::fclose(sound.wav);
    sound.wav = nullptr;
  }
  std::string lines = "music_starts " + std::to_string(sound.starts.size());
  for (uint64_t start : sound.starts) lines.append(" ").append(std::to_string(start));
  lines.append("\nmusic_feeders ").append(std::to_string(sound.feeder_starts)).append("\n");
  return lines;
}

// ---- the host layer's sound stream

bool HostOpenSoundStream(uint32_t bytes) {
  if (sound.open || bytes == 0 || bytes % kSoundStreamFrameBytes != 0) return false;
  if (sound.sound_object_refused || HostFailsCall("CreateSoundBuffer")) return false;
  sound.stream.assign(bytes, 0);
  sound.open = true;
  sound.playing = false;
  sound.cursor = 0;
  return true;
}

uint8_t* HostLockSoundStream(uint32_t offset, uint32_t bytes) {
  // Testing `offset` first keeps the subtraction from wrapping. A region past the end is refused,
  // not wrapped round.
  if (!sound.open || offset > sound.stream.size() || bytes > sound.stream.size() - offset) return nullptr;
  return sound.stream.data() + offset;
}

void HostUnlockSoundStream(uint8_t*, uint32_t) {}

// Each start plays from the beginning and is noted at the point recorded so far.
bool HostPlaySoundStream() {
  if (!sound.open) return false;
  sound.cursor = 0;
  sound.playing = true;
  sound.starts.push_back(sound.recorded_frames);
  return true;
}

// The cursor stays, so it can still be asked for after a stop.
void HostStopSoundStream() { sound.playing = false; }

bool HostSoundStreamCursor(uint32_t* cursor) {
  if (!sound.open) return false;
  *cursor = sound.cursor;
  return true;
}

void HostCloseSoundStream() {
  sound.stream.clear();
  sound.open = false;
  sound.playing = false;
}
