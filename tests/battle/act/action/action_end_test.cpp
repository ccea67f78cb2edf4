// The end of an action on the rig: the death records and lines, deaths without line, the death
// sound, suborders before deaths, the death message, the input's waiting and the gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action/action_build.h"
#include "battle/act/action/action_fixture.h"
#include "battle/act/order.h"
#include "battle/hud/hud_fixture.h"

namespace action_end_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using action_fixture::kFrame;
using tovrane::gameid::UNIT_ID;

// Plays actions on the battle rig and checks how they end: deaths with their lines, sound and
// fading, the release of the input, and the gates that later orders wait behind. A test changes
// the action from MakeAction, builds it, steps the rig until a condition holds and compares the
// clock with the expected moment, within a few frames. The gate tests build into a batch of their
// own, so that they can read its gates afterwards. The record and message tests call their
// functions directly and play nothing.
class ActionEnd : public action_fixture::ActionTest {
 protected:
  // A further subject of kind `kind` (a walker on (x, 4)).
  act::subject_t& AddSubject(act::action_t& action, std::int32_t unit, std::int32_t kind, std::int32_t x) {
    if (!HasActor(unit)) Walker(unit, x, 4);
    act::subject_t subject;
    subject.unit = UNIT_ID{unit};
    subject.kind = kind;
    subject.area_before = subject.area_after = {x, 4, x + 1, 5};
    subject.result = 2;
    action.subjects.push_back(std::move(subject));
    // The reference points into the subjects vector, so adding another subject may invalidate it.
    // Callers finish with one subject before they add the next.
    return action.subjects.back();
  }
  // The clock when `unit`'s figure starts fading out, or -1.
  double FadeStart(std::int32_t unit, double limit = 3.0) {
    const auto actor = Actor(unit);
    return When([&] { return actor_fixture::CombinedOpacity(*actor) < 1.0f || !HasActor(unit); }, limit);
  }
  // A sounding kind's death: its sound after the last moment, effect 45 0.1 s later.
  void ExpectDeathSound(float volume) {
    auto action = MakeAction();
    action->subjects.front().doa = act::doa_felled;
    action->subjects.front().kind = action_fixture::kSoundingKind;
    Build(*action);
    const double sounded = When([&] { return !NamedSounds().empty(); });
    // This wait goes on from where the first one stopped, so both times are on the same clock and
    // their difference is the delay of the effect.
    const double effect = When([&] { return EffectCount(orders_fixture::EffectOf(45)) == 1; });
    // This must be an assertion that stops the function, because the next line takes the front of
    // the play list, which may not be empty.
    ASSERT_EQ(NamedSounds(), std::vector<std::u16string>{u"sd316"});
    EXPECT_FLOAT_EQ(rig_->sounds.plays.front().volume, volume);
    EXPECT_NEAR(sounded, 1.2, 3 * kFrame);
    EXPECT_NEAR(effect - sounded, 0.1, 2 * kFrame);
  }
  // The clock when a node pushed behind `gate` is reached, or -1.
  double GateOpens(const act::node_ptr_t& gate, const std::string& name) {
    Iface().pre_root()->push(gate)->push(Mark(name));
    return When([&] { return MarkTime(name) >= 0.0; });
  }
};

TEST_F(ActionEnd, DeathRecordsFollowTheSubjectsThenTheirPilesThenTheUser) {
  auto action = MakeAction();
  action->subjects.front().doa = act::doa_felled;
  act::subject_t& second = AddSubject(*action, 3, action_fixture::kSubjectKind, 6);
  // The reason alone makes this subject a death; its doa is not set to felled.
  second.dead_reason = static_cast<act::dead_reason>(2);
  second.pile = std::make_unique<act::pile_record_t>();
  second.pile->unit = UNIT_ID{2};  // already counted
  second.pile->doa = act::doa_felled;
  act::subject_t& third = AddSubject(*action, 4, action_fixture::kSubjectKind, 7);
  third.pile = std::make_unique<act::pile_record_t>();
  third.pile->unit = UNIT_ID{5};
  third.pile->doa = act::doa_felled;
  third.pile->dead_value = 3;
  action->user.doa = act::doa_felled;
  act::collect_deaths(*action);
  std::vector<std::int32_t> units;
  std::vector<bool> repeats;
  for (const act::death_record_t& record : action->deaths) {
    units.push_back(static_cast<std::int32_t>(record.unit));
    repeats.push_back(record.repeat);
  }
  // Subjects 2 and 3 come first. The pile of the second subject names unit 2 again and adds
  // nothing, the pile of the third adds 5, and the user, unit 1, comes last. Unit 4 did not die
  // and is present only through its pile.
  EXPECT_EQ(units, (std::vector<std::int32_t>{2, 3, 5, 1}));
  // Among the subjects and piles the first record alone is not a repeat, and the user's record
  // starts afresh.
  EXPECT_EQ(repeats, (std::vector<bool>{false, true, true, false}));
  // Unit 5 is known only from a pile, so its record has no view and takes its dead_value from the
  // pile record.
  EXPECT_EQ(action->deaths[2].view, nullptr);
  EXPECT_EQ(action->deaths[2].dead_value, 3);
  // The record points at the action's own user and not at a copy, so it must not be used after the
  // action is gone.
  EXPECT_EQ(action->deaths[3].view, &action->user);
}

TEST_F(ActionEnd, KillsLogTheirLinesInRecordOrderAfterTheLastMoment) {
  auto action = MakeAction();
  action->subjects.front().doa = act::doa_felled;
  AddSubject(*action, 3, action_fixture::kFriendKind, 6).doa = act::doa_felled;
  action->subjects.back().display = 0x02;  // an ally: the party's line
  action->log_key = {5, 6};
  Build(*action);
  const double logged = When([&] { return LogLines().size() == 2; });
  EXPECT_NEAR(logged, 1.2, 3 * kFrame);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"[ff8000]Walker[] was defeated.", "[80ffff]Ally[] has fallen."}));
  // With position 0, rfind matches only at the start of the string, so this finds the first call
  // that begins with the log prefix.
  const auto first_log = std::find_if(cockpit_calls.calls.begin(), cockpit_calls.calls.end(),
                                      [](const std::string& call) { return call.rfind("log ", 0) == 0; });
  EXPECT_EQ(first_log->rfind("log 5 6 ", 0), 0u) << "the action's log key";
}

TEST_F(ActionEnd, ThePlayersDeathLogsItsLineAndHandsTheDeadPoseToTheActor) {
  auto action = MakeAction();
  act::subject_t& player = action->subjects.front();
  player.doa = act::doa_felled;
  player.display = 0x01;
  player.kind = action_fixture::kFriendKind;
  Build(*action);
  EXPECT_NEAR(When([&] { return !Actor(2)->life_keep.empty(); }), 1.2, 3 * kFrame);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"[80ffff]Ally[] has fallen."});
  // Two more seconds leave time for a fade to finish, had one been started.
  Steps(2.0);
  EXPECT_TRUE(HasActor(2)) << "the player's figure stays in its dead pose";
}

TEST_F(ActionEnd, AKeptInputWaitsOnlyForTheActionsUnits) {
  auto action = MakeAction();
  action->skill.bytes[0x4D] = 0x10;  // keeps the input
  Build(*action);
  Step();
  EXPECT_TRUE(rig_->core().is_waiting());
  // The input is released with the last moment at 1.2 s, 0.2 s earlier than for an ordinary
  // action, which holds it until 1.4 s.
  EXPECT_NEAR(When([&] { return !rig_->core().is_waiting(); }), 1.2, 3 * kFrame);
}

TEST_F(ActionEnd, AGoneUnitLeavesAtOnceWithoutLineSoundOrEffect) {
  auto action = MakeAction();
  action->subjects.front().doa = act::doa_gone;
  // This kind has a death sound, so the silence checked below comes from doa_gone and not from the
  // kind.
  action->subjects.front().kind = action_fixture::kSoundingKind;
  Build(*action);
  const double left = When([&] { return !HasActor(2); });
  EXPECT_NEAR(left, 1.2, 4 * kFrame);
  // The effect would follow the sound by 0.1 s, so half a second is enough for either to appear.
  Steps(0.5);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_TRUE(NamedSounds().empty());
  EXPECT_EQ(EffectCount(orders_fixture::EffectOf(45)), 0);
}

TEST_F(ActionEnd, AnotherReasonStartsAtMoment4WithoutLine) {
  auto action = MakeAction();
  action->subjects.front().dead_reason = static_cast<act::dead_reason>(3);
  action->subjects.front().display = 0x02;  // no hook
  Build(*action);
  // Moment 4 is at 0.9 s, 0.3 s before the last moment at which the felled units' lines and sounds
  // come.
  EXPECT_NEAR(FadeStart(2), 0.9, 3 * kFrame);
  Steps(1.0);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ActionEnd, SubordersComeBeforeTheDeathLineOnTheSameNode) {
  auto action = MakeAction();
  action->subjects.front().doa = act::doa_felled;
  // The start value differs from the expected 0, so a suborder that never ran fails the test as
  // well.
  std::size_t lines_before = 99;
  action->suborders.push_back(
      std::make_unique<action_fixture::marking_suborder_t>(1.2, [&] { lines_before = LogLines().size(); }));
  Build(*action);
  When([&] { return LogLines().size() == 1; });
  EXPECT_EQ(lines_before, 0u);
}

TEST_F(ActionEnd, TheSoundingKindPlaysItsSoundAtFullVolumeWithoutConfigurationThenEffect45) {
  ExpectDeathSound(1.0f);
}

TEST_F(ActionEnd, TheSoundingKindPlaysItsSoundAtTheConfiguredVolume) {
  WriteLoose("data/btConfig.dat", hud_test::BattleConfigBytes({{161, 0.5}}));
  // Unloading comes after the write, so that a configuration read earlier does not hide the new
  // file.
  tovrane::btconfig_unload();
  ExpectDeathSound(0.5f);
}

// One death and the line it must give. dead_value chooses the sentence, byte46 goes into the dead
// unit's master record, and user_display belongs to the killer.
struct message_case_t {
  const char* name;
  std::int32_t dead_value;
  std::uint8_t byte46;
  std::uint32_t user_display;
  const char16_t* text;
};

class DeathMessage : public action_fixture::ActionTest, public ::testing::WithParamInterface<message_case_t> {};

TEST_P(DeathMessage, NamesTheUnitInTheLineOfItsKind) {
  const message_case_t& c = GetParam();
  auto action = MakeAction();
  action->user.display = c.user_display;
  act::death_record_t record;
  record.unit = UNIT_ID{2};
  record.kind = action_fixture::kSubjectKind;
  subject_record.bytes[0x46] = c.byte46;
  record.master_record = &subject_record;
  record.dead_value = c.dead_value;
  const tovrane::wstring_t text = act::death_message(record, *action);
  EXPECT_EQ(std::u16string(text.c_str(), static_cast<std::size_t>(text.length())),
            std::u16string(c.text));
}

// Values 0 and 1 share a sentence. Value 2 also names the killer, whose colour changes from ff8000
// to 80ffff when the user's display is 1. Value 3 reads as destroyed, or as broken apart when byte
// 0x46 of the master record is 0x02.
INSTANTIATE_TEST_SUITE_P(
    Values, DeathMessage,
    ::testing::Values(message_case_t{"Zero", 0, 0, 0, u"[ff8000]Walker[] was defeated."},
                      message_case_t{"One", 1, 0, 0, u"[ff8000]Walker[] was defeated."},
                      message_case_t{"TwoByTheEnemy", 2, 0, 0, u"[ff8000]Walker[] fell to [ff8000]Lancer[]."},
                      message_case_t{"TwoByThePlayer", 2, 0, 1, u"[ff8000]Walker[] fell to [80ffff]Lancer[]."},
                      message_case_t{"Three", 3, 0, 0, u"[ff8000]Walker[] was destroyed."},
                      message_case_t{"BrokenKind", 3, 0x02, 0, u"[ff8000]Walker[] broke apart."}),
    [](const ::testing::TestParamInfo<message_case_t>& info) { return std::string(info.param.name); });

TEST_F(ActionEnd, TheInputWaitsUntilAfterTheLastMoment) {
  auto action = MakeAction();
  Build(*action);
  Step();
  EXPECT_TRUE(rig_->core().is_waiting());
  const double released = When([&] { return !rig_->core().is_waiting(); });
  // The release comes 0.2 s after the last moment, 1.2 + 0.2 = 1.4.
  EXPECT_NEAR(released, 1.4, 3 * kFrame);
}

TEST_F(ActionEnd, WithFastForwardTheInputDoesNotWait) {
  rig_->system.permanent_fast_forward = true;
  auto action = MakeAction();
  Build(*action);
  for (int i = 0; i < 80; ++i) {
    Step();
    // Checked after each step, so that even a wait of a single frame fails.
    ASSERT_FALSE(rig_->core().is_waiting()) << now;
  }
  rig_->system.permanent_fast_forward = false;
}

TEST_F(ActionEnd, AnActionWithoutSubjectsStillLeavesAGateOpenAfterMoment7) {
  auto action = MakeAction();
  // With nobody to be hit, the gate must still open at the last moment, 1.2 s, or whatever waits
  // behind it would never run.
  action->subjects.clear();
  act::act_batch_t batch(Iface());
  act::build_action(*action, batch);
  ASSERT_NE(batch.gate, nullptr);
  EXPECT_NEAR(GateOpens(batch.gate, "gate"), 1.2, 3 * kFrame);
}

TEST_F(ActionEnd, OnEnemyAfterTheActionWaitsForTheGate) {
  auto action = MakeAction();
  act::act_batch_t batch(Iface());
  act::build_action(*action, batch);
  batch.holding = true;  // as after a warp's hold
  act::on_enemy_t on_enemy(0);
  // The order is run by hand here, so the test itself has to give it the batch whose gate it waits
  // for.
  on_enemy.batch = &batch;
  act::push_handle_t last;
  // The node before the order takes no time, so the 1.2 s measured below come from the gate alone.
  on_enemy.work(last, Iface(), Iface().pre_root()->push(Iface().wait_time(0.0)));
  last->push(Mark("enemy"));
  EXPECT_NEAR(When([&] { return MarkTime("enemy") >= 0.0; }), 1.2, 3 * kFrame);
}

TEST_F(ActionEnd, TheOwnGateOpensAfterTheHitOrMoment7) {
  auto action = MakeAction();
  // The display byte is what gives the user a gate of its own; the next test leaves it unset and
  // gets none.
  action->user.display = 0x02;
  act::act_batch_t batch(Iface());
  act::build_action(*action, batch);
  ASSERT_NE(batch.gate_own, nullptr);
  // Moment 4 at 0.9 s plus 0.4 s gives 1.3 s, which is later than moment 7 at 1.2 s and so decides
  // the time.
  EXPECT_NEAR(GateOpens(batch.gate_own, "own"), 0.9 + 0.4, 3 * kFrame);
}

TEST_F(ActionEnd, NoOwnGateForAUserWithoutDisplayByte) {
  auto action = MakeAction();
  act::act_batch_t batch(Iface());
  act::build_action(*action, batch);
  EXPECT_EQ(batch.gate_own, nullptr);
}

}  // namespace action_end_test
