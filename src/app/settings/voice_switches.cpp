// The voice switches.
#include "app/settings/voice_switches.h"

#include "app/settings/settings_values.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane {

// Loads the voice words from the registry into one shared record and folds the gender switches
// into them. Both switches must be read before the loop, since each word's gender bit follows from
// them.
VoiceSwitches& Voices() {
  static VoiceSwitches voices;
  return voices;
}

void ReadVoiceSwitches() {
  VoiceSwitches& voices = Voices();
  RegReadValue(kVoiceSection, u"male", voices.male);
  RegReadValue(kVoiceSection, u"female", voices.female);
  for (std::size_t i = 0; i < kVoiceCharacters.size(); ++i) {
    const VoiceCharacter& character = kVoiceCharacters[i];
    std::uint32_t& word = voices.words[i];
    voices.not_stored[i] = RegReadValue(kVoiceSection, character.key, word) ? 0 : 1;
    const std::int32_t gender_switch = character.gender == VoiceGender::Male ? voices.male : voices.female;
    // The stored bit never decides: with the switch on, a stored 0x20001 becomes 1.
    if (gender_switch == 0) word |= kVoiceGenderOff;
    else word &= ~kVoiceGenderOff;
  }
}

}  // namespace tovrane
