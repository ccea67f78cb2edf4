// Effect sounds through a recording player: the cool-down, the volume rule, a quiet request
// that still cools down, a delay that waits while its group is paused, and the ".wav" fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/volume_levels.h"
#include "core/scene3d/effect_runtime.h"
#include "effect/recording_effect.h"
#include "effect/runtime/effect_table.h"
#include "effect/sound/effect_sound.h"
#include "support/program_folder.h"

namespace {
using tovrane::PlayEffectSound;

// One call that reached the player. The path is copied into a string so that it stays valid after
// the call returns.
struct Played {
  std::u16string path;
  LONG volume;
  DWORD flags;
  float gain;
};

class EffectSoundTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ResetEffectRuntime();
    // The levels are shared by the whole program, so they are saved here and put back in TearDown.
    saved_levels_ = tovrane::VolumeLevels();
    tovrane::VolumeLevels().sound = tovrane::kFullVolume;
    // The player captures this fixture and appends to its list, so it must not be called once the
    // fixture is gone. Returning 0 stands for success, which PlayEffectSound passes on.
    tovrane::efEffect::test::SetEffectSoundPlayer([this](const WCHAR* path, LONG volume, DWORD flags, float gain) {
      played_.push_back({path, volume, flags, gain});
      return HRESULT{0};
    });
  }
  void TearDown() override {
    ResetEffectRuntime();
    tovrane::VolumeLevels() = saved_levels_;
    ProgramFolderTest::TearDown();
  }

  std::vector<Played> played_;
  tovrane::ChannelLevels saved_levels_;
};

TEST_F(EffectSoundTest, ASecondRequestWithinTheCooldownIsQuietAndALaterOnePlays) {
  // A result of 0 means the sound was played, and 1 means the request was accepted but nothing
  // plays now.
  EXPECT_EQ(PlayEffectSound(u"se010", 100, 0.0), 0);
  tovrane::UpdateAllEffects(0.03);
  EXPECT_EQ(PlayEffectSound(u"se010", 100, 0.0), 1);
  EXPECT_EQ(PlayEffectSound(u"se011", 100, 0.0), 0);  // another name has its own cool-down
  tovrane::UpdateAllEffects(0.03);
  // At 0.06 s the first request's cool-down is over. The refused request at 0.03 s did not start
  // it again, or this one would be refused too.
  EXPECT_EQ(PlayEffectSound(u"se010", 100, 0.0), 0);
  ASSERT_EQ(played_.size(), 3u);
  EXPECT_EQ(played_[0].flags, 192u);
  EXPECT_EQ(played_[0].gain, 1.0f);
}

// The player's volume runs from -10000, silent, to 0, full, so the expected value is the scaled
// level minus 10000.
struct VolumeCase {
  const char* name;
  int setting;
  std::int32_t percentage;
  std::int32_t inherited;
  LONG expected;
};

class EffectSoundVolumeTest : public EffectSoundTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(EffectSoundVolumeTest, ScalesBySettingPercentageAndInheritedPercentage) {
  const VolumeCase& c = GetParam();
  tovrane::VolumeLevels().sound = c.setting;
  tovrane::EffectTable::Instance().inherited_percentage = c.inherited;
  EXPECT_EQ(PlayEffectSound(u"se020", c.percentage, 0.0), 0);
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(played_[0].volume, c.expected);
}

// Half of 10000 is 5000, which gives -5000. A share of 300 percent would make 30000 and is capped
// at 10000, giving 0, while a negative one counts as 0 and gives -10000. The integer case ends at
// 1944 - 10000 = -8056. The huge case multiplies two 32-bit maxima, so the product needs a wider
// type before the cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectSoundVolumeTest,
    testing::Values(VolumeCase{"HalfInherited", 10000, 100, 50, -5000}, VolumeCase{"CappedAtFull", 10000, 300, 100, 0},
                    VolumeCase{"IntegerSteps", 7777, 33, 77, -8056},  // 7777 x (33 x 77 / 100 = 25) / 100 = 1944
                    VolumeCase{"NegativeIsSilent", 10000, -50, 100, -10000},
                    VolumeCase{"HugeDoesNotWrap", 10000, 2147483647, 2147483647, 0}),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

TEST_F(EffectSoundTest, AQuietRequestStillStartsTheCooldown) {
  tovrane::VolumeLevels().sound = 0;
  EXPECT_EQ(PlayEffectSound(u"se030", 100, 0.0), 1);
  tovrane::VolumeLevels().sound = tovrane::kFullVolume;
  // The level is full again but no time has passed, so only the cool-down started by the silent
  // request can hold this one back.
  EXPECT_EQ(PlayEffectSound(u"se030", 100, 0.0), 1);
  tovrane::EffectTable::Instance().inherited_percentage = 0;
  tovrane::UpdateAllEffects(0.06);
  // A new name has no cool-down, so the 1 here comes from the inherited percentage of 0 alone.
  EXPECT_EQ(PlayEffectSound(u"se031", 100, 0.0), 1);
  EXPECT_TRUE(played_.empty());
}

TEST_F(EffectSoundTest, ADelayedSoundWaitsWhileItsGroupIsPausedAndPlaysOnce) {
  // A delayed request becomes an effect in layer 16 of the table and returns 1, since nothing has
  // played yet.
  EXPECT_EQ(PlayEffectSound(u"se040", 80, 0.5), 1);
  tovrane::EffectTable& table = tovrane::EffectTable::Instance();
  EXPECT_EQ(table.LiveCount(16), 1);
  {
    // Group 2 stands still inside this scope. A full second passes, twice the delay, and none of
    // it may count.
    const tovrane::core::effect_group_scope_t paused(2, false);
    for (int i = 0; i < 10; ++i) tovrane::UpdateAllEffects(0.1);
  }
  EXPECT_TRUE(played_.empty());
  for (int i = 0; i < 4; ++i) tovrane::UpdateAllEffects(0.1);
  EXPECT_TRUE(played_.empty());
  // Four steps made 0.4 s, and two more pass 0.5 s even if the sum rounds low. Exactly one record
  // after both also shows that the sound does not repeat.
  tovrane::UpdateAllEffects(0.1);
  tovrane::UpdateAllEffects(0.1);
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(played_[0].volume, -2000);
  EXPECT_EQ(table.LiveCount(16), 0);
}

TEST_F(EffectSoundTest, ADelayedSoundTakesThePercentageInheritedWhenItWasMade) {
  tovrane::EffectTable::Instance().inherited_percentage = 50;
  PlayEffectSound(u"se041", 100, 0.1);
  // The percentage changes before the sound is due. If it were read when playing, the volume would
  // be 0 and not -5000.
  tovrane::EffectTable::Instance().inherited_percentage = 100;
  for (int i = 0; i < 3; ++i) tovrane::UpdateAllEffects(0.1);
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(played_[0].volume, -5000);
}

TEST_F(EffectSoundTest, TheOggFileIsTakenAndTheWaveFileWhenThereIsNone) {
  // The contents need not be real audio, because the recording player only receives the path.
  WriteLoose("sound/both.ogg", "x");
  WriteLoose("sound/both.wav", "x");
  WriteLoose("sound/wave.wav", "x");
  PlayEffectSound(u"both", 100, 0.0);
  PlayEffectSound(u"wave", 100, 0.0);
  ASSERT_EQ(played_.size(), 2u);
  EXPECT_TRUE(played_[0].path.ends_with(u"sound\\both.ogg")) << std::string(played_[0].path.begin(), played_[0].path.end());
  EXPECT_TRUE(played_[1].path.ends_with(u"sound\\wave.wav")) << std::string(played_[1].path.begin(), played_[1].path.end());
}

TEST_F(EffectSoundTest, WithoutTheRecordingPlayerTheSoundLayerAnswers) {
  // An empty function takes the recording player away, so the request goes on to the real sound
  // layer.
  tovrane::efEffect::test::SetEffectSoundPlayer({});
  // No sound device was opened: the sound layer's failure comes back.
  EXPECT_EQ(PlayEffectSound(u"se050", 100, 0.0), E_FAIL);
}

}  // namespace
