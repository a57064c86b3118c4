// The player's sound stream: a looping DirectSound buffer on the engine's
// sound object, 16-bit stereo at 44,100 Hz, with the global focus so that
// the music goes on while the window is in the background.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstring>

#include "engine/device_check.h"
#include "engine/engine_state.h"
#include "engine/host.h"
#include "engine/sound_buffer.h"

namespace {

IDirectSoundBuffer* stream = nullptr;

struct LockedParts {
  void* first = nullptr;
  DWORD first_bytes = 0;
  void* second = nullptr;
  DWORD second_bytes = 0;
};

HRESULT LockStream(uint32_t offset, uint32_t bytes, LockedParts& parts) {
  parts = LockedParts{};
  return stream->Lock(offset, bytes, &parts.first, &parts.first_bytes, &parts.second, &parts.second_bytes, 0);
}

// The parts of a lock; false when it fails. A buffer that reports itself
// lost is restored before its lock is tried again.
bool LockRestoring(uint32_t offset, uint32_t bytes, LockedParts& parts) {
  HRESULT result = HostFailsCall("Lock.sound") ? kInjectedFailure : LockStream(offset, bytes, parts);
  if (result == DSERR_BUFFERLOST && DEVICE_CALL("Restore.sound", stream->Restore()))
    result = LockStream(offset, bytes, parts);
  return CheckCall(result, "Lock.sound", __FILE__, __LINE__);
}

}  // namespace

bool HostOpenSoundStream(uint32_t bytes) {
  if (!engine.dsound || stream) return false;
  IDirectSoundBuffer* buffer = nullptr;
  if (!DEVICE_CALL("CreateSoundBuffer", CreateStreamBuffer(bytes, &buffer))) return false;
  stream = buffer;
  // A new buffer's bytes are not defined: start from silence.
  if (uint8_t* data = HostLockSoundStream(0, bytes)) {
    std::memset(data, 0, bytes);
    HostUnlockSoundStream(data, bytes);
  }
  return true;
}

uint8_t* HostLockSoundStream(uint32_t offset, uint32_t bytes) {
  if (!stream) return nullptr;
  LockedParts parts;
  if (!LockRestoring(offset, bytes, parts)) return nullptr;
  if (parts.first_bytes != bytes || parts.second) {  // not in one piece: not what was asked for
    stream->Unlock(parts.first, parts.first_bytes, parts.second, parts.second_bytes);
    return nullptr;
  }
  return static_cast<uint8_t*>(parts.first);
}

void HostUnlockSoundStream(uint8_t* data, uint32_t bytes) {
  if (stream) DEVICE_CALL("Unlock.sound", stream->Unlock(data, bytes, nullptr, 0));
}

bool HostPlaySoundStream() {
  return stream && DEVICE_CALL("SetCurrentPosition", stream->SetCurrentPosition(0)) &&
         DEVICE_CALL("Play.sound", stream->Play(0, 0, DSBPLAY_LOOPING));
}

void HostStopSoundStream() {
  if (stream) DEVICE_CALL("Stop.sound", stream->Stop());
}

bool HostSoundStreamCursor(uint32_t* cursor) {
  DWORD play = 0, write = 0;
  if (!stream || !DEVICE_CALL("GetCurrentPosition", stream->GetCurrentPosition(&play, &write))) return false;
  *cursor = play;
  return true;
}

void HostCloseSoundStream() {
  if (!stream) return;
  stream->Release();
  stream = nullptr;
}
