// Volume levels, the channel levels and the volume limits.
#include "app/settings/volume_levels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/settings/settings_values.h"

namespace {

// Checks how the master, channel and mute settings turn into volumes, and how registered limits
// then scale them. Settings, computed levels and limits are global, so the fixture puts them back
// after each test. The limits are also reset beforehand, which makes their identifiers start at 1
// again.
class VolumeLevels : public ::testing::Test {
 protected:
  void SetUp() override { tovrane::test::ResetVolumeLimits(); }
  void TearDown() override {
    tovrane::test::ResetVolumeLimits();
    tovrane::Settings() = {};
    tovrane::VolumeLevels() = {};
  }
};

TEST_F(VolumeLevels, HalfMasterAndHalfChannelGiveAQuarterOfTheGain) {
  tovrane::Settings().MasterVolume = 50;
  tovrane::Settings().MusicVolume = 50;
  tovrane::Settings().SoundVolume = 50;
  tovrane::ComputeChannelLevels();
  // Music is linear in the gain, 0.5 x 0.5 x 10000 = 2500, whereas the same gain on the sound
  // channel goes through the logarithmic scale.
  EXPECT_EQ(tovrane::VolumeLevels().music, 2500);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 8002);  // 10000 + trunc(3320 x log10 0.25)
}

TEST_F(VolumeLevels, MutesSilenceTheirChannelAndTheMasterMuteAll) {
  tovrane::Settings().VoiceMute = 1;
  tovrane::ComputeChannelLevels();
  EXPECT_EQ(tovrane::VolumeLevels().voice, 0);
  EXPECT_EQ(tovrane::VolumeLevels().voice_copy, 0);
  EXPECT_GT(tovrane::VolumeLevels().back, 0);
  tovrane::Settings().MasterMute = 1;
  // The levels are stored results, so they are computed again after the mute has changed.
  tovrane::ComputeChannelLevels();
  EXPECT_EQ(tovrane::VolumeLevels().music, 0);
  EXPECT_EQ(tovrane::VolumeLevels().sound, 0);
  EXPECT_EQ(tovrane::VolumeLevels().back, 0);
}

TEST_F(VolumeLevels, EffectiveVolumesFollowMasterChannelAndTheirPercentage) {
  tovrane::Settings().MasterVolume = 50;
  tovrane::Settings().SoundVolume = 95;
  // These functions work from the settings directly, without ComputeChannelLevels: 0.5 x 0.95 =
  // 0.475 at 100 %, and half of that at 50 %.
  EXPECT_EQ(tovrane::GetSoundVolume(100), tovrane::gain_to_volume(0.475));
  EXPECT_EQ(tovrane::GetSoundVolume(50), tovrane::gain_to_volume(0.2375));
  EXPECT_EQ(tovrane::GetMusicVolume(100), 1750);  // 35 % of 50 %
  EXPECT_EQ(tovrane::GetMusicVolume(0), 0);
  EXPECT_EQ(tovrane::GetVoiceVolume(-20), 0);
  EXPECT_EQ(tovrane::GetBackVoiceVolume(std::nan("")), 0);
  EXPECT_EQ(tovrane::GetMusicVolume(std::nan("")), 0);
  tovrane::Settings().MasterVolume = 250;  // not limited when read: the gain stops at 1
  EXPECT_EQ(tovrane::GetVoiceVolume(100), 10000);
  EXPECT_EQ(tovrane::GetMusicVolume(1e300), 10000);
  tovrane::Settings().BackMute = 1;
  EXPECT_EQ(tovrane::GetBackVoiceVolume(100), 0);
}

TEST_F(VolumeLevels, GainsMapOntoTheLogarithmicScale) {
  EXPECT_EQ(tovrane::gain_to_volume(0.0), 0);
  EXPECT_EQ(tovrane::gain_to_volume(-1.0), 0);
  EXPECT_EQ(tovrane::gain_to_volume(1.0), 10000);
  // One tenth of the gain costs 3320 steps, since 3320 x log10 0.1 = -3320 and 10000 - 3320 =
  // 6680.
  EXPECT_EQ(tovrane::gain_to_volume(0.1), 6680);
  // Nine tenfold steps down would give 10000 - 9 x 3320 = -19880, so the result is held at 0.
  EXPECT_EQ(tovrane::gain_to_volume(1e-9), 0);
  EXPECT_EQ(tovrane::gain_to_volume(std::nan("")), 0);
}

TEST_F(VolumeLevels, TheStrongestMusicLimitWinsUntilItIsRemoved) {
  tovrane::VolumeLevels().music = 8000;
  EXPECT_EQ(tovrane::get_scaled_volume(), 8000);
  // The flags after the factor choose what the limit covers, first the music and then the other
  // sounds.
  const int half = tovrane::AddVolumeLimit(0.5, true, false);
  EXPECT_EQ(tovrane::get_scaled_volume(), 4000);
  const int fifth = tovrane::AddVolumeLimit(0.2, true, false);
  // Only the smallest factor applies, 8000 x 0.2 = 1600; multiplying both factors would give 800.
  EXPECT_EQ(tovrane::get_scaled_volume(), 1600);
  EXPECT_NE(half, fifth);
  tovrane::RemoveVolumeLimit(fifth);
  EXPECT_EQ(tovrane::get_scaled_volume(), 4000);
  tovrane::RemoveVolumeLimit(half);
  EXPECT_EQ(tovrane::get_scaled_volume(), 8000);
  EXPECT_FALSE(tovrane::GetMasterVolumeState().music_limited);
}

TEST_F(VolumeLevels, AFactorAboveOneIsStoredAsOneAndLimitsNothing) {
  const int id = tovrane::AddVolumeLimit(1.5, true, true);
  EXPECT_NE(id, 0);
  const tovrane::MasterVolumeState state = tovrane::GetMasterVolumeState();
  EXPECT_FALSE(state.music_limited);
  EXPECT_FALSE(state.others_limited);
  EXPECT_EQ(tovrane::scale_volume(7000), 7000);
}

TEST_F(VolumeLevels, AFactorThatIsNotANumberIsRefused) {
  // 0 is the answer for a refused limit, which is free for that use because identifiers start at
  // 1.
  EXPECT_EQ(tovrane::AddVolumeLimit(std::nan(""), true, true), 0);
  EXPECT_FALSE(tovrane::GetMasterVolumeState().others_limited);
}

TEST_F(VolumeLevels, OtherSoundsAreScaledInGain) {
  tovrane::AddVolumeLimit(0.1, false, true);
  EXPECT_FALSE(tovrane::GetMasterVolumeState().music_limited);
  EXPECT_EQ(tovrane::scale_volume(10000), 6680);  // full gain x 0.1
  EXPECT_EQ(tovrane::scale_volume(0), 0);
  // 6680 stands for a gain of 0.1, so the limited gain is 0.01 and the level 10000 - 2 x 3320 =
  // 3360. The tolerance of 1 allows for rounding on the way through the gain.
  EXPECT_NEAR(tovrane::scale_volume(6680), 3360, 1);  // 0.1 x 0.1
}

TEST_F(VolumeLevels, ALimitsFactorChangesInPlaceClampedAndANanOrUnknownLimitChangesNothing) {
  tovrane::VolumeLevels().music = 8000;
  // A factor of 1 limits nothing yet, but it gives an identifier whose factor can be lowered
  // later.
  const int id = tovrane::AddVolumeLimit(1.0, true, false);
  EXPECT_EQ(tovrane::get_scaled_volume(), 8000);
  tovrane::SetVolumeLimit(id, 0.25);
  EXPECT_EQ(tovrane::get_scaled_volume(), 2000);
  tovrane::SetVolumeLimit(id, std::nan(""));
  tovrane::SetVolumeLimit(0, 0.0);
  tovrane::SetVolumeLimit(id + 1, 0.0);  // never registered
  EXPECT_EQ(tovrane::get_scaled_volume(), 2000);
  // -3.0 is raised to 0 and silences the music; 1.7 below is lowered to 1, after which the music
  // no longer counts as limited.
  tovrane::SetVolumeLimit(id, -3.0);
  EXPECT_EQ(tovrane::get_scaled_volume(), 0);
  tovrane::SetVolumeLimit(id, 1.7);
  EXPECT_EQ(tovrane::get_scaled_volume(), 8000);
  EXPECT_FALSE(tovrane::GetMasterVolumeState().music_limited);
  tovrane::RemoveVolumeLimit(id);
  tovrane::SetVolumeLimit(id, 0.0);  // removed: nothing to change
  EXPECT_EQ(tovrane::get_scaled_volume(), 8000);
}

TEST_F(VolumeLevels, IdentifiersCountUpFromOne) {
  EXPECT_EQ(tovrane::AddVolumeLimit(0.5, true, false), 1);
  EXPECT_EQ(tovrane::AddVolumeLimit(0.5, true, false), 2);
  tovrane::RemoveVolumeLimit(0);  // nothing
  EXPECT_TRUE(tovrane::GetMasterVolumeState().music_limited);
}

}  // namespace
