// The story's music over the "MUSIC" window: "MusicNo", the restart flag, stopping with 0, the
// deferral while running ahead and the volume sent under the music level.
#include "script/sound/story_music.h"

#include <gtest/gtest.h>

#include "device/sound/music_player.h"
#include "music_fixture.h"

namespace story_music_test {

using namespace tovrane::script;

namespace {

using StoryMusicTest = voice_test::MusicTest;

// Music is driven here in two ways, through direct calls such as play_music and through script
// commands run as text, and the outcome is read back from the shared music state, the last volume
// sent and the player behind it. Volumes go in as percent and come out on a scale where 10000 is
// full. The number that MusicNo answers changes as soon as a call is made, even when the sound
// itself has to wait.
TEST_F(StoryMusicTest, SameNumberDoesNotRestartUnlessAsked) {
  play_music(3, 1, 100);
  EXPECT_EQ(MusicNo(), 3);
  EXPECT_NE(std::u16string(music_path()).find(u"bgm03a.wav"), std::u16string::npos);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 10000);
  play_music(3, 1, 40);
  EXPECT_EQ(last_music_volume(), 10000);
  // The flag works for one call: with it set, the same number goes through again, 40 percent
  // arrives as 4000, and the flag is back at 0.
  story_music_state().restart_music = 1;
  play_music(3, 1, 40);
  EXPECT_EQ(last_music_volume(), 4000);
  EXPECT_EQ(story_music_state().restart_music, 0);
}

TEST_F(StoryMusicTest, ZeroStopsAndClearsTheNumber) {
  play_music(3, 1, 100);
  play_music(0, 0, 100);
  EXPECT_EQ(MusicNo(), 0);
  EXPECT_FALSE(tovrane::MusicIsPlaying());
}

TEST_F(StoryMusicTest, RunningAheadDefersTheMusic) {
  scene_state().fast_forward = true;
  play_music(4, 2, 70);
  EXPECT_EQ(MusicNo(), 4);
  // No file is chosen while running ahead, so the request lives only in the pending fields.
  EXPECT_EQ(std::u16string(music_path()), u"");
  EXPECT_EQ(story_music_state().pending_music_number, 4);
  EXPECT_EQ(story_music_state().pending_music_mode, 2);
  EXPECT_EQ(story_music_state().pending_music_volume, 70);
  // A fade in this state has no sound to act on and rewrites the pending volume, here from 70 to
  // 30.
  fade_music(30, 1.0);
  EXPECT_EQ(story_music_state().pending_music_volume, 30);
  stop_music_command();
  EXPECT_EQ(story_music_state().pending_music_number, 0);
  EXPECT_EQ(MusicNo(), 0);
}

TEST_F(StoryMusicTest, VolumeIsThePercentOfTheMusicLevel) {
  tovrane::VolumeLevels().music = 8000;
  ASSERT_TRUE(Run("_playmusic(4, 1, 50)"));
  // 50 percent of the level 8000 is 4000, and 25 percent below gives 2000.
  EXPECT_EQ(last_music_volume(), 4000);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 4000);
  ASSERT_TRUE(Run("_volume(25, 0)"));
  EXPECT_EQ(last_music_volume(), 2000);
  ASSERT_TRUE(Run("_stopmusic()"));
  EXPECT_EQ(MusicNo(), 0);
  // Stopping drops the number but leaves the player's volume where it was.
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 2000);
}

TEST_F(StoryMusicTest, AVolumeSentNowReachesThePlayerAndIsKeptForTheNextStop) {
  play_music(3, 1, 100);
  send_music_volume(2500);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 2500);
  EXPECT_EQ(last_music_volume(), 2500);
  stop_music();
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 2500);
}

}  // namespace

}  // namespace story_music_test
