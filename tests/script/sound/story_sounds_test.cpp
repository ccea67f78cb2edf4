// The story's sound effects: looping by name, one-shot sounds, replacement by name, the
// run-ahead's loops only, and stopping all loops or one name.
#include "script/sound/story_sounds.h"

#include <gtest/gtest.h>

#include "script/sound/sound_limit.h"
#include "voice_fixture.h"

namespace story_sounds_test {

using namespace tovrane::script;

namespace {

// One second of a constant sample is written as "se", and the tests play it under different names
// and loop counts. A sound that has a name and a nonzero loop count enters looping_sounds, where
// the tests look for it, while DSSound_Find also reaches one-shot sounds. The list outlives a
// single test, so teardown empties it while the sound device of the base frame still exists.
class StorySoundsTest : public voice_test::VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    std::vector<std::uint8_t> data;
    // 22050 mono samples at 22050 Hz last one second, long enough for a one-shot sound to be found
    // again right after it starts.
    for (int i = 0; i < 22050; ++i) test_support::PutLe16(data, 3000);
    const auto file = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose("sound/se.wav", std::string(file.begin(), file.end()));
  }
  void TearDown() override {
    stop_all_looping_sounds();
    VoiceTest::TearDown();
  }
};

TEST_F(StorySoundsTest, NamedNegativeLoopLoopsAndUnnamedPlaysOnce) {
  play_sound(u"se", u"rain", 100, -1);
  ASSERT_EQ(looping_sounds().size(), 1u);
  EXPECT_EQ(looping_sounds().front().name, u"rain");
  // Without a name there is nothing to replace or stop the sound by later, so the loop count -1 is
  // not honoured and the list stays at one entry.
  play_sound(u"se", u"", 100, -1);
  EXPECT_EQ(looping_sounds().size(), 1u);
}

TEST_F(StorySoundsTest, SecondSoundOfOneNameReplacesTheFirst) {
  play_sound(u"se", u"rain", 100, 1);
  // The old pointer is kept for comparison only; after the next call it must not be dereferenced.
  tovrane::DSSound* const first = looping_sounds().front().sound;
  play_sound(u"se", u"rain", 50, 1);
  ASSERT_EQ(looping_sounds().size(), 1u);
  EXPECT_NE(looping_sounds().front().sound, first);
  EXPECT_EQ(looping_sounds().front().volume, 50);
}

TEST_F(StorySoundsTest, RunningAheadStartsOnlyLoops) {
  tovrane::script::scene_state().fast_forward = true;
  play_sound(u"se", u"once", 100, 0);
  EXPECT_EQ(DSSound_Find(u"once"), nullptr);
  play_sound(u"se", u"loop", 100, 1);
  EXPECT_NE(DSSound_Find(u"loop"), nullptr);
}

TEST_F(StorySoundsTest, EmptyStopEndsLoopsWhileOneShotPlaysOn) {
  play_sound(u"se", u"loop", 100, 1);
  play_sound(u"se", u"shot", 100, 0);
  // The empty name ends the loops yet answers 0, unlike a stop by name, which answers how many it
  // ended.
  EXPECT_EQ(stop_sound(u""), 0);
  EXPECT_TRUE(looping_sounds().empty());
  EXPECT_EQ(DSSound_Find(u"loop"), nullptr);
  EXPECT_NE(DSSound_Find(u"shot"), nullptr);
}

TEST_F(StorySoundsTest, NamedStopAnswersItsCount) {
  play_sound(u"se", u"loop", 100, 1);
  EXPECT_EQ(stop_sound(u"loop"), 1);
  EXPECT_EQ(stop_sound(u"loop"), 0);
}

TEST_F(StorySoundsTest, FadeKeepsTheScriptVolume) {
  play_sound(u"se", u"loop", 100, 1);
  fade_sound(u"loop", 30, 1.0);
  // The fade's target can be read from the sound at once, before the clock moves.
  EXPECT_EQ(looping_sounds().front().sound->volume_percent, 30);
  fade_sound(u"missing", 30, 1.0);  // nothing to find: nothing happens
}

}  // namespace

}  // namespace story_sounds_test
