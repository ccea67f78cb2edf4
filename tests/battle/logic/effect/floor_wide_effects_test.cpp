// The floor-wide effects with their numbers: alert and silence started, renewed and ended, loss
// and time stop made and renewed, darkness by side, the gate for floor objects' effects, the
// reaction of a player hit by one, and the marks refreshed after the silence switched.
#include "battle/logic/effect/classes/floor_wide_effects.h"

#include <climits>

#include "battle/logic/support/floor_effects_fixture.h"

namespace floor_wide_effects_test {

using floor_effects_test::FloorEffectsTest;
using logic_test::SkillRow;
namespace logic = tovrane::battle::logic;
namespace battle = tovrane::battle;

namespace {

// The tests build a skill row in code, run an effect's before_compute for a user's snapshot, and
// check its answer, the floor's flag record read through Flags(), or the text dump of act_order's
// suborders. Flags and suborders belong to the fixture and last through a test, so a second run of
// an effect meets the state left by the first; that is how a start is told from a renewal. A dump
// covers what was added since the list was last cleared. Rows under this id differ only in their
// type and in the offsets set on them.
constexpr std::int32_t kRowId = 0x13800040;

// An alert or silence row: turns, count bonus, line (0x80000000: the traits' message), interval bonus.
SkillRow AlertRow(std::int32_t type, std::int32_t turns, std::int32_t count, float interval,
                  std::int32_t line = INT32_MIN) {
  // The default line INT32_MIN has the bit pattern 0x80000000, so a row built without a line gets
  // the traits' message.
  return SkillRow(kRowId, type).Set(0x20, turns).Set(0x24, count).Set(0x28, line).Set(0x34, interval);
}

class FloorWideEffects : public FloorEffectsTest {
 protected:
  // Runs the effect `T` of `row` for `user` under `context` (the fixture's request by default).
  template <class T>
  bool Run(const SkillRow& row, logic::status_snapshot_t& user, logic::action_context_t* context = nullptr) {
    // The record is a named local so that it outlives the call to before_compute, even if the
    // effect holds on to a reference.
    const tovrane::info::skillinf_t record = row.Row();
    // The context comes in as a pointer because a default argument cannot name the member
    // `request`; null selects it here.
    T effect(act_order, user, shared, context != nullptr ? *context : request, record, nullptr);
    return effect.before_compute({});
  }
  std::unique_ptr<logic::status_snapshot_t> PlayerSnap() { return Snap(player); }
};

// Only the turns take the larger value: 5 and then 3 stays 5. The bonuses are replaced, even by a
// smaller one: 2 becomes 7, and 1.5 becomes 0.25.
TEST_F(FloorWideEffects, AnAlertStartsWithItsMessageAndARenewalKeepsTheLongerTurns) {
  auto user = PlayerSnap();
  EXPECT_TRUE(Run<logic::alert_t>(AlertRow(31, 5, 2, 1.5f), *user));
  // ASSERT ends the test here when no alert was set, as the next lines read through it.
  ASSERT_TRUE(Flags().alert);
  EXPECT_EQ(Flags().alert->turns, 5);
  EXPECT_EQ(Flags().alert->count_bonus, 2);
  EXPECT_EQ(Flags().alert->interval_bonus, 1.5f);
  // Drops the start's orders, so the dump below shows the renewal's alone.
  act_order.suborders.clear();

  EXPECT_TRUE(Run<logic::alert_t>(AlertRow(31, 3, 7, 0.25f), *user));
  EXPECT_EQ(Flags().alert->turns, 5) << "a renewal never shortens";
  EXPECT_EQ(Flags().alert->count_bonus, 7);
  EXPECT_EQ(Flags().alert->interval_bonus, 0.25f);
  EXPECT_EQ(Suborders(),
            "show_alert_so 1\n"
            "show_log_t<4> 4 0 0 \"Alert renewed.\" empty empty\n");
  EXPECT_FALSE(Flags().silence) << "the alert has its own state";
}

TEST_F(FloorWideEffects, TheRowsLineReplacesTheTraitsMessage) {
  auto user = PlayerSnap();
  EXPECT_TRUE(Run<logic::anacoustic_t>(AlertRow(81, 4, 0, 0.0f, 150), *user));
  EXPECT_EQ(Suborders(),
            "show_anacoustic_so 1\n"
            "show_log_t<4> 4 0 0 \"The bell rings.\" empty empty\n");
  ASSERT_TRUE(Flags().silence);
  EXPECT_EQ(Flags().silence->turns, 4);
}

TEST_F(FloorWideEffects, AnEndWithoutTheStateAnswersFalseAndAddsNothing) {
  auto user = PlayerSnap();
  EXPECT_FALSE(Run<logic::dealert_t>(SkillRow(kRowId, 52), *user));
  EXPECT_TRUE(act_order.suborders.empty());
  // Both states are set, so the end has a silence that it must leave alone.
  battle::test::set_floor_effects(Flags(), {.alert = battle::alert_state_t{5, 1.0f, 1},
                                            .silence = battle::alert_state_t{2, 0.0f, 0}});
  EXPECT_TRUE(Run<logic::dealert_t>(SkillRow(kRowId, 52), *user));
  EXPECT_FALSE(Flags().alert);
  EXPECT_TRUE(Flags().silence) << "only the alert ends";
  EXPECT_EQ(Suborders(), "show_alert_so 0\n");
}

TEST_F(FloorWideEffects, TheSilenceSwitchedRefreshesEveryUnitsMarks) {
  auto user = PlayerSnap();
  logic::floor_wide_orders_t orders;
  {
    const tovrane::info::skillinf_t record = AlertRow(81, 3, 0, 0.0f).Row();
    // Built by hand instead of through Run, because marks_orders has to be set between the
    // construction and before_compute.
    logic::anacoustic_t silence(act_order, *user, shared, request, record, nullptr);
    silence.marks_orders = &orders;
    EXPECT_TRUE(silence.before_compute({}));
  }
  // One condition order for each of the two units, the player's before the ally's; act_order is
  // not where they go.
  EXPECT_EQ(order_dump::dump_floor_orders(orders),
            "actor_condition_t 0 [] 0 1 0 " + std::to_string(player->id) + " []\n"
            "actor_condition_t 0 [] 0 1 0 " + std::to_string(ally->id) + " []\n");
  // Emptied so that the size of 2 below counts the orders of the silence's end alone.
  orders.clear();
  const tovrane::info::skillinf_t end_record = SkillRow(kRowId, 82).Row();
  logic::deanacoustic_t end(act_order, *user, shared, request, end_record, nullptr);
  end.marks_orders = &orders;
  EXPECT_TRUE(end.before_compute({}));
  EXPECT_EQ(orders.size(), 2u);
  EXPECT_FALSE(Flags().silence);
}

TEST_F(FloorWideEffects, DarknessKeepsALevelPerSideAndShowsTheLargerTruncated) {
  const auto enemy = Npc(unit_test::kEnemy, 50.0);
  auto ally_user = Snap(ally);
  auto enemy_user = Snap(enemy);
  const auto darkness = [](float level) { return SkillRow(kRowId, 72).Set(0x34, level); };
  EXPECT_TRUE(Run<logic::darkness_t>(darkness(2.0f), *ally_user));
  EXPECT_TRUE(Run<logic::darkness_t>(darkness(3.5f), *enemy_user));
  EXPECT_TRUE(Run<logic::darkness_t>(darkness(1.0f), *ally_user));
  ASSERT_TRUE(Flags().darkness);
  EXPECT_EQ(Flags().darkness->party_level, 1.0f);
  EXPECT_EQ(Flags().darkness->other_level, 3.5f);
  EXPECT_EQ(Suborders(),
            "show_dark_so 2 1\n"
            "show_dark_so 3 1\n"
            "show_dark_so 3 1\n");
}

TEST_F(FloorWideEffects, AFloorObjectsEffectIsGated) {
  auto user = PlayerSnap();
  // The contexts below take this record's address, so it must stay in scope as long as they do.
  const tovrane::info::skillinf_t trap_skill = SkillRow(0x13000021, 1).Row();
  // The two contexts differ only in the last argument. With false, loss and alert are refused;
  // with true, loss goes through while darkness and time stop are still refused.
  logic::action_context_t held_back(&trap_skill, 77, tovrane::info::unitinf_find(effect_test::kGuardTrap), false);
  EXPECT_FALSE(Run<logic::loss_t>(SkillRow(kRowId, 56).Set(0x20, 3), *user, &held_back));
  EXPECT_FALSE(Run<logic::alert_t>(AlertRow(31, 3, 0, 0.0f), *user, &held_back));
  logic::action_context_t taking_hold(&trap_skill, 77, tovrane::info::unitinf_find(effect_test::kGuardTrap), true);
  EXPECT_FALSE(Run<logic::darkness_t>(SkillRow(kRowId, 72).Set(0x34, 2.0f), *user, &taking_hold));
  EXPECT_FALSE(Run<logic::time_stop_t>(SkillRow(kRowId, 76).Set(0x20, 2), *user, &taking_hold));
  // A refused effect leaves no trace, neither an order nor a flag; the checks after this point
  // rely on that empty start.
  EXPECT_TRUE(act_order.suborders.empty());
  EXPECT_FALSE(Flags().loss || Flags().alert || Flags().darkness || Flags().time_stop);

  EXPECT_TRUE(Run<logic::loss_t>(SkillRow(kRowId, 56).Set(0x20, 3), *user, &taking_hold));
  EXPECT_EQ(act_order.user.voices, std::vector<std::int32_t>{13}) << "the player reacts to a floor object's loss";
}

TEST_F(FloorWideEffects, LossAndTimeStopAreMadeAndRenewedWithTheUsersName) {
  auto user = PlayerSnap();
  EXPECT_TRUE(Run<logic::loss_t>(SkillRow(kRowId, 56).Set(0x20, 2), *user));
  EXPECT_TRUE(Run<logic::loss_t>(SkillRow(kRowId, 56).Set(0x20, 4), *user));
  ASSERT_TRUE(Flags().loss);
  EXPECT_EQ(Flags().loss->turns, 4);
  EXPECT_TRUE(Run<logic::time_stop_t>(SkillRow(kRowId, 76).Set(0x20, 3), *user));
  // The shorter renewal leaves 3 turns in place, yet it still adds its switch order and the
  // "longer" message.
  EXPECT_TRUE(Run<logic::time_stop_t>(SkillRow(kRowId, 76).Set(0x20, 1), *user));
  ASSERT_TRUE(Flags().time_stop);
  EXPECT_EQ(Flags().time_stop->turns, 3);
  EXPECT_TRUE(system.time_stopped());
  EXPECT_EQ(Suborders(),
            "show_loss_so 1\n"
            "show_log_t<4> 4 0 0 \"[80ffff]Hero[] loses.\" empty empty\n"
            "show_loss_so 1\n"
            "show_log_t<4> 4 0 0 \"[80ffff]Hero[] loses more.\" empty empty\n"
            "time_stop_so 1\n"
            "show_log_t<4> 4 0 0 \"[80ffff]Hero[] stops time.\" empty empty\n"
            "time_stop_so 1\n"
            "show_log_t<4> 4 0 0 \"[80ffff]Hero[] stops time longer.\" empty empty\n");
  EXPECT_TRUE(act_order.user.voices.empty()) << "no floor object acted";
}

// The order points at time_stop_hold, a field beside time_stop in the flag record, so resetting
// time_stop does not leave the pointer dangling.
TEST_F(FloorWideEffects, TheTimeStopsHoldSlotOutlivesItsRecord) {
  auto user = PlayerSnap();
  EXPECT_TRUE(Run<logic::time_stop_t>(SkillRow(kRowId, 76).Set(0x20, 1), *user));
  // The stop order comes first and its log line second, so index 0 below is the stop.
  ASSERT_EQ(act_order.suborders.size(), 2u);
  const auto* stop = dynamic_cast<const tovrane::battle::act::time_stop_so*>(act_order.suborders[0].get());
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->holder, &Flags().time_stop_hold);
  Flags().time_stop.reset();  // the turn end ran it out before the playback
  tovrane::battle::act::time_stop_so::keep(stop->holder, std::make_shared<int>(1));
  EXPECT_TRUE(Flags().time_stop_hold) << "the slot is the flag record's, still there";
}

}  // namespace

}  // namespace floor_wide_effects_test
