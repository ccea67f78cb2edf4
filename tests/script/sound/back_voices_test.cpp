// The back-voice channels: the shuffled draw order on a fixed seed, the speaker rule with main
// and replayed voices, and the commands' effects on the channels.
#include "script/sound/back_voices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/sound/voice_fixture.h"

namespace {

using tovrane::script::back_voice_channel_at;
using tovrane::script::back_voice_step;

// Drives the back-voice channels by hand: back_voice_start fills a channel's entries, and
// back_voice_step moves its time on by the given seconds. A step draws a voice into current, moves
// it to fading when its speaker talks or the channels are muted, and lowers the voices that fade
// until they are dropped. The channels depend on shared state, namely the scene flags, the
// settings and the list of main voices, so a test sets a flag before the call that has to see it.
// The fixed seed is in place before a channel starts, which makes the draws repeatable; a xorshift
// state must not be all zero, or it would yield nothing but zeros.
class BackVoicesTest : public voice_test::VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    ReadSwitches();
    const xorshift128_t seed{1, 2, 3, 4};
    tovrane::script::test::SetBackVoiceSeed(&seed);
  }
};

TEST_F(BackVoicesTest, EntriesAreDrawnInTheShuffledOrder) {
  for (const char* name : {"Lv_a", "Lv_b", "Lv_c"}) Voice(name);
  tovrane::script::back_voice_start(3, {{u"Lv_a", 100}, {u"", 100}, {u"Lv_b", 100}, {u"Lv_c", 100}});
  auto& channel = back_voice_channel_at(3);
  ASSERT_EQ(channel.entries.size(), 3u);  // the unnamed pair is not kept
  std::vector<std::u16string> drawn;
  for (int i = 0; i < 9; ++i) {
    back_voice_step(3, 0.5);
    ASSERT_NE(channel.current, nullptr) << i;
    drawn.push_back(channel.current_name);
    channel.current->Stop();  // it ends; the next check draws again
  }
  // The order belongs to the seed 1, 2, 3, 4 and changes with any change in how random numbers are
  // used. A voice may follow itself, as Lv_c does here, and nine draws need not be even: Lv_a
  // comes four times, Lv_b three times and Lv_c twice.
  const std::vector<std::u16string> expected{u"Lv_a", u"Lv_c", u"Lv_c", u"Lv_a", u"Lv_b",
                                             u"Lv_b", u"Lv_a", u"Lv_b", u"Lv_a"};
  EXPECT_EQ(drawn, expected);
}

TEST_F(BackVoicesTest, ASpeakingCharacterFadesItsBackVoiceAndResumesAfterwards) {
  Voice("Lv_back");
  Voice("Lv_main", 2205);
  tovrane::script::back_voice_start(1, {{u"Lv_back", 100}});
  auto& channel = back_voice_channel_at(1);
  back_voice_step(1, 0.0);
  ASSERT_NE(channel.current, nullptr);
  tovrane::DSSound* const back = channel.current;
  tovrane::script::play_voice(u"Lv_main", false);
  back_voice_step(1, 0.5);  // the check finds the speaker talking
  EXPECT_EQ(channel.current, nullptr);
  // The step that starts the fade does not lower it yet: its 0.5 seconds would already bring the
  // level to 0 and drop the voice.
  ASSERT_EQ(channel.fading.size(), 1u);
  EXPECT_EQ(channel.fading.front().sound, back);
  back_voice_step(1, 0.25);
  back_voice_step(1, 0.25);  // level 1 - 2 x 0.5 = 0: stopped and dropped
  EXPECT_TRUE(channel.fading.empty());
  EXPECT_EQ(channel.current, nullptr);  // still talking: nothing new yet
  tovrane::script::voice_list().front()->Stop();  // the main voice ends
  back_voice_step(1, 0.5);
  ASSERT_NE(channel.current, nullptr);
  EXPECT_EQ(channel.current_name, u"Lv_back");
}

TEST_F(BackVoicesTest, AReplayedVoiceDoesNotSilenceItsSpeaker) {
  Voice("Lv_back");
  Voice("Lv_main");
  tovrane::script::back_voice_start(1, {{u"Lv_back", 100}});
  auto& channel = back_voice_channel_at(1);
  back_voice_step(1, 0.0);
  // Set before play_voice, so the voice starts as a replay. The steps are otherwise those of the
  // speaking character, but the back voice stays current.
  tovrane::script::scene_state().replaying_voice = true;
  tovrane::script::play_voice(u"Lv_main", false);
  back_voice_step(1, 0.5);
  EXPECT_NE(channel.current, nullptr);
  EXPECT_TRUE(channel.fading.empty());
}

TEST_F(BackVoicesTest, MutedChannelsFadeAndDrawNothing) {
  Voice("Lv_back");
  tovrane::script::back_voice_start(2, {{u"Lv_back", 100}});
  auto& channel = back_voice_channel_at(2);
  back_voice_step(2, 0.0);
  ASSERT_NE(channel.current, nullptr);
  tovrane::Settings().BackMute = 1;
  back_voice_step(2, 0.5);
  EXPECT_EQ(channel.current, nullptr);
  EXPECT_EQ(channel.fading.size(), 1u);
  // Another 0.5 seconds are enough for a whole fade, and still nothing is drawn, so the mute holds
  // back new voices as well as ending the old one.
  back_voice_step(2, 0.5);
  EXPECT_EQ(channel.current, nullptr);
}

TEST_F(BackVoicesTest, StopFadesTheCurrentVoiceAndHaltEndsEverything) {
  Voice("Lv_back");
  tovrane::script::back_voice_start(4, {{u"Lv_back", 100}});
  back_voice_step(4, 0.0);
  // Stopping empties the entries and makes the channel inactive at once, but the voice that sounds
  // is handed to fading and needs further steps to end.
  tovrane::script::back_voice_stop(4);
  auto& channel = back_voice_channel_at(4);
  EXPECT_FALSE(channel.active);
  EXPECT_TRUE(channel.entries.empty());
  ASSERT_EQ(channel.fading.size(), 1u);
  tovrane::script::back_voice_halt(4);
  EXPECT_TRUE(channel.fading.empty());
  // Halting needs no step: the fading voice is released together with its buffer, not merely
  // silenced.
  EXPECT_EQ(platform::test::LiveSoundBufferCount(), 0);
}

TEST_F(BackVoicesTest, FastForwardKeepsANewChannelInactive) {
  tovrane::script::scene_state().fast_forward = true;
  // No voice file is written here: the entry is kept by its name alone, while fast_forward leaves
  // the channel inactive.
  tovrane::script::back_voice_start(5, {{u"Lv_back", 100}});
  EXPECT_FALSE(back_voice_channel_at(5).active);
  EXPECT_EQ(back_voice_channel_at(5).entries.size(), 1u);
}

}  // namespace
