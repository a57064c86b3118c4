#include "app/music.h"

#include <libmodplug/modplug.h>

#include <algorithm>
#include <cstring>

#include "app/template_slots.h"
#include "engine/host.h"

MusicSlot music_slot;
MusicOutput music_output;
Handle music = 0;

namespace {

// No half has been heard yet since the music started.
constexpr int kNothingHeard = -1;

struct MusicRecord {
  ModPlugFile* module = nullptr;
  int next_half = 1;  // the half the feeder fills next
  // Per half: the pattern number the player had reached when the half was
  // filled, or kEndOfSong when the song ended in it. It becomes the
  // published position once the half has played.
  int reached[2] = {kNothingHeard, kNothingHeard};
};

ObjectList<MusicRecord> modules;

// The player's settings. The loop count takes effect inside a load, so
// they are set before every load.
void ApplyPlayerSettings() {
  ModPlug_Settings settings;
  ModPlug_GetSettings(&settings);
  settings.mFlags = MODPLUG_ENABLE_OVERSAMPLING | MODPLUG_ENABLE_NOISE_REDUCTION;
  settings.mChannels = 2;
  settings.mBits = 16;
  settings.mFrequency = 44100;
  settings.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
  settings.mReverbDepth = 0;
  settings.mReverbDelay = 0;
  settings.mBassAmount = 0;
  settings.mBassRange = 0;
  settings.mSurroundDepth = 0;
  settings.mSurroundDelay = 0;
  settings.mLoopCount = -1;
  ModPlug_SetSettings(&settings);
}

// Renders the next part of the song into one half of the stream. A read
// shorter than the half means the song has ended: the rest of the half is
// silence. False when the half cannot be locked now.
bool FillHalf(MusicRecord& record, int half) {
  uint8_t* data = HostLockSoundStream(static_cast<uint32_t>(half) * kMusicHalfBytes, kMusicHalfBytes);
  if (!data) return false;
  // The half's earlier sound has played by now.
  if (record.reached[half] != kNothingHeard) music_output.position.store(record.reached[half]);
  const int read = ModPlug_Read(record.module, data, static_cast<int>(kMusicHalfBytes));
  const uint32_t filled = static_cast<uint32_t>(std::clamp(read, 0, static_cast<int>(kMusicHalfBytes)));
  std::memset(data + filled, 0, kMusicHalfBytes - filled);
  HostUnlockSoundStream(data, kMusicHalfBytes);

  if (filled == kMusicHalfBytes) {
    record.reached[half] = ModPlug_GetCurrentPattern(record.module);
  } else {
    record.reached[half] = kEndOfSong;
    // Nothing at all: the song ended in the half that plays now.
    const int other = 1 - half;
    if (filled == 0 && record.reached[other] != kNothingHeard) record.reached[other] = kEndOfSong;
  }
  return true;
}

// The feeder's poll: once the play cursor has left the half to fill next,
// that half is refilled; a half that cannot be locked is tried again at the
// next poll.
void FeedMusic(void* context) {
  if (!music_output.playing.load()) return;
  MusicRecord& record = *static_cast<MusicRecord*>(context);
  uint32_t cursor = 0;
  if (!HostSoundStreamCursor(&cursor)) return;
  const bool due = record.next_half == 1 ? cursor < kMusicHalfBytes : cursor > kMusicHalfBytes;
  if (!due || !FillHalf(record, record.next_half)) return;
  record.next_half = 1 - record.next_half;
}

}  // namespace

void ReadMusicSlot() {
  SlotCursor cursor(SlotId::ZOMK_MU);
  cursor.Skip(1);  // reserved
  music_slot.module_length = cursor.NextInt();
  const SlotPayload payload = cursor.Payload();
  music_slot.module = payload.data;
  music_slot.module_bytes = UsedPayloadLength(music_slot.module_length, payload.room);
}

Handle LoadMusic(const uint8_t* module, int32_t length) {
  if (!module || length <= 0) return 0;
  ApplyPlayerSettings();
  ModPlugFile* file = ModPlug_Load(module, length);
  if (!file) return 0;
  ModPlug_SetMasterVolume(file, kMusicMasterVolume);
  if (!HostOpenSoundStream(kMusicBufferBytes)) {
    ModPlug_Unload(file);
    return 0;
  }
  MusicRecord& record = modules.Append();
  record.module = file;
  return HandleOf(record);
}

void PlayMusic(Handle handle) {
  MusicRecord* record = modules.Find(handle);
  if (!record) return;
  // A feeder that did not stop may still be filling the stream: it is left alone.
  if ((music_output.playing.load() || music_output.feeder_running.load()) && !StopMusic()) return;
  record->reached[0] = record->reached[1] = kNothingHeard;
  FillHalf(*record, 0);
  record->next_half = 1;
  music_output.position.store(0);
  // Both flags stand before the feeder starts, so that a stop never misses
  // it; they fall again when it cannot start.
  music_output.playing.store(true);
  music_output.feeder_running.store(true);
  if (!HostStartMusicFeeder(FeedMusic, record)) {
    music_output.playing.store(false);
    music_output.feeder_running.store(false);
    return;
  }
  if (!HostPlaySoundStream()) StopMusic();
}

bool StopMusic() {
  music_output.playing.store(false);
  HostStopSoundStream();
  if (!HostStopMusicFeeder()) return false;
  music_output.feeder_running.store(false);
  return true;
}

int MusicPosition(Handle handle) {
  if (!IsMusic(handle) || !music_output.playing.load()) return 0;
  return music_output.position.load();
}

void RestartMusic(Handle handle) {
  MusicRecord* record = modules.Find(handle);
  if (!StopMusic() || !record) return;
  ModPlug_Seek(record->module, 0);
  PlayMusic(handle);
}

bool FreeMusic(Handle handle) {
  MusicRecord* record = modules.Find(handle);
  if (!record) return true;
  if (!StopMusic()) return false;
  ModPlug_Unload(record->module);
  HostCloseSoundStream();
  modules.Remove(record);
  return true;
}

bool IsMusic(Handle handle) { return modules.Find(handle) != nullptr; }

void StartMusic() {
  if (music_slot.module_length > 0) music = LoadMusic(music_slot.module, static_cast<int32_t>(music_slot.module_bytes));
  PlayMusic(music);
}

void ApplyMusicLoopRule() {
  if (IsMusic(music) && MusicPosition(music) == kEndOfSong) RestartMusic(music);
}
