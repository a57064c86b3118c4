#include "tools/capture/live_run.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdio>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/input_devices.h"
#include "engine/sound_buffer.h"

namespace {

constexpr uint32_t kBufferBytes = kSoundStreamRate * kSoundStreamFrameBytes;          // one second
constexpr uint32_t kLeadBytes = kSoundStreamRate / 10 * kSoundStreamFrameBytes;      // what is written ahead
constexpr double kMostBehindSeconds = 0.25;  // a run this far behind the real clock takes it as it is
constexpr int kMomentEveryFrames = 15;

struct Live {
  bool started = false;
  bool moment_written = false;
  bool ending = false;  // the show is asked to end: the moment stays
  LARGE_INTEGER frequency{}, real_base{};
  double virtual_base = 0;
  IDirectSoundBuffer* sound = nullptr;
  uint32_t write_at = 0;
};

Live live;

double Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(live.frequency.QuadPart);
}

void StartSound() {
  if (!engine.dsound) return;
  if (FAILED(CreateStreamBuffer(kBufferBytes, &live.sound))) {
    live.sound = nullptr;
    return;
  }
  void* data = nullptr;
  DWORD bytes = 0;
  if (SUCCEEDED(live.sound->Lock(0, kBufferBytes, &data, &bytes, nullptr, nullptr, 0))) {
    std::memset(data, 0, bytes);
    live.sound->Unlock(data, bytes, nullptr, 0);
  }
  live.write_at = kLeadBytes;
  live.sound->Play(0, 0, DSBPLAY_LOOPING);
}

// The first live frame's moment at once (the live edit waits for it to say
// the show is on the screen), then every quarter of a second.
void WriteMoment(int frame, int fps, const std::string& file) {
  if (file.empty() || live.ending || (live.moment_written && frame % kMomentEveryFrames != 0)) return;
  live.moment_written = true;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.3f\n", (frame - 1) / static_cast<double>(fps));
  // Written aside and moved over the file, so that a reader never sees it half written.
  const std::string aside = file + ".new";
  const HANDLE handle = CreateFileA(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(handle, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(handle);
  MoveFileExA(aside.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

void PaceLiveFrame(int frame, int fps, const std::string& moment_file) {
  const double next = frame / static_cast<double>(fps);  // the time of frame + 1
  if (!live.started) {
    live.started = true;
    QueryPerformanceFrequency(&live.frequency);
    QueryPerformanceCounter(&live.real_base);
    live.virtual_base = next;
    StartSound();
    return;
  }
  const double base = static_cast<double>(live.real_base.QuadPart) / static_cast<double>(live.frequency.QuadPart);
  const double due = base + (next - live.virtual_base), now = Now();
  if (now < due) {
    Sleep(static_cast<DWORD>((due - now) * 1000.0));
  } else if (now - due > kMostBehindSeconds) {
    live.real_base.QuadPart += static_cast<LONGLONG>((now - due) * static_cast<double>(live.frequency.QuadPart));
  }
  WriteMoment(frame, fps, moment_file);
}

void PlayLiveSound(const uint8_t* pcm, size_t bytes) {
  if (!live.sound || bytes == 0 || bytes > kBufferBytes / 2) return;
  DWORD play = 0, write = 0;
  if (FAILED(live.sound->GetCurrentPosition(&play, &write))) return;
  // Behind the play cursor, or too far ahead: start again a lead ahead.
  const uint32_t ahead = (live.write_at + kBufferBytes - play) % kBufferBytes;
  if (ahead < kLeadBytes / 4 || ahead > kBufferBytes / 2) live.write_at = (play + kLeadBytes) % kBufferBytes;
  void* first = nullptr;
  void* second = nullptr;
  DWORD first_bytes = 0, second_bytes = 0;
  if (FAILED(live.sound->Lock(live.write_at, static_cast<DWORD>(bytes), &first, &first_bytes, &second, &second_bytes, 0)))
    return;
  std::memcpy(first, pcm, first_bytes);
  if (second) std::memcpy(second, pcm + first_bytes, second_bytes);
  live.sound->Unlock(first, first_bytes, second, second_bytes);
  live.write_at = static_cast<uint32_t>((live.write_at + bytes) % kBufferBytes);
}

bool ReadLiveKeyboard(uint8_t key_state[256]) {
  const bool read = ReadKeyboardDevice(key_state);
  if (read && (key_state[1] & 0x80)) live.ending = true;  // ESC asks the show to end
  return read;
}

bool PollLiveMouse(uint8_t buttons[4]) { return PollMouseDevice(buttons); }
