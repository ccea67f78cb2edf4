// The voice switches set the gender bit of each character's voice word.
#include "app/settings/voice_switches.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "platform/kernel/registry.h"
#include "support/temp_home.h"
#include "tlib/sys/registry_settings.h"

namespace {

void Store(const WCHAR* name, const std::uint32_t value) {
  ASSERT_TRUE(RegWriteValue(tovrane::kVoiceSection, name, REG_DWORD, &value, sizeof value));
}

TEST(VoiceSwitches, TheFemaleSwitchOffMarksEveryFemaleCharacterButNotTheMale) {
  const test_support::TempHome home;
  tovrane::Voices() = {};
  Store(u"female", 0);
  Store(u"LORVANE", 80);
  Store(u"TOLK", 70 | tovrane::kVoiceGenderOff);  // a stale bit is cleared while "male" is on
  tovrane::ReadVoiceSwitches();
  const tovrane::VoiceSwitches& v = tovrane::Voices();
  EXPECT_EQ(v.words[0], 70u);
  EXPECT_EQ(v.words[1], 80u | tovrane::kVoiceGenderOff);
  for (std::size_t i = 2; i < v.words.size(); ++i) EXPECT_EQ(v.words[i], tovrane::kVoiceGenderOff) << i;
  EXPECT_EQ(v.not_stored[0], 0);
  EXPECT_EQ(v.not_stored[1], 0);
  EXPECT_EQ(v.not_stored[2], 1);
  tovrane::Voices() = {};
}

}  // namespace
