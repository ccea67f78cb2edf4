// The music player's state shared by its window (main thread) and its stream thread.
// Internal to the music player. The window's fields are the main thread's alone; the flags and
// values the thread reads or writes are atomic; the stream's file and ring fields are the
// thread's alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "device/sound/music_player.h"
#include "platform/kernel/types.h"

namespace tovrane::music {

inline constexpr DWORD kRingBytes = 0x40000;
inline constexpr DWORD kRingMask = kRingBytes - 1;
inline constexpr DWORD kRefillBytes = 0x8000;
inline constexpr DWORD kWaveHeaderBytes = 44;

struct Player {
  // Main thread.
  HWND window = nullptr;
  bool ready = false;
  int target_volume = 10000;
  float fade_step = 0.0f;
  float fade_accumulator = 0.0f;
  HANDLE thread = nullptr;

  // Shared.
  std::atomic<bool> playing{false};
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> paused{false};
  std::atomic<bool> looping{false};
  std::atomic<int> mode{1};
  std::atomic<int> current_volume{10000};
  std::atomic<int> master_level{10000};
  std::atomic<DWORD> start_time{0};
  std::atomic<DWORD> poll_ms{100};
  std::atomic<unsigned> polls{0};
  std::mutex poll_mutex;              // with `poll_done`: lets tests wait for a poll
  std::condition_variable poll_done;  // notified after every poll
  HANDLE wake = nullptr;  // set to cut the stream thread's wait short

  // Written by the main thread before the stream thread starts, then the thread's.
  std::u16string stream_path;
  // Written by the stream thread before it sets `playing`; read by the main thread after.
  std::u16string current_piece;
};

Player& player();
// The installed whole-file decoder, or the device's own.
WholeSoundDecoder whole_sound_decoder();

// The stream thread's entry.
DWORD MusicStreamThread(LPVOID parameter);

}  // namespace tovrane::music
