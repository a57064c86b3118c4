/*
 * Describes 16-bit stereo PCM and asks the engine's DirectSound object for a secondary buffer in
 * that format; engine.dsound must exist before the call.
 */
#include "engine/sound_buffer.h"

#include "engine/engine_state.h"
#include "engine/host.h"

HRESULT CreateStreamBuffer(uint32_t bytes, IDirectSoundBuffer** buffer) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = kSoundStreamRate;
  format.wBitsPerSample = 16;
  // PCM needs channels times bytes a sample here: 2 x 2 = 4.
  format.nBlockAlign = kSoundStreamFrameBytes;
  format.nAvgBytesPerSec = kSoundStreamRate * kSoundStreamFrameBytes;
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  description.dwBufferBytes = bytes;
  description.lpwfxFormat = &format;
  return engine.dsound->CreateSoundBuffer(&description, buffer, nullptr);
}
