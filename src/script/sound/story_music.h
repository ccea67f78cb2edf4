// The story's background music over the "MUSIC" window: play by number (deferred while the
// scene runs ahead), stop, and the music volume with its fade. "MusicNo" is a script variable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrane::script {

inline constexpr std::size_t kMusicPathUnits = 32768;

// Plays music `number` (0 stops it) with the player's mode and `volume` percent.
void play_music(std::int32_t number, std::uint32_t mode, std::int32_t volume);
// Stops the music and restores the last music volume for the next piece.
void stop_music();
// `_stopmusic`: while running ahead only the pending music and "MusicNo" become 0.
void stop_music_command();
// `_volume`: fades the music to `volume` percent over `seconds` (at once while skipping).
void fade_music(std::int32_t volume, double seconds);

// The path of the current music (empty when none), and the volume last sent to the player.
const char16_t* music_path();
std::int32_t last_music_volume();
// Sends `volume` (0 to 10000) to the player as the music's volume now and keeps it as the volume
// last sent; kept also without a music window.
void send_music_volume(std::int32_t volume);

// What the story scene holds back of the music: the one-shot restart of the same number, and the
// music deferred while the scene runs ahead (number 0: stop at the end of the run).
struct StoryMusicState {
  std::uint8_t restart_music = 0;
  std::int32_t pending_music_number = 0;
  std::int32_t pending_music_mode = 0;
  std::int32_t pending_music_volume = 0;
  bool pending_music_set = false;  // the run ahead deferred a music command (play or stop)
};
StoryMusicState& story_music_state();

namespace test {
// The music's path, volume and held-back state back as the program starts.
void ResetMusic();
}  // namespace test

}  // namespace tovrane::script
