// The action builder on the rig: the animation and the motion, the start's camera and pauses, the
// chained start, the special motion's sound, and the reaction voices replayed from one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action/action_fixture.h"
#include "tlib/sys/random.h"

namespace build_action_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using action_fixture::kFrame;
using tovrane::gameid::UNIT_ID;

// Adds two probes to the action fixture: one counts named sounds, the other tells when the
// recording part's callback runs. Most of the tests build an action, step the clock and compare
// that time with the moments the part sets.
class BuildAction : public action_fixture::ActionTest {
 protected:
  long SoundCount(const std::u16string& name) const {
    const std::vector<std::u16string> names = NamedSounds();
    // NamedSounds leaves out plays that carry voices, so a reaction voice can't change this count.
    return std::count(names.begin(), names.end(), name);
  }
  // The clock when the recording part is reached (stepping until then), or -1.
  double PartTime(double limit = 3.0) {
    // A "part" mark left by an earlier action meets this condition at once, so a test that
    // measures twice must clear `marks` in between.
    return When([&] { return MarkTime("part") >= 0.0; }, limit);
  }
};

// The puppet's "ATTACK0" lasts 0.5 s: an action timed by it ends (its gate opens) then.
TEST_F(BuildAction, AnActionWithoutMotionIsTimedByAttack0AndPlaysNoPart) {
  // SetUp registers kMotion only, so this id finds no motion and the puppet's animation has to
  // supply the length.
  auto action = MakeAction(0x22000999);
  // Build() would hide the batch, and the test needs its gate, so the batch is made here and stays
  // alive while the clock runs.
  act::act_batch_t batch(Iface());
  act::build_action(*action, batch);
  Iface().pre_root()->push(batch.gate)->push(Mark("gate"));
  EXPECT_NEAR(When([&] { return MarkTime("gate") >= 0.0; }), 0.5, 3 * kFrame);
  // The extra second carries the clock to about 1.5 s, well past moment 3 at 0.6 s, so a part that
  // had been built would have shown itself.
  Steps(1.0);
  EXPECT_TRUE(part->seen.empty());
  EXPECT_LT(MarkTime("part"), 0.0);
}

TEST_F(BuildAction, TheMotionsPartIsReachedAtMoment3) {
  auto action = MakeAction();
  Build(*action);
  // emit() runs while the action is built, so `seen` is filled before any step. The mark comes
  // from the callback emit() pushes, and so from the clock.
  EXPECT_EQ(part->seen, std::vector<double>{0.6});
  EXPECT_NEAR(PartTime(), 0.6, 3 * kFrame);
}

TEST_F(BuildAction, APlayerUserClosesTheRegardAndAimsWithoutPause) {
  auto action = MakeAction();
  action->user.display = 0x01;
  act::act_batch_t batch(Iface());
  // The regard starts open, so finding it closed after the build shows that the build closed it.
  batch.regard_open = true;
  batch.regard_unit = UNIT_ID{2};
  const ui::node_handle_t base = act::build_action(*action, batch);
  EXPECT_FALSE(batch.regard_open);
  // A pause would be a node of its own behind the unit's recorded start, and the base would then
  // differ from that start.
  EXPECT_EQ(base, batch.last[UNIT_ID{1}]) << "no pause on track A";
}

TEST_F(BuildAction, AFramingSkillOfAnotherUserPausesAndOpensTheRegard) {
  auto action = MakeAction();
  action->user.display = 0x200;
  action->skill.bytes[0x56] = 0x02;  // frames its user
  act::act_batch_t batch(Iface());
  const ui::node_handle_t base = act::build_action(*action, batch);
  EXPECT_NE(base, batch.last[UNIT_ID{1}]);
  EXPECT_TRUE(batch.regard_open);
  Steps(4 * kFrame);
  EXPECT_NEAR(PartTime(), 0.9, 3 * kFrame) << "moment 3 after the 0.3 s camera pause";
}

TEST_F(BuildAction, AMoveRightBeforeTheActionPutsAQuarterSecondBeforeIt) {
  auto alone = MakeAction();
  Build(*alone);
  const double plain = PartTime();
  // Without this the second PartTime() would find the first action's mark and return at once.
  marks.clear();
  // The clock runs on from the first action, so the second time is taken relative to this point.
  const double started = now;
  auto action = MakeAction();
  {
    act::act_batch_t batch(Iface());
    // This leaves a move as the batch's last step, which is what makes begin_action put in its
    // 0.25 s wait.
    batch.begin_move(UNIT_ID{1});
    act::build_action(*action, batch);
  }
  const double after_move = PartTime() - started;
  EXPECT_NEAR(after_move - plain, 0.25, 2 * kFrame);
}

TEST_F(BuildAction, TheJumpMotionSkipsTheTurnAndPlaysItsSoundAtMoment2) {
  SetMotion(0x23000005);
  auto jump = MakeAction(0x23000005);
  // MakeAction faces the user to 2, so 6 would show as a changed yaw if the turn were made.
  jump->user.facing = 6;
  const float facing = Actor(1)->rest_yaw;
  Build(*jump);
  Steps(4 * kFrame);
  EXPECT_EQ(Actor(1)->rest_yaw, facing);
  EXPECT_EQ(SoundCount(u"ef014"), 1);

  SetMotion(action_fixture::kMotion);
  auto plain = MakeAction();
  plain->user.facing = 6;
  Build(*plain);
  Steps(4 * kFrame);
  // Facings count eighths of a full turn: 6 * 6.2831855 * 0.125 is about 4.712 radians.
  EXPECT_FLOAT_EQ(Actor(1)->rest_yaw, 6 * 6.2831855f * 0.125f);
  // The count covers the whole test, so 1 here means that the plain motion added no sound to the
  // jump's.
  EXPECT_EQ(SoundCount(u"ef014"), 1);
}

TEST_F(BuildAction, ASecondActionWithTheSameChainKeyContinuesTheFirst) {
  user_record.bytes[0x45] = 0x40;  // chains
  const auto two_actions = [this](std::int32_t first_key, std::int32_t second_key) {
    auto first = MakeAction();
    auto second = MakeAction();
    first->user.chain_key = first_key;
    second->user.chain_key = second_key;
    act::act_batch_t batch(Iface());
    act::build_action(*first, batch);
    // Copied before the second build, because that build may replace the unit's entry in `last`.
    const act::push_handle_t first_start = batch.last[UNIT_ID{1}];
    act::build_action(*second, batch);
    return first_start == batch.last[UNIT_ID{1}];
  };
  EXPECT_TRUE(two_actions(7, 7));
  EXPECT_FALSE(two_actions(7, 8));
  // The actions point at this shared record, so clearing the byte affects the ones made in the
  // next call.
  user_record.bytes[0x45] = 0;
  EXPECT_FALSE(two_actions(7, 7)) << "only a unit whose record chains";
}

TEST_F(BuildAction, AStrongPreEffectPausesTheAction) {
  auto action = MakeAction();
  action->skill.bytes[0x54] = 0x01;
  Build(*action);
  // The pause moves the whole timing along: moment 3 at 0.6 s is reached at 1.35 s.
  EXPECT_NEAR(PartTime(), 0.6 + 0.75, 3 * kFrame);
  EXPECT_EQ(EffectCount(orders_fixture::EffectOf(10)), 1);
}

// The reaction voices of one action on a fresh rig after seeding the global generator.
class ReactionVoices : public action_fixture::ActionTest {
 protected:
  std::vector<std::uint32_t> PlayWithSeed(std::uint32_t seed) {
    // A new rig starts with no recorded sounds, so VoiceIds() answers for this run alone.
    // MakeAction then places the walkers again.
    rig_.reset();
    Facade();
    SetMotion(action_fixture::kMotion);
    // Seeded after the rig is rebuilt, so draws made by the set-up can't shift the sequence. The
    // seed replaces only the first word; the fixed others keep the state from being all zero,
    // where xorshift would stay stuck.
    global_xorshift128() = {seed, 362436069u, 521288629u, 88675123u};
    auto action = MakeAction();
    // The candidates are 40 to 43, with 41 twice in this list and 40 in both, so a range check on
    // the result is enough.
    action->subjects.front().voices = {40, 41, 41, 42};
    action->subjects.front().voices_more = {43, 40};
    Build(*action);
    Steps(1.5);
    return VoiceIds();
  }
};

TEST_F(ReactionVoices, OneSeedReplaysTheSameVoicesAndAnotherMayPickOthers) {
  const std::vector<std::uint32_t> first = PlayWithSeed(1234u);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GE(first.front(), 40u);
  EXPECT_LE(first.front(), 43u);
  EXPECT_EQ(PlayWithSeed(1234u), first);
  bool other = false;
  // Two seeds may well pick the same voice, so up to 19 are tried and the loop ends at the first
  // that differs.
  for (std::uint32_t seed = 1; seed < 20 && !other; ++seed) other = PlayWithSeed(seed) != first;
  EXPECT_TRUE(other);
}

TEST_F(ReactionVoices, AUnitThatDoesNotSpeakOrHasNoVoiceDrawsNothing) {
  global_xorshift128() = {5u, 6u, 7u, 8u};
  auto action = MakeAction();
  action->subjects.front().voices = {40};
  // The record is shared through a pointer, so the bit must be cleared before this build and set
  // again only for the second.
  subject_record.bytes[0x46] = 0;
  Build(*action);
  auto silent = MakeAction();
  subject_record.bytes[0x46] = 0x20;
  Build(*silent);  // speaks, but has no voice
  Steps(1.5);
  EXPECT_TRUE(VoiceIds().empty());
  // A draw from xorshift128 moves the second word into the first, so a single one would leave 6
  // here.
  EXPECT_EQ(global_xorshift128().x, 5u) << "no draw";
}

}  // namespace build_action_test
