// The story's background music: play by number through the "MUSIC" window, stop, fade.
#include "script/sound/story_music.h"

#include <algorithm>
#include <array>

#include "app/settings/volume_levels.h"
#include "device/sound/music_player.h"
#include "platform/windows/messages.h"
#include "script/state/scene_state.h"
#include "script/variables/script_variables.h"
#include "script/viewer/variable_viewer.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {

namespace {

// Music changes by storing "MusicNo", stopping the old piece, building the new path in one static
// buffer and sending the play message, then the volume, to the music window. While the scene runs
// ahead, commands only fill the pending fields of StoryMusicState and, for play and stop,
// "MusicNo"; the player is not touched. The last volume is kept beside the path, and stopping
// sends it again.
constexpr int kMusicFileKind = 1;  // "music\bgm%02da" with ".wav"

struct MusicState {
  std::array<char16_t, kMusicPathUnits> path{};
  std::int32_t last_volume = 0;
};

MusicState& Music() {
  static MusicState state;
  return state;
}

// The music level scaled by a script's percentage.
std::int32_t ScaledVolume(const std::int32_t percent) {
  // The product is taken in 64 bits so that it cannot overflow before the division: 50 percent of
  // a music level of 8000 gives 4000.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(percent) * VolumeLevels().music / 100);
}

void BuildPath(const std::int32_t number) {
  std::array<char16_t, kMusicPathUnits>& path = Music().path;
  // Clearing the whole buffer first leaves an empty path when no name is built, and keeps the
  // copied text, cut one unit short of the buffer, zero-terminated.
  path.fill(0);
  const LPCWSTR built = CreateFileName(ResourceFileNames, kMusicFileKind, static_cast<int>(number));
  if (!built) return;
  const std::u16string_view text(built);
  std::copy_n(text.begin(), std::min(text.size(), path.size() - 1), path.begin());
}

void SendVolume(const HWND window, const std::int32_t volume) {
  // Stored before the window check, so the level is known even when no window exists to receive
  // it.
  Music().last_volume = volume;
  if (!window) return;
  SendMessageW(window, kMusicVolume, static_cast<WPARAM>(volume), 0);
  SendMessageW(window, kMusicPause, 0, 0);
}

}  // namespace

StoryMusicState& story_music_state() {
  static StoryMusicState state;
  return state;
}

void play_music(const std::int32_t number, const std::uint32_t mode, const std::int32_t volume) {
  StorySceneState& scene = scene_state();
  StoryMusicState& music = story_music_state();
  const bool replay = scene.fast_forward;
  const std::uint8_t force = music.restart_music;
  // The restart mark is used up by a real play only; a play during a run ahead leaves it set.
  if (!replay) music.restart_music = 0;
  // A request for the number already stored ends here, before its mode and volume are looked at,
  // unless the restart mark was set. Number 0 passes, so a stop is not dropped.
  if (number != 0 && number == get_script_var("MusicNo") && force == 0) return;
  if (replay) {
    music.pending_music_number = number;
    music.pending_music_mode = static_cast<std::int32_t>(mode);
    music.pending_music_volume = volume;
    music.pending_music_set = true;
    set_script_var("MusicNo", number);
    return;
  }
  if (number == 0) {
    stop_music();
    set_script_var("MusicNo", 0);
    refresh_variable_viewer();
    return;
  }
  set_script_var("MusicNo", number);
  stop_music();
  BuildPath(number);
  const HWND window = MusicWindow();
  if (window) {
    if (MusicFading()) stop_music();
    KillTimer(window, kMusicFadeTimerId);
    // The message carries a pointer into the static path buffer, which stays valid after this call
    // but is rewritten by the next piece.
    SendMessageW(window, kMusicPlay, static_cast<WPARAM>(mode), reinterpret_cast<LPARAM>(Music().path.data()));
  }
  SendVolume(window, ScaledVolume(volume));
  refresh_variable_viewer();  // its "MusicNo" row shows the new number at once
}

void stop_music() {
  const HWND window = MusicWindow();
  if (!window) return;
  MusicStop();  // the fade step to 0, timer 2 killed, the stop message
  SendMessageW(window, kMusicVolume, static_cast<WPARAM>(Music().last_volume), 0);
}

void stop_music_command() {
  StorySceneState& scene = scene_state();
  StoryMusicState& music = story_music_state();
  if (!scene.fast_forward) stop_music();
  else {
    // Number 0 together with the set mark means a deferred stop; without the mark it would look as
    // if nothing had been deferred.
    music.pending_music_number = 0;
    music.pending_music_set = true;
  }
  set_script_var("MusicNo", 0);
  if (!scene.fast_forward) refresh_variable_viewer();
}

void fade_music(const std::int32_t volume, const double seconds) {
  StorySceneState& scene = scene_state();
  StoryMusicState& music = story_music_state();
  if (scene.fast_forward) {
    music.pending_music_volume = volume;
    return;
  }
  const std::int32_t target = ScaledVolume(volume);
  double ms = scene.flags.MsgSkipFlag == 1 ? 0.0 : seconds * 1000.0;
  if (!(ms >= 0.0)) ms = 0.0;  // negative or NaN: at once
  // The cap keeps the conversion to DWORD defined: 5,000,000 seconds would be 5,000,000,000 ms and
  // becomes 4294967295.
  ms = std::min(ms, 4294967295.0);
  if (MusicWindow() && MusicIsPlaying()) MusicFade(static_cast<DWORD>(ms), target);
  // Kept even when nothing plays, so the next stop sends this level to the window.
  Music().last_volume = target;
}

const char16_t* music_path() { return Music().path.data(); }
std::int32_t last_music_volume() { return Music().last_volume; }

void send_music_volume(const std::int32_t volume) {
  Music().last_volume = volume;
  if (const HWND window = MusicWindow()) SendMessageW(window, kMusicVolume, static_cast<WPARAM>(volume), 0);
}

namespace test {
void ResetMusic() {
  Music() = {};
  story_music_state() = {};
}
}  // namespace test

}  // namespace tovrane::script
