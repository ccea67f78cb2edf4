// The "MUSIC" window: play, stop, pause, volume, elapsed time and fade ticks. The stream thread
// is always stopped cooperatively: its flag is cleared, its wait woken, and it is joined.
#include "device/sound/music_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "device/sound/direct_sound.h"
#include "device/sound/music_state.h"
#include "device/sound/sound_decode.h"
#include "device/sound/sound_object_list.h"
#include "device/sound/sound_volume.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/sync.h"
#include "platform/windows/windows.h"

namespace tovrane {
namespace music {
namespace {

// Turns window messages into changes of one shared Player and into the start and end of the stream
// thread that plays a piece. The free functions at the end send their stop, pause and volume
// requests to the window with SendMessageW, so the work is done when they return. The thread gets
// its orders through the Player's atomics and the wake event, and reports back through `playing`,
// `start_time` and `current_piece`. CreateMusicWindow has to succeed first: without a window,
// stop, pause and fade do nothing.
constexpr const char16_t* kMusicClass = u"MUSIC";
constexpr UINT kFadeTickMs = 50;

std::atomic<WholeSoundDecoder> installed_decoder{nullptr};

// Adapts DecodeSoundFile to the WholeSoundDecoder argument order; limit 0 asks for the whole
// sound.
DWORD DecodeWithoutLimit(LPCWSTR path, BYTE** samples, WAVEFORMATEX* format, float gain) {
  return DecodeSoundFile(path, format, samples, 0, gain);
}

// Clears the flag, wakes the thread and waits for it to end.
void JoinStreamThread() {
  Player& state = player();
  if (!state.thread) return;
  // Both flags are needed: a thread still in Start sets `playing` to true after this, and then
  // only `stop_requested` keeps Poll from looping. They are stored before the event so that the
  // woken thread sees them.
  state.stop_requested.store(true);
  state.playing.store(false);
  SetEvent(state.wake);
  // The thread takes the sound lock to release its sound before it ends, so a caller holding that
  // lock would wait here forever.
  WaitForSingleObject(state.thread, INFINITE);
  CloseHandle(state.thread);
  state.thread = nullptr;
}

void OnPlay(int mode, LPCWSTR path) {
  Player& state = player();
  if (!state.ready || !path) return;
  // `playing` is tested first because the thread writes `current_piece` before setting it; the
  // string is not read while it may be changing. The mode is not compared.
  if (state.playing.load() && _wcsicmp(path, state.current_piece.c_str()) == 0) return;
  JoinStreamThread();
  state.mode.store(mode);
  // Written only after the join, since the old thread might still be copying this string.
  state.stream_path = path;
  state.stop_requested.store(false);
  // The event is manual-reset and still set from the join; left so, every wait in Poll would
  // return at once.
  ResetEvent(state.wake);
  state.thread = CreateThread(nullptr, 0, MusicStreamThread, nullptr, 0, nullptr);
}

void OnStop() {
  Player& state = player();
  JoinStreamThread();
  state.playing.store(false);
  state.paused.store(false);
  state.start_time.store(0);
}

void OnPause(WPARAM pause) {
  Player& state = player();
  // Start holds the same lock, so a pause falls wholly before or after it: either Start sees
  // `paused`, or the sound is stopped here.
  scoped_sound_lock lock;
  DSSound* const sound = GetMusicSound();
  if (state.playing.load() && (pause != 0) != state.paused.load() && sound) {
    if (pause)
      sound->Stop();
    else
      sound->Play(state.looping.load() ? DSBPLAY_LOOPING : 0);
  }
  state.paused.store(pause != 0);
  // Start leaves `start_time` alone while paused, so the first pause or resume after a stop
  // supplies it.
  if (state.start_time.load() == 0) state.start_time.store(timeGetTime());
}

void OnVolume(WPARAM volume) {
  Player& state = player();
  // Keeps the requested volume, not the capped one: with 8000 asked and a master level of 5000,
  // the sound gets 0.5 and 8000 is remembered. Stored before the lock, so that a sound Prepare
  // installs later starts with it.
  state.current_volume.store(static_cast<int>(volume));
  scoped_sound_lock lock;
  if (DSSound* const sound = GetMusicSound()) {
    const int level = std::min(static_cast<int>(volume), state.master_level.load());
    sound->SetVolume(GainToVolume(level / 10000.0));
  }
}

LRESULT OnElapsed() {
  const Player& state = player();
  if (!state.playing.load() || state.paused.load()) return 0;
  // Unsigned subtraction stays right when the clock wraps: start 0xFFFFFF00 and now 0x100 give 512
  // ms.
  return static_cast<LRESULT>(timeGetTime() - state.start_time.load());
}

void OnFadeTick(HWND window) {
  Player& state = player();
  // The float sum keeps the fractions that whole volumes drop: 10000 to 9000 in 30 ticks gives
  // 9966, then 9933.
  state.fade_accumulator += state.fade_step;
  int volume = static_cast<int>(std::trunc(state.fade_accumulator));
  // Clamps an overshoot in the fade's direction, so the equality test below is sure to end the
  // fade.
  if (state.fade_step > 0.0f ? volume > state.target_volume : volume < state.target_volume)
    volume = state.target_volume;
  SendMessageW(window, kMusicVolume, static_cast<WPARAM>(volume), 0);
  if (volume == state.target_volume) {
    state.fade_step = 0.0f;
    KillTimer(window, kMusicFadeTimerId);
  }
}

LRESULT OnCreate(HWND window) {
  Player& state = player();
  // -1 from WM_CREATE makes CreateWindowExW return null.
  if (!DirectSound::Get()) return -1;
  if (!state.wake) state.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  state.ready = true;
  state.playing.store(false);
  state.target_volume = kMusicFullVolume;
  state.current_volume.store(kMusicFullVolume);
  SendMessageW(window, kMusicVolume, kMusicFullVolume, 0);
  return 0;
}

// Timer 2 killed, the piece stopped, the target volume restored.
void StopWindow(HWND window) {
  KillTimer(window, kMusicFadeTimerId);
  SendMessageW(window, kMusicStop, 0, 0);
  SendMessageW(window, kMusicVolume, static_cast<WPARAM>(player().target_volume), 0);
}

}  // namespace

Player& player() {
  static Player state;
  return state;
}

WholeSoundDecoder whole_sound_decoder() {
  const WholeSoundDecoder decoder = installed_decoder.load();
  // Tests and returns the same loaded value, so a decoder removed meanwhile cannot turn the result
  // into null.
  return decoder ? decoder : DecodeWithoutLimit;
}

}  // namespace music

LRESULT MusicPlayerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return music::OnCreate(window);
    case kMusicPlay:
      music::OnPlay(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      return 0;
    case kMusicStop:
      music::OnStop();
      return 0;
    case kMusicPause:
      music::OnPause(wParam);
      return 0;
    case kMusicVolume:
      music::OnVolume(wParam);
      break;
    case kMusicElapsed:
      return music::OnElapsed();
    case WM_TIMER:
      if (wParam != kMusicFadeTimerId) break;
      music::OnFadeTick(window);
      return 0;
    case WM_DESTROY:
      music::JoinStreamThread();
      music::player().playing.store(false);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MusicWindow() { return music::player().window; }

void DestroyMusicWindow() {
  music::Player& state = music::player();
  if (state.window) {
    music::StopWindow(state.window);
    DestroyWindow(state.window);
    state.window = nullptr;
  }
  state.ready = false;
  // Comes after DestroyWindow because a class with a living window cannot be unregistered.
  UnregisterClassW(music::kMusicClass, nullptr);
}

HWND CreateMusicWindow() {
  DestroyMusicWindow();
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = MusicPlayerWndProc;
  window_class.lpszClassName = music::kMusicClass;
  RegisterClassExW(&window_class);
  const HWND window = CreateWindowExW(WS_EX_APPWINDOW, music::kMusicClass, music::kMusicClass, 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!window) UnregisterClassW(music::kMusicClass, nullptr);
  music::player().window = window;
  return window;
}

void MusicStop() {
  music::Player& state = music::player();
  if (!state.window) return;
  state.fade_step = 0.0f;
  music::StopWindow(state.window);
}

LRESULT MusicPause(BOOL pause) {
  const HWND window = music::player().window;
  return window ? SendMessageW(window, kMusicPause, static_cast<WPARAM>(pause), 0) : 0;
}

UINT_PTR MusicFade(DWORD duration_ms, int target) {
  music::Player& state = music::player();
  if (!state.window || !state.ready) return 0;
  state.target_volume = target;
  // At least one tick, so a fade under 50 ms does not divide by zero. 10000 to 0 in 1000 ms makes
  // 20 ticks of -500.
  const DWORD ticks = std::max<DWORD>(1, duration_ms / music::kFadeTickMs);
  const int current = state.current_volume.load();
  state.fade_step = static_cast<float>(target - current) / static_cast<float>(ticks);
  state.fade_accumulator = static_cast<float>(current);
  // Reusing the timer id replaces the timer of a fade still running.
  return SetTimer(state.window, kMusicFadeTimerId, music::kFadeTickMs, nullptr);
}

bool MusicFading() { return music::player().fade_step != 0.0f; }
bool MusicIsPlaying() { return music::player().playing.load(); }

void SetMusicMasterLevel(int level) { music::player().master_level.store(level); }
int MusicMasterLevel() { return music::player().master_level.load(); }

void StopMusicStream() { music::JoinStreamThread(); }

void SetWholeSoundDecoder(WholeSoundDecoder decoder) { music::installed_decoder.store(decoder); }

namespace test {
void SetMusicPollMilliseconds(DWORD milliseconds) { music::player().poll_ms.store(milliseconds); }
unsigned MusicPollCount() { return music::player().polls.load(); }
bool WaitForMusicPolls(unsigned count, double seconds) {
  music::Player& state = music::player();
  // Poll raises the count under this mutex, so its notification cannot slip between the test and
  // the wait.
  std::unique_lock<std::mutex> hold(state.poll_mutex);
  return state.poll_done.wait_for(hold, std::chrono::duration<double>(seconds),
                                  [&] { return state.polls.load() >= count; });
}
bool MusicPlaying() { return music::player().playing.load(); }
bool MusicPaused() { return music::player().paused.load(); }
int MusicCurrentVolume() { return music::player().current_volume.load(); }
}  // namespace test

}  // namespace tovrane
