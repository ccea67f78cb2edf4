// The story voices: volumes by row and switch, the stored default, remembered names, playing,
// replay names, "VoicePower", stopping a row's voices and fading.
#include "script/sound/story_voices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "script/sound/voice_fixture.h"

namespace {

using tovrane::DSSound;
using tovrane::script::character_voice_volume;
using tovrane::script::play_voice;
using tovrane::script::voice_list;

// The tests write row values to the registry, load them with ReadSwitches and then ask for volumes
// or play short generated files. A voice name finds its row by its first two letters without
// regard to case, and that row decides the volume and which voices are stopped together. Voices
// that really start are collected in voice_list, which the tests inspect for name, volume and
// status. The order matters: values stored after ReadSwitches do not reach the volumes already
// loaded.
class StoryVoicesTest : public voice_test::VoiceTest {};

struct VolumeCase {
  // Used as the suffix of the generated test's name, so it has to be unique and made of letters,
  // digits or underscores.
  std::string test_name;
  std::u16string voice;
  int expected;
};

class VoiceVolumeTest : public voice_test::VoiceTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VoiceVolumeTest, VolumeOfAName) {
  Store(u"TOLK", 80);
  ReadSwitches();
  EXPECT_EQ(character_voice_volume(GetParam().voice, false), GetParam().expected);
}

// The leading character is decisive: a star gives 0 even though the row has 80, an underscore
// gives 100 without a row, and a code that matches no row gives 0.
INSTANTIATE_TEST_SUITE_P(Names, VoiceVolumeTest,
                         ::testing::Values(VolumeCase{"StoredPercent", u"To_001", 80},
                                           VolumeCase{"CodeIgnoresCase", u"tO_001", 80},
                                           VolumeCase{"StarIsSilent", u"*To_001", 0},
                                           VolumeCase{"UnderscoreIsFull", u"_anyone", 100},
                                           VolumeCase{"NoRowIsSilent", u"Zz_001", 0},
                                           VolumeCase{"EmptyIsSilent", u"", 0}),
                         [](const auto& info) { return info.param.test_name; });

TEST_F(StoryVoicesTest, TheMaleSwitchSilencesTheRowButKeepsItsPercent) {
  Store(u"male", 0);
  Store(u"TOLK", 90);
  ReadSwitches();
  EXPECT_EQ(character_voice_volume(u"To_001", false), 0);
  // The low 16 bits of a row's word hold its percent. They still say 90 while the volume asked for
  // is 0, so turning the switch back on can restore it.
  EXPECT_EQ(tovrane::Voices().words[0] & 0xFFFF, 90u);
  EXPECT_EQ(character_voice_volume(u"Lv_001", false), 100);  // a female row, its default
}

TEST_F(StoryVoicesTest, AMissingRowValueIsWrittenOnceAsFull) {
  ReadSwitches();
  EXPECT_EQ(character_voice_volume(u"Pr_001", false), 100);
  std::uint32_t stored = 0;
  ASSERT_TRUE(RegReadValue(tovrane::kVoiceSection, u"PRELNA", stored));
  EXPECT_EQ(stored, 100u);
  // With the value removed again, the second lookup shows that the row is answered from memory: it
  // gives 100 and writes nothing back.
  ASSERT_TRUE(RegRemoveValue(tovrane::kVoiceSection, u"PRELNA"));
  EXPECT_EQ(character_voice_volume(u"Pr_002", false), 100);
  EXPECT_FALSE(RegValueExists(tovrane::kVoiceSection, u"PRELNA"));
}

TEST_F(StoryVoicesTest, RememberedNamesAreReadOnceAndStoredPerRow) {
  const std::u16string sample = u"Pr_sample";
  // The byte count includes the closing zero and two bytes per character: 9 characters give (9 +
  // 1) * 2 = 20.
  ASSERT_TRUE(RegWriteValue(tovrane::kVoiceSection, u"S_PRELNA", REG_SZ, sample.c_str(),
                            static_cast<DWORD>((sample.size() + 1) * 2)));
  ReadSwitches();
  // Passing true remembers the name for its row; the following call with false leaves it alone, so
  // Vo_010 stays.
  character_voice_volume(u"Vo_010", true);
  character_voice_volume(u"Vo_011", false);
  const auto& names = tovrane::script::voice_sample_names();
  EXPECT_EQ(names.at(2), u"Vo_010");
  EXPECT_EQ(names.at(4), u"Pr_sample");
  // Row 0 had neither a stored sample nor a lookup, so it has no entry at all.
  EXPECT_EQ(names.count(0), 0u);
}

TEST_F(StoryVoicesTest, APlayedVoiceIsListedNamedAndMarked) {
  Store(u"TOLK", 50);
  ReadSwitches();
  Voice("To_001");
  EXPECT_EQ(play_voice(u"To_001", false), 1);
  ASSERT_EQ(voice_list().size(), 1u);
  DSSound* const sound = voice_list().front();
  EXPECT_EQ(*sound->name(), u"To_001");
  EXPECT_EQ(sound->kind, DSSound::kVoice);
  EXPECT_EQ(sound->volume_percent, 50);
  // DirectSound volumes run from -10000 for silence up to 0 for full, so half volume must be below
  // zero.
  EXPECT_LT(sound->volume(), 0);
  EXPECT_NE(sound->GetStatus() & DSBSTATUS_PLAYING, 0u);
  EXPECT_TRUE(tovrane::script::scene_state().voice_started);
  // During a replay the sound gets the prefix "@@", which keeps it apart from the first one of the
  // same name.
  tovrane::script::scene_state().replaying_voice = true;
  EXPECT_EQ(play_voice(u"To_001", false), 1);
  EXPECT_EQ(*voice_list().back()->name(), u"@@To_001");
}

TEST_F(StoryVoicesTest, SilentMissingAndSkippedVoices) {
  ReadSwitches();
  EXPECT_EQ(play_voice(u"*To_001", false), 1);   // silent: handled, nothing plays
  EXPECT_EQ(play_voice(u"Lv_missing", false), 0);  // cannot be opened
  Voice("Lv_001");
  tovrane::script::scene_state().flags.MsgSkipFlag = 1;
  EXPECT_EQ(play_voice(u"Lv_001", false), 1);  // skipping: an existing file is not opened
  EXPECT_TRUE(voice_list().empty());
}

TEST_F(StoryVoicesTest, VoicePowerDoublesTheSamplesInTheMix) {
  ReadSwitches();
  Voice("Lv_001", 22050, 3000);
  // Plays the voice alone and answers the largest absolute sample of 512 mixed frames. Stopping
  // all voices before returning matters, since a voice left over would add to the next
  // measurement.
  const auto peak = [this] {
    EXPECT_EQ(play_voice(u"Lv_001", false), 1);
    const auto mixed = Mix(512);
    tovrane::script::stop_all_voices();
    int most = 0;
    for (const std::int16_t s : mixed) most = std::max(most, std::abs(static_cast<int>(s)));
    return most;
  };
  const int plain = peak();
  tovrane::Settings().VoicePower = 1;
  const int doubled = peak();
  // Guards the division below. The sample 3000 doubled is 6000, well inside 16 bits, so clipping
  // cannot spoil the ratio.
  ASSERT_GT(plain, 0);
  EXPECT_NEAR(static_cast<double>(doubled) / plain, 2.0, 0.02);
}

TEST_F(StoryVoicesTest, StoppingARowLeavesTheOthers) {
  ReadSwitches();
  Voice("To_001");
  Voice("Lv_001");
  play_voice(u"To_001", false);
  play_voice(u"Lv_001", false);
  play_voice(u"to_002", false);  // no file: not listed
  // Only the code at the front counts: "TO_xyz" names no file, yet it stops To_001.
  tovrane::script::stop_character_voices(u"TO_xyz");
  ASSERT_EQ(voice_list().size(), 1u);
  EXPECT_EQ(*voice_list().front()->name(), u"Lv_001");
  tovrane::script::stop_character_voices(u"Zz");  // no row: nothing
  EXPECT_EQ(voice_list().size(), 1u);
}

TEST_F(StoryVoicesTest, TheVoiceTimeIsTheLengthOrTheLongestRemaining) {
  ReadSwitches();
  Voice("Lv_001", 11025);
  // A null name asks for the longest remaining time, which is 0 with nothing playing; a name asks
  // for the file's length, 11025 / 22050 = 0.5 seconds.
  EXPECT_EQ(tovrane::script::voice_time(nullptr), 0.0);
  const std::u16string name = u"Lv_001";
  EXPECT_DOUBLE_EQ(tovrane::script::voice_time(&name), 0.5);
  play_voice(name, false);
  // Nothing has been mixed since the start, so the whole length still remains.
  EXPECT_NEAR(tovrane::script::voice_time(nullptr), 0.5, 1e-6);
}

TEST_F(StoryVoicesTest, FadingTakesEveryVoiceToTheSameLevel) {
  Store(u"LORVANE", 100);
  Store(u"VORELIA", 40);
  ReadSwitches();
  Voice("Lv_001");
  Voice("Vo_001");
  play_voice(u"Vo_001", false);
  play_voice(u"Lv_001", false);
  // The rows begin at 100 and 40 percent, so the equal volumes further down can only come from the
  // fade.
  EXPECT_NE(voice_list()[0]->volume(), voice_list()[1]->volume());
  tovrane::script::fade_voices(50, 1.0);
  // 100 steps of 10 ms make up the fade's full second, and each step lets the sound timers fire.
  for (int step = 0; step < 100; ++step) Advance(10);
  EXPECT_EQ(voice_list()[0]->volume(), voice_list()[1]->volume());
  // The percent is taken of the voice level and then moved onto the scale that ends at 0: a level
  // of 8000 would give 4000 - 10000 = -6000.
  EXPECT_EQ(voice_list()[0]->volume(), 50 * tovrane::script::effective_voice_level() / 100 - 10000);
  EXPECT_EQ(voice_list()[0]->volume_percent, 50);
}

TEST_F(StoryVoicesTest, TheSettingsDialogChangesARow) {
  Store(u"VORELIA", 70);
  ReadSwitches();
  // The percent is capped, so 250 becomes 100.
  tovrane::script::set_character_voice(0x411, 250, true);
  EXPECT_EQ(character_voice_volume(u"Vo_001", false), 100);
  // Switched off, the row is silent but keeps its 30 percent in the low half of its word.
  tovrane::script::set_character_voice(0x411, 30, false);
  EXPECT_EQ(character_voice_volume(u"Vo_001", false), 0);
  EXPECT_EQ(tovrane::Voices().words[2] & 0xFFFF, 30u);
  EXPECT_EQ(tovrane::script::character_voice_row_count(), 6);
}

TEST_F(StoryVoicesTest, AFlaggedRowCountsAsHeardOnlyOnceItsValueIsStored) {
  ReadSwitches();
  EXPECT_FALSE(tovrane::script::is_once_play_voice(u"Qu_001"));
  EXPECT_TRUE(tovrane::script::is_once_play_voice(u"To_001"));  // not flagged
  // No ReadSwitches follows, so the answer depends on the stored value itself and not on the
  // switches loaded earlier.
  Store(u"QUELLORIN", 100);
  EXPECT_TRUE(tovrane::script::is_once_play_voice(u"qu_001"));
}

}  // namespace
