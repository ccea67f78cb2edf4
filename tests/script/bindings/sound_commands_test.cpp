// The music, sound and voice commands through their bindings on the test's sound device: the
// attenuation of a script volume, "MusicNo" (no restart of the same number, 0 stops and stores 0,
// a replay remembers), sounds in a replay (only loops), the named and unnamed negative modes,
// stopping every loop, voices faded together, the once-heard speakers, channel 0 and unknown
// back-voice channels, and voices in a replay.
#include "script/bindings/story_commands.h"
#include "script/bindings/voice_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/volume_levels.h"
#include "device/sound/music_player.h"
#include "script/sound/back_voices.h"
#include "script/sound/sound_limit.h"
#include "script/sound/story_music.h"
#include "script/sound/story_sounds.h"
#include "script/sound/story_voices.h"
#include "script/sound/music_fixture.h"

namespace sound_commands_test {

using namespace tovrane::script;

namespace {

// Script commands start, fade and stop sounds here, and the tests then look at the lists of
// looping sounds, voices and back-voice players. A replay is simulated by setting fast_forward in
// the scene state. Fades need time to pass, so a test calls Advance repeatedly before it reads a
// final volume. Volume levels and voice settings are shared state and must be in place before the
// command that uses them.
class SoundCommandsTest : public voice_test::MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    tovrane::VolumeLevels().sound = tovrane::kFullVolume;
    Tone("sound/se.wav");
  }
  void TearDown() override {
    // A test may end with a loop still running, and looping_sounds() is counted by others, so the
    // loops are stopped before the base fixture is torn down.
    stop_all_looping_sounds();
    MusicTest::TearDown();
  }
};

TEST_F(SoundCommandsTest, TheSameMusicNumberDoesNotRestartAndZeroStops) {
  ASSERT_TRUE(Run("_playmusic(3, 1, 100)"));
  EXPECT_EQ(MusicNo(), 3);
  EXPECT_EQ(last_music_volume(), 10000);
  // The volume differs on purpose: a restart at 40 percent would show in last_music_volume(),
  // which has to stay at 10000.
  ASSERT_TRUE(Run("_playmusic(3, 1, 40)"));
  EXPECT_EQ(last_music_volume(), 10000) << "no restart";
  ASSERT_TRUE(Run("_playmusic(0, 0, 100)"));
  EXPECT_EQ(MusicNo(), 0);
  EXPECT_FALSE(tovrane::MusicIsPlaying());
  scene_state().fast_forward = true;
  ASSERT_TRUE(Run("_playmusic(4, 2, 70)"));
  EXPECT_EQ(MusicNo(), 4) << "a replay remembers the music and its number";
  EXPECT_FALSE(tovrane::MusicIsPlaying());
  EXPECT_EQ(story_music_state().pending_music_number, 4);
}

TEST_F(SoundCommandsTest, ASoundsAttenuationIsItsPercentOfTheChannelLevel) {
  tovrane::VolumeLevels().sound = 8000;
  ASSERT_TRUE(Run("_playsound('se', 'half', 50, 1)"));
  ASSERT_EQ(looping_sounds().size(), 1u);
  // The percentage is taken from the scaled level before 10000 is subtracted. If the scaled level
  // were 9000, half of it would be 4500 and the volume -5500.
  EXPECT_EQ(looping_sounds().front().sound->volume(), 50 * tovrane::scale_volume(8000) / 100 - 10000);
  ASSERT_TRUE(Run("_fadesound('HALF', 10, 1)"));
  EXPECT_EQ(looping_sounds().front().sound->volume_percent, 50) << "the name is matched exactly";
  ASSERT_TRUE(Run("_fadesound('half', 10, 1)"));
  EXPECT_EQ(looping_sounds().front().sound->volume_percent, 10);
  // volume_percent holds the fade's target at once, while volume() is compared only after these
  // steps have let the fade finish.
  for (int step = 0; step < 100; ++step) Advance(10);
  EXPECT_EQ(looping_sounds().front().sound->volume(), 10 * tovrane::scale_volume(8000) / 100 - 10000);
}

TEST_F(SoundCommandsTest, NegativeModesLoopNamedSoundsAndAReplayStartsOnlyLoops) {
  // Both calls ask for a loop with mode -1, but only the named one joins the list; a loop needs a
  // name by which it can be faded or stopped later.
  ASSERT_TRUE(Run("_playsound('se', 'rain', 100, -1) _playsound('se', '', 100, -1)"));
  ASSERT_EQ(looping_sounds().size(), 1u);
  EXPECT_EQ(looping_sounds().front().name, u"rain");
  scene_state().fast_forward = true;
  ASSERT_TRUE(Run("_playsound('se', 'once', 100, 0) _playsound('se', 'wind', 100, 1)"));
  EXPECT_EQ(DSSound_Find(u"once"), nullptr);
  EXPECT_NE(DSSound_Find(u"wind"), nullptr);
  EXPECT_EQ(looping_sounds().size(), 2u);
  // An empty name stops every loop, both the one started before the replay and the one started
  // during it.
  ASSERT_TRUE(Run("_stopsound('')"));
  EXPECT_TRUE(looping_sounds().empty());
  EXPECT_EQ(DSSound_Find(u"wind"), nullptr);
  tovrane::VolumeLevels().sound = 0;
  // The replay is switched off again so that the sound level of 0 alone accounts for the missing
  // sound.
  scene_state().fast_forward = false;
  ASSERT_TRUE(Run("_playsound('se', 'mute', 100, 1)"));
  EXPECT_EQ(DSSound_Find(u"mute"), nullptr) << "nothing plays at a sound level of 0";
}

TEST_F(SoundCommandsTest, TwoVoicesFadeTowardOneLevel) {
  // The two speakers get different stored levels before ReadSwitches(), so their voices start at
  // different volumes. That makes the equal volumes after the fade meaningful.
  Store(u"LORVANE", 100);
  Store(u"VORELIA", 40);
  ReadSwitches();
  Voice("Lv_001");
  Voice("Vo_001");
  ASSERT_TRUE(Run("_playvoice('Vo_001', false) _playvoice('Lv_001', false)"));
  ASSERT_EQ(voice_list().size(), 2u);
  EXPECT_NE(voice_list()[0]->volume(), voice_list()[1]->volume());
  ASSERT_TRUE(Run("_fadevoice(50, 1)"));
  for (int step = 0; step < 100; ++step) Advance(10);
  for (tovrane::DSSound* const voice : voice_list()) {
    EXPECT_EQ(voice->volume_percent, 50);
    EXPECT_EQ(voice->volume(), 50 * effective_voice_level() / 100 - 10000);
  }
}

TEST_F(SoundCommandsTest, AFlaggedSpeakerIsHeardOnlyOnceTheVoiceSectionHoldsItsValue) {
  ReadSwitches();
  EXPECT_EQ(Evaluate("_is_onceplayvoice('Qu_001')"), "false");
  EXPECT_EQ(Evaluate("_is_onceplayvoice('To_001')"), "true") << "not flagged";
  EXPECT_EQ(Evaluate("_is_onceplayvoice(nil)"), "true") << "no row: the table's end, flag 0";
  // The stored value counts without another ReadSwitches(), and the lower-case file name still
  // finds its speaker.
  Store(u"QUELLORIN", 100);
  EXPECT_EQ(Evaluate("_is_onceplayvoice('qu_001')"), "true");
}

TEST_F(SoundCommandsTest, ChannelZeroAndUnknownChannelsChangeNothing) {
  Voice("Vo_001");
  // Two flags follow the channel, then pairs of a voice name and a number. Only the first pair has
  // a name, so a valid channel ends up with one entry.
  const std::string pairs = ", false, false, 'Vo_001', 80, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0, "
                            "nil, 0, nil, 0)";
  ASSERT_TRUE(Run("_backvoice(0" + pairs));
  EXPECT_TRUE(voice_players().empty());
  // The same arguments work on channel 2, so it was the channel number 0 that made the first call
  // do nothing.
  ASSERT_TRUE(Run("_backvoice(2" + pairs));
  ASSERT_TRUE(Run("_stopbackvoice(5)"));
  // Stopping a channel that was never started must not create a player for it.
  EXPECT_EQ(voice_players().count(5), 0u);
  ASSERT_EQ(voice_players().count(2), 1u);
  EXPECT_TRUE(voice_players().at(2).active);
  EXPECT_EQ(voice_players().at(2).entries.size(), 1u);
}

TEST_F(SoundCommandsTest, AVoiceInAReplayAnswersTrueAndIsNotHeard) {
  Voice("Vo_001");
  scene_state().fast_forward = true;
  EXPECT_EQ(Evaluate("_playvoice('Vo_001', true)"), "true");
  EXPECT_TRUE(voice_list().empty());
}

}  // namespace

}  // namespace sound_commands_test
