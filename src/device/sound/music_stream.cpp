// The music stream thread: creates the music sound holding the first 256 KB of the piece, then
// every poll refills the part of the ring the play cursor has left behind, from the current
// file, wrapping to the loop file (intro then loop) or to the start of the same file (loop).
// Invariant: `read_position` is the PCM offset in `total` bytes of the current file of the next
// byte to go into the ring at `write_position`.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "device/sound/direct_sound.h"
#include "device/sound/music_state.h"
#include "device/sound/sound_decode.h"
#include "device/sound/sound_object_list.h"
#include "device/sound/sound_volume.h"
#include "platform/files/paths.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/crt_stdio.h"
#include "platform/kernel/sync.h"

namespace tovrane::music {

namespace {

struct Stream {
  std::u16string path;
  int mode = 1;
  DWORD total = 0;
  DWORD read_position = 0;
  DWORD write_position = 0;
  std::FILE* file = nullptr;
  std::FILE* loop_file = nullptr;
  DWORD loop_total = 0;
  bool ended = false;
  BYTE silence = 0;

  ~Stream() { CloseFiles(); }
  void CloseFiles() {
    if (file) std::fclose(file);
    if (loop_file) std::fclose(loop_file);
    file = loop_file = nullptr;
  }
};

// `bytes` from the current file, or silence at its end, after the piece ended or without file.
void ReadOrSilence(Stream& stream, BYTE* to, DWORD bytes) {
  DWORD read = 0;
  if (!stream.ended && stream.file) read = static_cast<DWORD>(std::fread(to, 1, bytes, stream.file));
  if (read < bytes) std::memset(to + read, stream.silence, bytes - read);
}

// The current file ran out: a piece played once ends; an intro hands over to its loop file;
// a loop starts its file again.
void WrapAround(Stream& stream) {
  stream.read_position = 0;
  if (stream.mode == 0) {
    stream.ended = true;
    return;
  }
  if (stream.mode == 2 && stream.loop_file) {
    if (stream.file) std::fclose(stream.file);
    stream.file = stream.loop_file;
    stream.loop_file = nullptr;
    stream.total = stream.loop_total;
  }
  if (stream.file) std::fseek(stream.file, kWaveHeaderBytes, SEEK_SET);
}

// Fills `bytes` of the ring. A loop file shorter than the region wraps as often as needed.
void FillRegion(Stream& stream, BYTE* to, DWORD bytes) {
  while (bytes > 0) {
    const DWORD remaining = stream.total > stream.read_position ? stream.total - stream.read_position : 0;
    if (remaining == 0) {
      WrapAround(stream);
      if (stream.total == 0 || stream.ended) {
        std::memset(to, stream.silence, bytes);
        return;
      }
      continue;
    }
    const DWORD step = std::min(bytes, remaining);
    ReadOrSilence(stream, to, step);
    stream.read_position += step;
    to += step;
    bytes -= step;
  }
}

// Advances the character before the extension of `path` (bgm05a.wav -> bgm05b.wav); false
// when the name has no extension.
bool AdvanceToLoopName(std::u16string& path) {
  const std::size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || dot == 0) return false;
  path[dot - 1] = static_cast<char16_t>(path[dot - 1] + 1);
  return true;
}

void ReleaseMusicSoundIfListed() {
  scoped_sound_lock lock;
  if (DSSound* const sound = GetMusicSound(); sound && TouchMusicSound()) {
    sound->Stop();
    sound->Release();
  }
  SetMusicSound(nullptr);
}

// Prepares the sound with the first buffer, the volume, the files. False ends the thread.
bool Prepare(Stream& stream) {
  ReleaseMusicSoundIfListed();
  WAVEFORMATEX format{};
  stream.total = DecodeSoundFile(stream.path.c_str(), &format, nullptr, 0, 1.0f);
  if (stream.total == 0) return false;
  DirectSound* const owner = DirectSound::Get();
  if (!owner) return false;
  stream.silence = format.wBitsPerSample == 8 ? 0x80 : 0;
  const DWORD buffer_bytes = stream.mode == 2 ? kRingBytes : std::min(stream.total, kRingBytes);
  DSSound* sound = nullptr;
  if (FAILED(owner->CreateWaveBuffer(stream.path.c_str(), &sound, DSBCAPS_CTRLVOLUME, buffer_bytes, 1.0f)))
    return false;
  {
    scoped_sound_lock lock;
    SetMusicSound(sound);
    player().looping.store(stream.mode != 0 || buffer_bytes < stream.total);
    sound->SetVolume(GainToVolume(player().current_volume.load() / 10000.0));
  }
  stream.read_position = std::min(buffer_bytes, stream.total);
  stream.write_position = stream.read_position < kRingBytes ? stream.read_position : 0;
  stream.file = _wfopen(stream.path.c_str(), u"rb");
  if (stream.file) std::fseek(stream.file, static_cast<long>(kWaveHeaderBytes + stream.read_position), SEEK_SET);
  if (stream.mode == 2 && AdvanceToLoopName(stream.path) && PathFileExistsW(stream.path.c_str())) {
    WAVEFORMATEX loop_format{};
    stream.loop_total = whole_sound_decoder()(stream.path.c_str(), nullptr, &loop_format, 1.0f);
    stream.loop_file = _wfopen(stream.path.c_str(), u"rb");
  }
  return true;
}

// Starts playing, atomic with the window's pause and resume.
void Start(const Stream& stream) {
  Player& state = player();
  scoped_sound_lock lock;
  if (!state.paused.load()) {
    if (DSSound* const sound = GetMusicSound())
      sound->Play(state.looping.load() ? DSBPLAY_LOOPING : 0);
    state.start_time.store(timeGetTime());
  }
  state.current_piece = stream.path;
  state.playing.store(true);
}

// One refill of the free part of the ring; false when the ring cannot be locked.
bool Refill(Stream& stream, DSSound* sound, DWORD cursor) {
  const DWORD free = (cursor - stream.write_position) & kRingMask;
  if (free < kRefillBytes) return true;
  void* region1 = nullptr;
  void* region2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (FAILED(sound->buffer()->Lock(stream.write_position, free, &region1, &bytes1, &region2, &bytes2, 0)))
    return false;
  if (region1) FillRegion(stream, static_cast<BYTE*>(region1), bytes1);
  if (region2) FillRegion(stream, static_cast<BYTE*>(region2), bytes2);
  sound->buffer()->Unlock(region1, bytes1, region2, bytes2);
  stream.write_position = cursor;
  return true;
}

void Poll(Stream& stream, bool streaming) {
  Player& state = player();
  while (state.playing.load() && !state.stop_requested.load()) {
    if (!TouchMusicSound()) {
      SetMusicSound(nullptr);
      break;
    }
    DSSound* const sound = GetMusicSound();
    const DWORD status = sound->GetStatus();
    DWORD cursor = 0;
    if (status & DSBSTATUS_PLAYING) sound->GetCurrentPosition(&cursor);
    if (streaming && (status & DSBSTATUS_PLAYING) && !Refill(stream, sound, cursor)) break;
    {
      const std::lock_guard<std::mutex> hold(state.poll_mutex);
      state.polls.fetch_add(1);
    }
    state.poll_done.notify_all();
    WaitForSingleObject(state.wake, state.poll_ms.load());
  }
}

}  // namespace

DWORD MusicStreamThread(LPVOID) {
  Player& state = player();
  Stream stream;
  stream.path = state.stream_path;
  stream.mode = state.mode.load();
  if (!Prepare(stream)) {
    if (!DirectSound::Get()) SetMusicSound(nullptr);
    return 1;
  }
  const DWORD total = stream.total;
  Start(stream);
  Poll(stream, total >= kRingBytes || stream.mode == 2);
  stream.CloseFiles();
  ReleaseMusicSoundIfListed();
  state.playing.store(false);
  return 1;
}

}  // namespace tovrane::music
