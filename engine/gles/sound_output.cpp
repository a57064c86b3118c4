/*
 * Moves the music's sound stream to OpenAL through a ring of equal buffers. Each pump takes back
 * the buffers that have been played, fills every free one from the stream and queues it again. The
 * device is opened on the first pump and tried only once; if that fails, the pump takes sound at
 * the clock's pace and throws it away, so the music's timing holds.
 */
#include "engine/gles/sound_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <vector>

#include "engine/host.h"
#include "tools/capture/capture_sound.h"

namespace {

constexpr int kBufferFrames = 2048;  // 46 ms a buffer
constexpr int kBuffers = 8;          // 370 ms queued

struct Output {
  bool tried = false;
  bool open = false;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALuint source = 0;
  ALuint buffers[kBuffers] = {};
  std::vector<ALuint> free;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  // The part of a piece not yet taken is carried over, so short frames add up without loss.
  double owed_frames = 0;
};

Output output;

// open is set only at the very end. After a failure halfway the handles stay in output, where
// CloseSoundOutput finds them.
void Open() {
  output.tried = true;
  output.device = alcOpenDevice(nullptr);
  if (!output.device) return;
  output.context = alcCreateContext(output.device, nullptr);
  if (!output.context || !alcMakeContextCurrent(output.context)) return;
  alGenSources(1, &output.source);
  alGenBuffers(kBuffers, output.buffers);
  if (alGetError() != AL_NO_ERROR) return;
  output.free.assign(output.buffers, output.buffers + kBuffers);
  output.open = true;
}

}  // namespace

void PumpSoundOutput() {
  if (!output.tried) Open();
  std::vector<uint8_t> piece(kBufferFrames * kSoundStreamFrameBytes);
  if (!output.open) {
    const auto now = std::chrono::steady_clock::now();
    output.owed_frames += std::chrono::duration<double>(now - output.last).count() * kSoundStreamRate;
    output.last = now;
    while (output.owed_frames >= kBufferFrames) {
      TakeSoundStream(piece.data(), piece.size());
      output.owed_frames -= kBufferFrames;
    }
    return;
  }
  ALint processed = 0;
  alGetSourcei(output.source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(output.source, 1, &buffer);
    output.free.push_back(buffer);
  }
  while (!output.free.empty()) {
    const ALuint buffer = output.free.back();
    output.free.pop_back();
    TakeSoundStream(piece.data(), piece.size());
    alBufferData(buffer, AL_FORMAT_STEREO16, piece.data(), static_cast<ALsizei>(piece.size()), kSoundStreamRate);
    alSourceQueueBuffers(output.source, 1, &buffer);
  }
  ALint state = 0;
  alGetSourcei(output.source, AL_SOURCE_STATE, &state);
  // Starts the source the first time, and again after a slow frame has let the queue run dry,
  // which stops an OpenAL source.
  if (state != AL_PLAYING) alSourcePlay(output.source);
}

void CloseSoundOutput() {
  if (!output.device) return;
  // The source goes first because buffers still queued on it cannot be deleted, and the context
  // goes before its device.
  if (output.source) {
    alSourceStop(output.source);
    alDeleteSources(1, &output.source);
    alDeleteBuffers(kBuffers, output.buffers);
  }
  alcMakeContextCurrent(nullptr);
  if (output.context) alcDestroyContext(output.context);
  alcCloseDevice(output.device);
  output = Output{};
  output.tried = true;  // no device is opened again
}
