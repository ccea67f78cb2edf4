// The character voice table and the main voices: volume per row, opening, playing, stopping
// and the time queries.
#include "script/sound/story_voices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "app/settings/settings_values.h"
#include "app/settings/voice_switches.h"
#include "app/settings/volume_levels.h"
#include "core/sound/sound_buffer.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::script {

namespace {

// A voice name picks its row by prefix, and the row's state word gives the percent or silence.
// Opening turns name and percent into a sound; playing sets its level, starts it and adds it to
// the voice list, which owns it until a stop function releases it. Fades start from the shared
// effective level that the last played voice left behind. State words live in Voices(), with their
// defaults written to the registry on first use.
constexpr int kVoiceFileKind = 10;
constexpr std::uint32_t kRowSwitchedOff = 0x10000;
constexpr DWORD kVoiceBufferFlags = 0x80;
constexpr std::size_t kSampleNameBytes = 2048;

constexpr CharacterVoiceRow kCharacterVoiceRows[] = {
    {0x4A7, 0x000, u"To", u"TOLK", u"*"},
    {0x410, 0x100, u"Lv", u"LORVANE", nullptr},
    {0x411, 0x101, u"Vo", u"VORELIA", nullptr},
    {0x412, 0x101, u"Qu", u"QUELLORIN", nullptr},
    {0x4A8, 0x100, u"Pr", u"PRELNA", u"*"},
    {0x413, 0x100, u"Mi", u"MIRELLE", nullptr},  // the shipped story's speaker ("mir..." voices)
    {0, 0, nullptr, nullptr, nullptr},
};
// Leaves out the terminator, so this value is also the row index that means no match.
constexpr int kRowCount = 6;

// The loop stops at the first difference or at the end of `a`; the texts are equal only if both
// have ended there. It is constexpr because the static_assert below needs it.
constexpr bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
// The settings' voice switches are read for the same rows.
constexpr bool RowsMatchVoiceSwitches() {
  if (kRowCount != static_cast<int>(kVoiceCharacters.size())) return false;
  for (int i = 0; i < kRowCount; ++i) {
    // The shift binds tighter than the mask: flags 0x101 give 1, a row under the "female" switch,
    // and 0x000 gives 0.
    const bool female = (kCharacterVoiceRows[i].flags >> 8 & 0xFF) == 1;
    if (!SameText(kCharacterVoiceRows[i].key, kVoiceCharacters[i].key)) return false;
    if (female != (kVoiceCharacters[i].gender == VoiceGender::Female)) return false;
  }
  return true;
}
static_assert(RowsMatchVoiceSwitches());

// The row's gender switch as stored now (default 1).
std::int32_t GenderSwitch(const CharacterVoiceRow& row) {
  std::int32_t value = 1;
  RegReadValue(kVoiceSection, (row.flags >> 8 & 0xFF) == 1 ? u"female" : u"male", value);
  return value;
}

// The state word of a row; the terminator's is a constant zero.
std::uint32_t RowValue(const int row) {
  return row >= 0 && row < kRowCount ? Voices().words[static_cast<std::size_t>(row)] : 0;
}

bool Skipping() { return scene_state().flags.MsgSkipFlag == 1; }

bool VoiceIsPlaying(DSSound* const sound) { return (sound->GetStatus() & DSBSTATUS_PLAYING) != 0; }

}  // namespace

const CharacterVoiceRow* character_voice_rows() { return kCharacterVoiceRows; }

int character_voice_row_count() {
  static const int count = [] {
    int n = 0;
    while (kCharacterVoiceRows[n].code) ++n;
    return n;
  }();
  return count;
}

int character_voice_row(const std::u16string& name) {
  for (int i = 0; i < kRowCount; ++i) {
    const std::size_t length = std::char_traits<char16_t>::length(kCharacterVoiceRows[i].code);
    // The length is checked first so that a name shorter than the code cannot match. "mir01"
    // matches "Mi" and gives row 5; a name that fits no code gives 6.
    if (name.size() >= length && _wcsnicmp(name.c_str(), kCharacterVoiceRows[i].code, length) == 0) return i;
  }
  return kRowCount;
}

namespace {

std::optional<std::map<int, std::u16string>>& SampleNames() {
  // The optional tells "not read yet" from "read, but nothing stored", so an empty result is not
  // read from the registry again.
  static std::optional<std::map<int, std::u16string>> names;
  return names;
}

std::map<int, std::u16string> ReadSampleNames() {
  std::map<int, std::u16string> read;
  for (int i = 0; i < kRowCount; ++i) {
    // The read is limited to 2048 bytes, or 1024 units; the extra zeroed unit ends the text even
    // when the value fills them all.
    char16_t text[kSampleNameBytes / 2 + 1] = {};
    const std::u16string value_name = u"S_" + std::u16string(kCharacterVoiceRows[i].key);
    if (!RegReadValue(kVoiceSection, value_name.c_str(), text, kSampleNameBytes)) continue;
    const std::u16string name(text, std::char_traits<char16_t>::length(text));
    if (!name.empty()) read[i] = name;
  }
  return read;
}

}  // namespace

std::map<int, std::u16string>& voice_sample_names() {
  std::optional<std::map<int, std::u16string>>& names = SampleNames();
  if (!names) names = ReadSampleNames();
  return *names;
}

std::uint32_t character_voice_default(const int row) {
  if (row < 0 || row >= kRowCount) return 100;
  // For row 0 the "male" switch decides: stored as 0 it adds the gender bit to 100, otherwise the
  // value is plain 100.
  return 100 | (GenderSwitch(kCharacterVoiceRows[row]) == 0 ? kVoiceGenderOff : 0);
}

int character_voice_volume(const std::u16string& name, const bool remember) {
  if (name.empty()) return 0;
  // Empty and "_" names return before a row is looked up, so they neither remember a sample nor
  // store a default.
  if (name.front() == u'_') return 100;
  const int row = character_voice_row(name);
  if (remember) voice_sample_names()[row] = name;
  // The first use of a row with nothing stored computes its default and writes it to the registry.
  // Clearing the mark makes this happen once, and the value is read below only afterwards.
  if (row < kRowCount && Voices().not_stored[static_cast<std::size_t>(row)]) {
    Voices().not_stored[static_cast<std::size_t>(row)] = 0;
    std::uint32_t& value = Voices().words[static_cast<std::size_t>(row)];
    value = character_voice_default(row);
    RegWriteValue(kVoiceSection, kCharacterVoiceRows[row].key, REG_DWORD, &value, sizeof value);
  }
  const std::uint32_t value = RowValue(row);
  if (scale_volume(VolumeLevels().voice) <= 0 || name.front() == u'*' || (value & (kRowSwitchedOff | kVoiceGenderOff)))
    return 0;
  // The low 16 bits hold the percent, the bits above them the switches: 0x50 plays at 80, while
  // 0x10050 keeps the same 80 but was answered with 0 above.
  return static_cast<std::int16_t>(value & 0xFFFF);
}

HRESULT voice_open(const std::u16string& name, const bool remember, DSSound** const sound, int* const percent) {
  if (sound) *sound = nullptr;
  const int volume = character_voice_volume(name, remember);
  if (percent) *percent = volume;
  // A silent voice is a success without a sound, so callers must test the pointer as well as the
  // result.
  if (volume < 1) return S_OK;
  // The name table answers in a shared work buffer: keep a copy.
  const LPCWSTR built = CreateFileName(ResourceFileNames, kVoiceFileKind, name.c_str());
  const std::u16string path = built ? built : u"";
  // While skipping, a file that exists counts as handled without being opened; a missing one goes
  // on to the open below.
  if (Skipping() && !path.empty() && FindFileInfo(path.c_str(), nullptr, nullptr)) return S_OK;
  DirectSound* const device = DirectSound::Get();
  if (!device || !sound || path.empty()) return E_FAIL;
  const float gain = Settings().VoicePower ? VoiceBoostFactor() : 1.0f;
  return device->CreateWaveBuffer(path.c_str(), sound, kVoiceBufferFlags, 0, gain);
}

int play_voice(const std::u16string& name, const bool remember) {
  StorySceneState& scene = scene_state();
  scene.voice_started = true;
  DSSound* sound = nullptr;
  int percent = 0;
  if (FAILED(voice_open(name, remember, &sound, &percent))) return 0;
  if (!sound) return 1;
  // The others are stopped only once the new sound exists, so a silent, skipped or failed voice
  // does not cut them off.
  if (scene.stop_voices_first) stop_all_voices();
  sound->kind = DSSound::kVoice;
  // With "@@" in front the name starts with no row's code, so stop_character_voices passes over a
  // replayed voice.
  const std::u16string shown = scene.replaying_voice ? u"@@" + name : name;
  sound->SetName(shown.c_str());
  sound->volume_percent = percent;
  const int level = scale_volume(VolumeLevels().voice);
  LONG v = level - kFullVolume;
  if (percent < 100) {
    v = sound::volume_to_gain(v, static_cast<float>(percent) / 100.0f);
    // Converted back to the scale that starts at 0 for silence, as fade_voices multiplies this
    // level by its percentage.
    effective_voice_level() = v + kFullVolume;
  } else {
    effective_voice_level() = level;
  }
  sound->SetVolume(v);  // applied under both maximums, only when it changed
  sound->Play(0);
  scene_voice_started();
  // The list takes over the reference from the open; there is no Release here.
  voice_list().push_back(sound);
  return 1;
}

void scene_voice_started() {
  SceneWaits& waits = scene_waits();
  // An auto interval of 0 means no auto wait, and the running wait is left as it is.
  if (waits.auto_wait_ms != 0) waits.wait_ms = waits.auto_wait_ms;
}

void stop_all_voices() {
  std::vector<DSSound*> listed;
  // The list is emptied before the first Release, so nothing reached from a release can find a
  // voice on its way out.
  listed.swap(voice_list());
  for (DSSound* const sound : listed) sound->Release();
  scene_state().voice_started = false;
  scene_state().stop_voices_first = false;
}

void stop_character_voices(const std::u16string& name) {
  const int row = character_voice_row(name);
  if (row >= kRowCount) return;
  const std::size_t length = std::char_traits<char16_t>::length(kCharacterVoiceRows[row].code);
  std::vector<DSSound*>& list = voice_list();
  std::vector<DSSound*> stopped;
  std::erase_if(list, [&](DSSound* const sound) {
    const std::u16string* own = sound->name();
    const bool of_row =
        own && own->size() >= length && _wcsnicmp(own->c_str(), kCharacterVoiceRows[row].code, length) == 0;
    // Matching voices are only collected here and released after the erase, when the list is whole
    // again.
    if (of_row) stopped.push_back(sound);
    return of_row;
  });
  for (DSSound* const sound : stopped) sound->Release();
}

double voice_time(const std::u16string* const name) {
  if (name) {
    DSSound* sound = nullptr;
    double seconds = 0.0;
    // The sound is opened just to be measured and is released without playing. A silent or skipped
    // voice opens without a sound and gives 0.
    if (SUCCEEDED(voice_open(*name, true, &sound, nullptr)) && sound) {
      sound->GetLength(&seconds);
      sound->Release();
    }
    return seconds;
  }
  double longest = 0.0;
  for (DSSound* const sound : voice_list()) {
    if (!VoiceIsPlaying(sound)) continue;
    double remaining = 0.0;
    if (SUCCEEDED(sound->GetRemainingTime(&remaining)) && std::isfinite(remaining))
      longest = std::max(longest, remaining);
  }
  return longest;
}

void set_character_voice(const std::uint32_t dialog_id, const int percent, const bool enabled) {
  for (int i = 0; i < kRowCount; ++i) {
    if (kCharacterVoiceRows[i].dialog_id != dialog_id) continue;
    std::uint32_t& value = Voices().words[static_cast<std::size_t>(i)];
    // Clears the percent and both switch bits and keeps the rest. A percent of 80 with `enabled`
    // false then gives 0x10050, plus the gender bit if the group's switch is off. Only the word in
    // memory changes.
    value &= ~(0xFFFFu | kRowSwitchedOff | kVoiceGenderOff);
    value |= static_cast<std::uint32_t>(std::clamp(percent, 0, 100));
    if (!enabled) value |= kRowSwitchedOff;
    if (GenderSwitch(kCharacterVoiceRows[i]) == 0) value |= kVoiceGenderOff;
    return;
  }
}

void fade_voices(const int percent, const double seconds) {
  const std::vector<DSSound*> listed = voice_list();
  for (DSSound* const sound : listed) {
    sound->volume_percent = percent;
    // The percentage applies to the level of the last voice played: 50 percent of 8000 is 4000,
    // which becomes -6000 with full volume at 10000.
    const std::int64_t level = std::int64_t{percent} * effective_voice_level() / 100 - kFullVolume;
    const LONG target = static_cast<LONG>(std::clamp<std::int64_t>(level, DSBVOLUME_MIN, DSBVOLUME_MAX));
    const double ms = seconds * 1000.0;
    // Zero, negative, NaN and durations from 4.0e9 ms up give 0, which keeps the conversion to
    // DWORD in range.
    const DWORD duration = ms > 0.0 && ms < 4.0e9 ? static_cast<DWORD>(ms) : 0;
    sound->SetStopTimer(target, duration);
  }
}

bool is_once_play_voice(const std::u16string& name) {
  const int row = character_voice_row(name);
  if (row >= kRowCount) return true;  // the terminator's flags are 0
  std::uint32_t stored = 0;
  // It counts that a value is stored, not what it is. With nothing stored, a "To" voice gives true
  // (byte 0 is 0) and a "Vo" voice false (byte 0 is 1).
  return RegReadValue(kVoiceSection, kCharacterVoiceRows[row].key, stored) ||
         (kCharacterVoiceRows[row].flags & 0xFF) == 0;
}

std::vector<DSSound*>& voice_list() {
  static std::vector<DSSound*> list;
  return list;
}

std::int32_t& effective_voice_level() {
  static std::int32_t level = kFullVolume;
  return level;
}

namespace test {
void ResetVoiceState() {
  stop_all_voices();
  SampleNames().reset();  // read again on next use
  scene_state().replaying_voice = false;
  effective_voice_level() = kFullVolume;
}
}  // namespace test

}  // namespace tovrane::script
