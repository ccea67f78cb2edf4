// The turn end's HP changes: the rounding of each contribution, the sums of the conditions and
// passives with their lines, the factors and caps, the fractional counter, and the application
// with the survival rule and the death orders.
#include "battle/logic/turn_end/hp_change.h"

#include <cfloat>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/turn_end/turn_end_fixture.h"

namespace hp_change_test {

using namespace turn_end_test;

namespace {

// The orders the turn end adds beside the shared dump's: speech and the death animation.
std::string Dump(const logic::order_list& orders) {
  std::string out;
  for (const auto& order : orders) {
    // Whatever matches neither turn-end type goes to the report dump, so the text keeps the order
    // of the list.
    if (const auto* o = dynamic_cast<const tovrane::battle::act::dead_anime_t*>(order.get())) {
      out += order_dump::base("dead_anime_t", *o).num(o->figure).real(o->delay).str();
    } else if (const auto* s = dynamic_cast<const tovrane::battle::act::speak_t*>(order.get())) {
      order_dump::line_t line = order_dump::base("speak_t", *s);
      if (s->speech) {
        for (const auto& voice : *s->speech) line.num(voice.id).num(voice.variant).num(voice.speaker);
      }
      out += line.str();
    } else {
      out += order_dump::dump_report_order(*order);
    }
  }
  return out;
}

// Filters the log orders out of a mixed list, in their order, and turns their wide text into UTF-8
// bytes that compare with plain literals.
std::vector<std::string> LogLines(const logic::order_list& orders) {
  std::vector<std::string> lines;
  for (const auto& order : orders) {
    if (const auto* line = dynamic_cast<const tovrane::battle::act::log_t*>(order.get())) {
      const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
      lines.emplace_back(reinterpret_cast<const char*>(text.c_str()));
    }
  }
  return lines;
}

struct rounding_case_t {
  const char* name;
  double amount;
  std::int32_t shown;  // the part; 0: none
};

class Rounding : public TurnEndTest, public testing::WithParamInterface<rounding_case_t> {};

// Both functions get the same amount, and the single expected part shows that each takes its own
// sign alone: 2.5 adds nothing as damage, -2.5 nothing as recovery.
TEST_P(Rounding, TiesGoToEvenAndEveryChangeCountsAtLeastOne) {
  const rounding_case_t& c = GetParam();
  auto foe = Npc(unit_test::kEnemy, 50.0);
  logic::hp_change_t record;
  const logic::hp_change_scope_t scope{record, *foe, orders, nullptr};
  logic::add_recovery_part(scope, 16, c.amount);
  logic::add_damage_part(scope, 14, logic::hp_death::damage, {}, c.amount);
  if (c.shown == 0) {
    EXPECT_TRUE(record.parts.empty());
  } else {
    EXPECT_EQ(record.parts, std::vector<std::int32_t>{c.shown});
    EXPECT_EQ(record.total, c.shown);
  }
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 0.4 would round to 0 and is
// raised to 1, while an exact 0 adds no part. -1e300 does not fit the 32-bit part and stops at
// INT32_MIN.
INSTANTIATE_TEST_SUITE_P(Cases, Rounding,
                         testing::Values(rounding_case_t{"FourTenthsHealsOne", 0.4, 1},
                                         rounding_case_t{"MinusFourTenthsHurtsOne", -0.4, -1},
                                         rounding_case_t{"TwoAndAHalfHealsTwo", 2.5, 2},
                                         rounding_case_t{"ThreeAndAHalfHealsFour", 3.5, 4},
                                         rounding_case_t{"MinusTwoAndAHalfHurtsTwo", -2.5, -2},
                                         rounding_case_t{"ZeroDoesNothing", 0.0, 0},
                                         rounding_case_t{"AHugeDamageStaysInRange", -1e300, INT32_MIN}),
                         [](const auto& info) { return std::string(info.param.name); });

// kAuraA offers 0.1 and kAuraB 0.3 and -0.02 of the 100 HP. The larger recovery alone counts, 30
// and not the sum of 40, next to the damage of 2, which leaves a total of 28.
TEST_F(TurnEndTest, TheAurasLargerRecoveryAndLargerDamageWinWithoutARecoveryLine) {
  auto foe = Npc(unit_test::kEnemy, 50.0);
  Give(*foe, kAuraA, 5.0);
  Give(*foe, kAuraB, 5.0);
  // The state is set by hand, as no aura update is called in this test: 1 is on, -1 is put out.
  logic::get_unit_log(*foe).aura_state = 1;
  logic::hp_change_t record;
  logic::turn_end_hp_changes(*foe, orders, nullptr, record, logic::hp_parts_all, false);
  EXPECT_EQ(record.parts, (std::vector<std::int32_t>{30, -2})) << "0.3 and -0.02 of 100 HP";
  EXPECT_EQ(record.total, 28);
  EXPECT_EQ(LogLines(orders), std::vector<std::string>{"[ff8000]Ogre[] HP-2"});
  // The damage part names the death kind even though the total is a gain.
  EXPECT_EQ(record.death_kind, logic::hp_death::damage);

  logic::get_unit_log(*foe).aura_state = -1;
  logic::hp_change_t without;
  logic::turn_end_hp_changes(*foe, orders, nullptr, without, logic::hp_parts_all, false);
  EXPECT_TRUE(without.parts.empty()) << "the aura key applies only while the aura is on";
}

// Poison is -0.05 of 100 HP, so -5. Either kPoisonHeals or kTurnsPoison, whose factor is -1.0,
// makes the same 5 a recovery, and the text changes with it from the minus line to the plus line.
TEST_F(TurnEndTest, PoisonAndItsTurningIntoRecovery) {
  struct case_t {
    std::vector<std::int32_t> conditions;
    std::vector<std::string> lines;
  };
  for (const case_t& c : std::vector<case_t>{
           {{kPoison}, {"[ff8000]Ogre[] poison -5"}},
           {{kPoison, kPoisonHeals}, {"[ff8000]Ogre[] poison +5"}},
           {{kPoison, kTurnsPoison}, {"[ff8000]Ogre[] poison +5"}}}) {
    auto foe = Npc(unit_test::kEnemy, 50.0);
    for (const std::int32_t id : c.conditions) Give(*foe, id, 5.0);
    // Each case has its own list, since the fixture's orders would carry the lines of one case
    // into the next.
    logic::order_list lines;
    logic::hp_change_t record;
    logic::turn_end_hp_changes(*foe, lines, nullptr, record, logic::hp_parts_all, false);
    EXPECT_EQ(LogLines(lines), c.lines);
  }
}

// kHurt and kPoison are separate contributions and each is cut to -1 by itself, so two parts
// remain and not one -1 for the sum. The same kHurt on an enemy keeps its full -10 under the same
// difficulty.
TEST_F(TurnEndTest, TheDamageCapHoldsEachGroupOfThePartySideAtOne) {
  Difficulty(0x10);
  auto companion = Npc(unit_test::kAlly, 50.0, 0x02);
  Give(*companion, kHurt, 5.0);
  Give(*companion, kPoison, 5.0);
  logic::hp_change_t record;
  logic::turn_end_hp_changes(*companion, orders, nullptr, record, logic::hp_parts_all, false);
  EXPECT_EQ(record.parts, (std::vector<std::int32_t>{-1, -1}));
  EXPECT_EQ(record.death_kind, logic::hp_death::damage) << "the first damage decides, not the later poison";

  auto foe = Npc(unit_test::kEnemy, 50.0);
  Give(*foe, kHurt, 5.0);
  logic::hp_change_t enemy;
  logic::turn_end_hp_changes(*foe, orders, nullptr, enemy, logic::hp_parts_all, false);
  EXPECT_EQ(enemy.parts, std::vector<std::int32_t>{-10}) << "an enemy is not capped";
}

// kRegen holds 0.4 in column 0 and 2.5 in column 1. The enemy reads column 1; 0.4 would have been
// raised to 1.
TEST_F(TurnEndTest, ARegenerationOfTheEnemyColumnAndTheSkipFlag) {
  auto foe = Npc(unit_test::kEnemy, 50.0);
  Give(*foe, kRegen, 5.0);
  logic::hp_change_t skipped;
  logic::turn_end_hp_changes(*foe, orders, nullptr, skipped, logic::hp_parts_all, true);
  EXPECT_TRUE(skipped.parts.empty());
  logic::hp_change_t record;
  logic::turn_end_hp_changes(*foe, orders, nullptr, record, logic::hp_parts_all, false);
  EXPECT_EQ(record.parts, std::vector<std::int32_t>{2}) << "column 1: 2.5, ties to even";
  EXPECT_EQ(LogLines(orders), std::vector<std::string>{"[ff8000]Ogre[] HP+2"});
}

TEST_F(TurnEndTest, AtThreeHpTenDamageLeavesOneWithTheSurvivalRule) {
  Difficulty(0x04);
  auto companion = Npc(unit_test::kAlly, 3.0, 0x02);
  logic::hp_change_t record;
  logic::add_damage_part({record, *companion, orders, nullptr}, 14, logic::hp_death::damage, {}, -10.0);
  // Drops anything logged while the part was added, so the dump holds the orders of the
  // application alone.
  orders.clear();
  EXPECT_FALSE(logic::apply_hp_change(orders, *companion, record, nullptr));
  EXPECT_EQ(companion->hp, 1.0);
  const std::string id = std::to_string(companion->id);
  // The HP order goes from 3 to 1 of 80 with a change of -2, while the popup still shows the whole
  // damage of 10.
  EXPECT_EQ(Dump(orders),
            "change_hp_t " + id + " [] 0 1 0 " + id + " 3 1 80 -2 0 1 (6,6,7,7) 0 1 0 0\n"
            "pop_hp_t " + id + " [] 0 1 0 " + id + " 0 -10 -10 -10 0 (6,6,7,7) 1 0\n");
}

// A unit's stored HP may stand above its maximum of 100: made at the "full" value, or healed at
// full HP. The turn end counts from the maximum, so the change is seen, and no figure it hands the
// HUD stands above the maximum.
struct above_maximum_case_t {
  const char* name;
  double stored;
  double change;  // one contribution of the turn end
  double after;
};

class AboveTheMaximum : public TurnEndTest, public testing::WithParamInterface<above_maximum_case_t> {};

TEST_P(AboveTheMaximum, TheTurnEndCountsFromTheMaximum) {
  const above_maximum_case_t& c = GetParam();
  auto foe = Npc(unit_test::kEnemy, c.stored);
  logic::hp_change_t record;
  const logic::hp_change_scope_t scope{record, *foe, orders, nullptr};
  logic::add_recovery_part(scope, 16, c.change);
  logic::add_damage_part(scope, 15, logic::hp_death::poison, {}, c.change);
  orders.clear();
  EXPECT_FALSE(logic::apply_hp_change(orders, *foe, record, nullptr));
  EXPECT_EQ(foe->hp, c.after);
  ASSERT_FALSE(orders.empty());
  // The HP order must come first in the list, and its before value is already the maximum, not the
  // stored figure.
  const auto* change = dynamic_cast<const tovrane::battle::act::change_hp_t*>(orders.front().get());
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->hp.before, 100.0);
  EXPECT_EQ(change->hp.after, c.after);
  EXPECT_EQ(change->hp.max, 100.0);
}

// Counted from the stored value, the losses would not show: DBL_MAX - 3 is still DBL_MAX in a
// double, and 105 - 3 = 102 is still above 100. Counted from 100 both end at 97, and a gain of 5
// stays at 100.
INSTANTIATE_TEST_SUITE_P(Cases, AboveTheMaximum,
                         testing::Values(above_maximum_case_t{"TheFullValuePoisonedForThree", DBL_MAX, -3.0, 97.0},
                                         above_maximum_case_t{"HealedAtFullThenHurtByThree", 105.0, -3.0, 97.0},
                                         above_maximum_case_t{"HealedAtFullStaysAtTheMaximum", 100.0, 5.0, 100.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The damages of 6 and 1 take 4 HP to -3, and the order carries that negative figure rather than
// 0. The call returns true, and both the boss and the other foe have left the units.
TEST_F(TurnEndTest, ABossDiesWithItsLinesThenItsFall) {
  auto boss = Npc(unit_test::kEnemy, 4.0, 0x200);
  auto other = Npc(unit_test::kEnemy, 40.0, 0x100, {9, 9});
  logic::hp_change_t record;
  record.death_delay = 0.5;
  const logic::hp_change_scope_t scope{record, *boss, orders, nullptr};
  logic::add_damage_part(scope, 14, logic::hp_death::damage, {}, -6.0);
  logic::add_damage_part(scope, 15, logic::hp_death::poison, {}, -1.0);
  // death_delay comes on top of this: the first popup waits 0.5 + 0.05 = 0.55 and the second 0.25
  // longer, 0.8.
  EXPECT_EQ(record.popup_delay, 0.05);
  orders.clear();
  EXPECT_TRUE(logic::apply_hp_change(orders, *boss, record, nullptr));
  EXPECT_FALSE(system.units.contains(boss->id));
  EXPECT_FALSE(system.units.contains(other->id)) << "the last boss's fall takes every foe";
  const std::string id = std::to_string(boss->id);
  const std::string dump = Dump(orders);
  const std::string head =
      "change_hp_t " + id + " [] 0 1 0 " + id + " 4 -3 100 -7 0 1 (6,6,7,7) 0 0 0 0.5\n"
      "pop_hp_t " + id + " [] 0 1 0 " + id + " 0 -6 -6 -6 0 (6,6,7,7) 1 0.55000000000000004\n"
      "pop_hp_t " + id + " [] 0 1 0 " + id + " 0 -1 -1 -1 0 (6,6,7,7) 1 0.80000000000000004\n"
      "log_t " + id + " [] 0 1 0 0 0 \"[ff8000]Ogre[] is beaten.\" empty 0\n"
      "speak_t " + id + " [] 0 1 0 16 0 " + id + "\n"
      "dead_anime_t " + id + " [] 0 1 0 " + id + " 0.5\n";
  // Compares the beginning alone; of the orders after the death animation the test asks just that
  // there are some.
  EXPECT_EQ(dump.substr(0, head.size()), head) << dump;
  EXPECT_GT(dump.size(), head.size()) << "the boss-fall orders follow the death animation";
}

TEST_F(TurnEndTest, TheFractionalCounterResetsOnASignChangeAndGivesWholeHp) {
  auto foe = Npc(unit_test::kEnemy, 50.0);
  // 10000 units make one HP, so 25000 gives 2 and leaves 5000.
  logic::add_hp_fraction(*foe, 25000);
  EXPECT_EQ(logic::take_whole_hp(*foe), 2);
  EXPECT_EQ(foe->hp_fraction, 5000);
  logic::add_hp_fraction(*foe, -3000);
  // Without the reset, 5000 - 3000 would leave 2000.
  EXPECT_EQ(foe->hp_fraction, -3000) << "a negative amount drops the positive rest first";
  EXPECT_EQ(logic::take_whole_hp(*foe), 0);
  // Returns the amount it added, here half an HP. The counter is already negative, so the amounts
  // add up: -3000 - 5000 = -8000, and the next -4000 makes -12000, which gives one whole HP and
  // keeps -2000.
  EXPECT_EQ(logic::add_starvation_damage(*foe, 100.0, 1.0), -5000);
  EXPECT_EQ(foe->hp_fraction, -8000);
  logic::add_hp_fraction(*foe, -4000);
  EXPECT_EQ(logic::take_whole_hp(*foe), -1);
  EXPECT_EQ(foe->hp_fraction, -2000);
  foe->stored_level = 10;
  // A positive amount clears the negative rest as well; with -2000 carried over the counter would
  // stand at 7500.
  logic::add_natural_recovery(*foe, 100.0);
  EXPECT_EQ(foe->hp_fraction, 9500) << "(200 - 10) x 0.5 x 100";
}

}  // namespace

}  // namespace hp_change_test
