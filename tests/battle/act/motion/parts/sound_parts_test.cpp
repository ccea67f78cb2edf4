// The sound, voice, appearance and screen parts on the rig: which sound a critical blow plays,
// who speaks a voice part, the flashes, the regard's end, the music and darkness requests, the
// timed scale's return and the read-ahead list taken once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/action/action_fixture.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"
#include "battle/act/timing.h"
#include "battle/presentation/actor/actor.h"

namespace sound_parts_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using action_fixture::kFrame;
using tovrane::gameid::UNIT_ID;

// Builds single motion parts with their default fields, changes a few by hand, emits them behind
// one waiting node and checks what comes of it. The followers of that node show at once what a
// part has queued, so they are read before any frame runs. The recorded sounds, the recorded
// cockpit calls and the actors' scale show the effect itself, so those checks come after Steps.
// SetUp gives each test its own action and node, and the fields set on the action decide whether a
// part queues anything.
class SoundParts : public action_fixture::ActionTest {
 protected:
  void SetUp() override {
    // The base goes first, because MakeAction and Iface come from it and the lines below already
    // use them.
    ActionTest::SetUp();
    action = MakeAction();
    // A wait of zero seconds gives the parts a node to hang on without adding a delay of its own.
    head = Iface().root()->push(Iface().wait_time(0.0));
  }
  template <class Part>
  static Part Made() {
    // A cursor over no arguments makes the part's constructor fall back to its defaults, so a test
    // sets only the fields it is about.
    act::arg_cursor args(nullptr, nullptr, 0);
    return Part(args);
  }
  // Both handles of the pair are head, so whatever a part pushes directly becomes a follower of
  // head. Nothing runs here; frames pass only in Steps.
  void Emit(const act::part_t& part) { part.emit({head, head}, Iface(), *action, 0.0, timing, motion, false); }
  // Lists every subject as effective, whatever its result. The entries are pointers into
  // action->subjects, so later changes to a subject are seen through them, but growing that vector
  // would leave them dangling.
  void Effective() {
    action->effective.clear();
    for (act::subject_t& subject : action->subjects) action->effective.push_back(&subject);
  }
  std::vector<std::string> CallsStarting(const std::string& prefix) const {
    std::vector<std::string> found;
    // rfind with position 0 can match only at the very start, so a call that merely contains the
    // prefix further on is not counted.
    for (const std::string& call : cockpit_calls.calls)
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }

  std::unique_ptr<act::action_t> action;
  ui::node_handle_t head;
  act::timing_t timing;
  act::motion_t motion;
};

TEST_F(SoundParts, ACriticalSoundPlaysTheBlowsOwnSoundOnlyWithoutAStrongHit) {
  act::se_t se = Made<act::se_t>();
  se.sound = tovrane::make_u8string("ab001", 5);
  se.volume = 0.5f;
  se.critical = true;
  Effective();
  Emit(se);  // result 2, not critical: its own sound
  // The effective list points at this same subject, so raising the result from 2 to 3 is enough
  // for the next emission to pick the critical sound; the list need not be rebuilt.
  action->subjects.front().result = 3;
  Emit(se);
  // The subject still has result 3; the user flag alone turns ef073 into sb022.
  action->user_flag = 1;
  Emit(se);
  Steps(2 * kFrame);
  ASSERT_EQ(rig_->sounds.plays.size(), 3u);
  EXPECT_EQ(rig_->sounds.plays[0].name, u"ab001");
  EXPECT_FLOAT_EQ(rig_->sounds.plays[0].volume, 0.5f);
  EXPECT_EQ(rig_->sounds.plays[1].name, u"ef073");
  // The critical sound plays at full volume: the 0.5 set on the part applies to its own sound
  // only.
  EXPECT_FLOAT_EQ(rig_->sounds.plays[1].volume, 1.0f);
  EXPECT_EQ(rig_->sounds.plays[2].name, u"sb022");
}

TEST_F(SoundParts, ACriticalFlagAloneCountsAndAPlainPartIgnoresIt) {
  act::se_t se = Made<act::se_t>();
  se.sound = tovrane::make_u8string("ab001", 5);
  // The result stays as the fixture made it, so the critical flag is the only thing that can
  // select ef073 below.
  action->subjects.front().critical = true;
  Effective();
  Emit(se);  // the part does not ask for the critical sound
  se.critical = true;
  Emit(se);
  Steps(2 * kFrame);
  EXPECT_EQ(NamedSounds(), (std::vector<std::u16string>{u"ab001", u"ef073"}));
}

TEST_F(SoundParts, AVoiceIsSilencedByItsSpeakerOnlyAndAnUnknownKindStillSpeaks) {
  act::voice_t voice = Made<act::voice_t>();
  voice.voice = 12;
  action->user.silenced = true;
  Emit(voice);  // speaker 0: the silenced user
  voice.speaker = action_fixture::kUserKind;
  Emit(voice);  // the user's own kind
  action->subjects.front().silenced = true;
  voice.speaker = action_fixture::kSubjectKind;
  Emit(voice);  // the silenced subject
  // Three emissions have queued nothing so far. This must be read before the fourth, which does
  // queue a voice.
  EXPECT_TRUE(head->followers().empty());
  voice.speaker = 77;  // no subject has it
  Emit(voice);
  Steps(2 * kFrame);
  ASSERT_EQ(rig_->sounds.plays.size(), 1u);
  ASSERT_EQ(rig_->sounds.plays[0].voices.size(), 1u);
  EXPECT_EQ(rig_->sounds.plays[0].voices[0].id, 12u);
  EXPECT_EQ(rig_->sounds.plays[0].voices[0].speaker, 77u);
}

TEST_F(SoundParts, ASpeakingUserSpeaksAsItsKind) {
  act::voice_t voice = Made<act::voice_t>();
  voice.voice = 4;
  Emit(voice);
  Steps(2 * kFrame);
  ASSERT_EQ(rig_->sounds.plays.size(), 1u);
  ASSERT_EQ(rig_->sounds.plays[0].voices.size(), 1u);
  EXPECT_EQ(rig_->sounds.plays[0].voices[0].speaker, static_cast<std::uint32_t>(action_fixture::kUserKind));
}

TEST_F(SoundParts, TheValetsFlashOnePerValetAndNoneWithoutValets) {
  const act::valets_flash_t flash = Made<act::valets_flash_t>();
  Emit(flash);
  EXPECT_TRUE(head->followers().empty());
  // Two valets give two followers side by side behind head, one for each.
  action->valets = {UNIT_ID{1}, UNIT_ID{2}};
  Emit(flash);
  EXPECT_EQ(head->followers().size(), 2u);
}

TEST_F(SoundParts, TheRegardEndsOnlyOnAFlaggedSubjectAndThenTheCameraGoesThere) {
  const act::end_regard_t regard = Made<act::end_regard_t>();
  Emit(regard);
  EXPECT_TRUE(head->followers().empty());
  action->subjects.front().display = 0x01;
  Emit(regard);
  ASSERT_EQ(head->followers().size(), 1u);
  EXPECT_EQ(head->followers().front()->followers().size(), 1u);  // the camera after the end
}

TEST_F(SoundParts, TheMusicResumesInModesOneAndTwoOnly) {
  act::resume_music_t music = Made<act::resume_music_t>();
  // Values on both sides of the valid pair, so neither a plain non-zero test nor an upper bound
  // alone would pass.
  for (const std::int32_t mode : {0, 3, -1}) {
    music.mode = mode;
    Emit(music);
  }
  EXPECT_TRUE(head->followers().empty());
  music.mode = 2;
  Emit(music);
  Steps(2 * kFrame);
  EXPECT_EQ(CallsStarting("stop_music").size(), 1u);  // the callback's second form
  // Mode 2 is tried first so that this check runs before mode 1 has asked for a fade.
  EXPECT_TRUE(CallsStarting("fade_music").empty());
  music.mode = 1;
  Emit(music);
  Steps(2 * kFrame);
  EXPECT_EQ(CallsStarting("fade_music").size(), 1u);  // its first form
}

TEST_F(SoundParts, DarknessWithoutArgumentsIsHalfAndLiftsAtOnce) {
  Emit(Made<act::dark_t>());
  Steps(2 * kFrame);
  EXPECT_EQ(CallsStarting("darkness make"), (std::vector<std::string>{"darkness make 0.5"}));
  EXPECT_EQ(CallsStarting("darkness release"), (std::vector<std::string>{"darkness release 0.5"}));
}

TEST_F(SoundParts, DarknessHoldsForItsSecondField) {
  act::dark_t dark = Made<act::dark_t>();
  dark.level = 0.25;
  dark.fade = 0.5;
  Emit(dark);
  Steps(0.25);
  // The request carries one minus the level: 1 - 0.25 = 0.75. The default level of 0.5 gives 0.5
  // either way, so only this test tells the two apart.
  EXPECT_EQ(CallsStarting("darkness make"), (std::vector<std::string>{"darkness make 0.75"}));
  EXPECT_TRUE(CallsStarting("darkness release").empty());
  // The first 0.25 s lie inside the hold of 0.5 s; this brings the total to 0.75 s, past its end.
  Steps(0.5);
  EXPECT_EQ(CallsStarting("darkness release").size(), 1u);
}

TEST_F(SoundParts, AScaleWithANegativeOutTimeReturnsOverItsShareBeforeTheEnd) {
  act::scale_t scale = Made<act::scale_t>();
  scale.others = scale.others_alt = scale.others_multi = false;  // the user only
  scale.scale = 2.0f;
  scale.duration = 2.0;
  scale.in_time = 0.25;
  scale.out_time = -0.25;  // a quarter of the duration: 0.5 s
  Emit(scale);
  const std::shared_ptr<ui::actor_t> user = Actor(1);
  ASSERT_TRUE(user);
  // With a duration of 2.0 s and a return of 0.5 s, the way back starts at 1.5 s. One frame before
  // that the scale is still full, a quarter of a second later it lies between 2 and 1, and after
  // the last steps it is back at 1.
  Steps(1.5 - kFrame);
  EXPECT_FLOAT_EQ(user->base_scale_factor, 2.0f);
  Steps(0.25);
  EXPECT_GT(user->base_scale_factor, 1.0f);
  EXPECT_LT(user->base_scale_factor, 2.0f);
  Steps(0.3);
  EXPECT_FLOAT_EQ(user->base_scale_factor, 1.0f);
  EXPECT_FLOAT_EQ(Actor(2)->base_scale_factor, 1.0f);
}

TEST_F(SoundParts, AFadeStartsTogetherForEverySelectedUnit) {
  const act::alpha_t alpha = Made<act::alpha_t>();  // no selection bits: everyone
  Emit(alpha);
  // Both fades hang directly on head, not one behind the other, which is what makes them start
  // together.
  EXPECT_EQ(head->followers().size(), 2u);
}

TEST_F(SoundParts, APassiveAnimationIsWatchedUntilItsDelayAndNoneForPassiveZero) {
  act::passive_anime_t anime = Made<act::passive_anime_t>();
  Emit(anime);
  // The default passive is 0, so the part queues nothing until a passive is set.
  EXPECT_TRUE(head->followers().empty());
  anime.passive = 5;
  anime.delay = 0.5;
  Emit(anime);
  EXPECT_EQ(head->followers().size(), 2u);  // the watched animation and the delay to its release
}

TEST_F(SoundParts, TheReadAheadListIsTakenOnce) {
  action->preloads = {3, 4};
  const act::preload_t preload = Made<act::preload_t>();
  Emit(preload);
  // The part is const; the list belongs to the action, and emitting empties it. The second
  // emission therefore finds nothing to read and the follower count stays at 1.
  EXPECT_TRUE(action->preloads.empty());
  EXPECT_EQ(head->followers().size(), 1u);
  Emit(preload);
  EXPECT_EQ(head->followers().size(), 1u);
}

TEST_F(SoundParts, SupportAndTheBogeysPausePushNothing) {
  Emit(Made<act::support_t>());
  Emit(Made<act::pause_bogey_t>());
  EXPECT_TRUE(head->followers().empty());
}

}  // namespace sound_parts_test
