// The story's voices: the character voice table with each row's user settings, the opening
// and playing of main voices, the list of those playing and the queries on it. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "device/sound/direct_sound.h"

namespace tovrane::script {

// One speaking character group. `flags` byte 0: the row counts as heard only through its stored
// value; byte 1: 1 follows the "female" switch, 0 the "male" switch.
struct CharacterVoiceRow {
  std::uint32_t dialog_id;
  std::uint32_t flags;
  const char16_t* code;    // a voice belongs to the row when its name starts with this
  const char16_t* key;     // the row's value name in section "voice"
  const char16_t* sample;  // the settings dialog's sample; "*" none; null none either
};

// The rows and the terminating all-zero row.
const CharacterVoiceRow* character_voice_rows();
// The number of rows before the terminator.
int character_voice_row_count();
// The first row whose code is a case-insensitive prefix of the name, else the terminator's index.
int character_voice_row(const std::u16string& name);

// Remembered voice names per row, read from the "S_" values on first use.
std::map<int, std::u16string>& voice_sample_names();

// A row's value before anything was stored for it: 100 %, on, and the group bit while the row's
// stored group switch ("male" or "female") is off.
std::uint32_t character_voice_default(int row);
// The percent a voice plays at (0 when silent); "_" names play at 100 whatever their row.
int character_voice_volume(const std::u16string& name, bool remember);
// Opens a voice's sound (none when silent, or skipping and its file exists).
HRESULT voice_open(const std::u16string& name, bool remember, DSSound** sound, int* percent);
// Plays a main voice once and lists it: 1 when handled, 0 when the voice cannot be opened.
int play_voice(const std::u16string& name, bool remember);
// Releases every listed voice.
void stop_all_voices();
// A main voice started: while an auto wait runs it starts again at the auto interval.
void scene_voice_started();
// Releases the listed voices of the row that `name` belongs to (none when no row matches).
void stop_character_voices(const std::u16string& name);
// With a name: that voice's whole length (0 when it cannot be opened); without: the largest
// remaining time of the listed voices playing.
double voice_time(const std::u16string* name);
// The settings dialog's change of a row: percent (clamped to 0..100) and switch.
void set_character_voice(std::uint32_t dialog_id, int percent, bool enabled);
// `_fadevoice`: every listed voice fades to `percent` of the voice level over `seconds`.
void fade_voices(int percent, double seconds);
// `_is_onceplayvoice`.
bool is_once_play_voice(const std::u16string& name);

// The main voices playing, in the order they started; the list holds one reference to each.
std::vector<DSSound*>& voice_list();
// The voice level (0..10000) the last main voice was set to; `_fadevoice` fades from it.
std::int32_t& effective_voice_level();

namespace test {
// Empties the voice list and forgets the remembered names (read again on next use).
void ResetVoiceState();
}  // namespace test

}  // namespace tovrane::script
