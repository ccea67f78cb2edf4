// The voice switches of section "voice": one switch per gender ("male", "female") and one
// voice word per character of the voice table. Bit 17 of a word is set while its character's
// gender switch is off; the other bits are the stored value.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane {

inline constexpr std::uint32_t kVoiceGenderOff = 0x20000;

enum class VoiceGender : std::uint8_t { Male, Female };

struct VoiceCharacter {
  const WCHAR* key;  // the value name
  VoiceGender gender;
};
inline constexpr std::array<VoiceCharacter, 6> kVoiceCharacters{{
    {u"TOLK", VoiceGender::Male},
    {u"LORVANE", VoiceGender::Female},
    {u"VORELIA", VoiceGender::Female},
    {u"QUELLORIN", VoiceGender::Female},
    {u"PRELNA", VoiceGender::Female},
    {u"MIRELLE", VoiceGender::Female},  // the story's own speaker
}};

struct VoiceSwitches {
  std::int32_t male = 1;
  std::int32_t female = 1;
  std::array<std::uint32_t, kVoiceCharacters.size()> words{};
  std::array<std::uint8_t, kVoiceCharacters.size()> not_stored{};  // 1 when the value was absent
};

VoiceSwitches& Voices();

// Reads the section: both switches, then every character's word with its gender bit.
void ReadVoiceSwitches();

}  // namespace tovrane
