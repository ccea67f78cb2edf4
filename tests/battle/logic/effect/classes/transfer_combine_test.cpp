// Ousting conditions, combining enemies in pair and merge mode, forgetting the way and forgetting
// identified belongings, with their judges.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/transfer_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/order_dump.h"
#include "battle/unit/enemy_unit.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"

namespace transfer_combine_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;
namespace Xorshift = tovrane::Xorshift;

// Conditions: moved by an oust (byte 0x32 bit 0x40), the same kept from allies (also bit 0x04),
// and one that never moves.
enum : std::int32_t { kMovable = 0x24000500, kNotToAllies = 0x24000501, kFixed = 0x24000502, kHug = 0x24000007 };
// Unit masters: the partner kind and the merged kind.
enum : std::int32_t { kPartner = 60, kMerged = 61, kWide = 62 };
// Items.
enum : std::int32_t { kPotion = 0x02000900, kKnown = 0x02000901, kMail = 0x02000902 };

// Group "1" names units and conditions, group "2" holds the line templates. The fixed condition
// and `kHug` get no name, and an oust writes a line only for a condition that has one.
std::string TransferTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Key(std::to_string(kPartner)).String("Imp");
  text.Key(std::to_string(kMerged)).String("Giant");
  text.Key(std::to_string(kMovable)).String("Poison");
  text.Key(std::to_string(kNotToAllies)).String("Curse");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {108, "Forgot"}, {141, "Took <str> from <unit>"}, {142, "Drew <str> from <unit>"},
           {143, "<unit> joins <str>"}, {144, "<unit> appears"}, {172, "Together"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// Fixture for all four effects. It loads four conditions that differ in their transfer bits,
// empties the bag and enters one enemy; `Combine` and `Forget` build on it.
class Transfer : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", TransferTexts());
    tovrane::invalidate_bt_text();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kMovable, 200, 0), Passive(kNotToAllies, 201, 0),
                                                    Passive(kFixed, 202, 0), Passive(kHug, 203, 0)}));
    // Byte 50 is the 0x32 of the enum's comment. 0x44 is 0x40 with 0x04, so that condition moves
    // but not to allies. `kHug` has the same 0x40 as the movable one, yet a merge drops it.
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kMovable).Set<std::uint8_t>(50, 0x40),
                                                      test_support::FldRecord(54).Set(0, kNotToAllies).Set<std::uint8_t>(50, 0x44),
                                                      test_support::FldRecord(54).Set(0, kFixed),
                                                      test_support::FldRecord(54).Set(0, kHug).Set<std::uint8_t>(50, 0x40)}));
    // Drops tables loaded earlier, so the lookups that follow read the records just written.
    tovrane::master_table<info::passiveinf_t>().reset();
    tovrane::master_table<info::conditioninf_t>().reset();
    Bag().records.clear();
    saved_limit = Bag().limit;
    Bag().limit = 20;
    enemy = MakeEnemy(3);
  }
  void TearDown() override {
    Bag().records.clear();
    Bag().limit = saved_limit;
    EffectTest::TearDown();
  }
  // At offset 12, type 10 marks the stackable items and 7 the equipment. Bit 0x01 of byte 68 makes
  // a kind always known, so it is not a candidate for forgetting.
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {UnitRecord(kPartner, 50.0f), UnitRecord(kMerged, 100.0f), UnitRecord(kWide, 50.0f).Set(16, 2),
            test_support::FldRecord(76).Set(0, kPotion).Set(12, 10).Set(24, 99),
            test_support::FldRecord(76).Set(0, kKnown).Set(12, 10).Set(24, 99).Set<std::uint8_t>(68, 0x01),
            test_support::FldRecord(76).Set(0, kMail).Set(12, 7)};
  }
  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  // The ids come in the order in which the unit holds them, so comparing with a list also checks
  // that order.
  static std::vector<std::int32_t> Held(const unit::unit_t& of) {
    std::vector<std::int32_t> ids;
    for (const auto& entry : of.copy_conditions()) ids.push_back(entry.condition_id);
    return ids;
  }
  // Adds an identified record straight to the bag. The count also serves as a label, which lets a
  // test tell records of the same item apart.
  static void Identified(std::int32_t id, std::int32_t count = 1) {
    data::item_t item;
    item.id = id;
    item.info = info::unitinf_find(id);
    item.set_stack(count);
    item.flags = data::item_identified;
    Bag().records.push_back(item);
  }
  // An oust of `user` on `target`; the subject's result as the resolver leaves it after the hit test.
  bool Oust(logic::status_snapshot_t& by, logic::status_snapshot_t& on, act::subject_t& subject) {
    // The row is kept in a member so that a test can hand it to `judge_oust` afterwards. Before
    // the first call it is all zeros.
    oust_row = SkillRow(0x13000500, 23).Row();
    auto effect = Effect<logic::oust_t>(oust_row, by);
    // 2 stands for a hit and 0 for a miss. `apply_to_target` may still change the result, to 1
    // when it excludes the target, and that is why the subject belongs to the caller.
    subject.result = effect->is_hit(on) ? 2 : 0;
    return effect->apply_to_target(subject, on);
  }

  std::shared_ptr<unit::enemy_unit_t> enemy;
  info::skillinf_t oust_row{};
  std::uint32_t saved_limit = 0;
};

// Only the condition with the transfer bit changes sides; the fixed one stays. Both snapshots ask
// for a refresh, because the oust changes the user as well as the target.
TEST_F(Transfer, AnOustMovesTheTransferableConditionsWithALineForEachNamedOne) {
  Hold(*player, kMovable);
  Hold(*player, kFixed);
  auto ogre = Snap(enemy);
  auto hero = Snap(player);
  act::subject_t subject(*player);
  EXPECT_TRUE(Oust(*ogre, *hero, subject));
  EXPECT_EQ(Held(*enemy), std::vector<std::int32_t>{kMovable});
  EXPECT_EQ(Held(*player), std::vector<std::int32_t>{kFixed});
  EXPECT_TRUE(ogre->status_refresh);
  EXPECT_TRUE(hero->status_refresh);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Took Poison from [80ffff]Hero[]"});
  EXPECT_EQ(logic::judge_oust(*enemy, *player, oust_row, 0), 2) << "nothing left to take";
}

// Having conditions is not enough, at least one must be able to move. The target is then excluded
// with result 1, and no order of any kind is written.
TEST_F(Transfer, AnOustOfAConditionThatNeverMovesExcludesTheTargetWithoutALine) {
  Hold(*player, kFixed);
  auto ogre = Snap(enemy);
  auto hero = Snap(player);
  act::subject_t subject(*player);
  EXPECT_FALSE(Oust(*ogre, *hero, subject));
  EXPECT_EQ(subject.result, 1);
  EXPECT_TRUE(act_order.suborders.empty());
  EXPECT_EQ(Held(*player), std::vector<std::int32_t>{kFixed});
}

TEST_F(Transfer, AnAllyLeavesTheConditionsKeptFromAlliesAndTakesTheOthers) {
  Hold(*enemy, kNotToAllies);
  auto aide = Snap(ally);
  auto ogre = Snap(enemy);
  // The same enemy answers differently to two users: the 0x04 bit holds the condition back from
  // the ally but not from the player.
  EXPECT_FALSE(logic::transferable(*ally, *enemy));
  EXPECT_TRUE(logic::transferable(*player, *enemy)) << "the player is no ally";
  EXPECT_EQ(logic::judge_oust(*ally, *enemy, oust_row, 0), 2);
  // Added after both snapshots were made, and the oust still finds it, so what moves is decided by
  // the unit's conditions at the time of use.
  Hold(*enemy, kMovable);
  act::subject_t subject(*enemy);
  EXPECT_TRUE(Oust(*aide, *ogre, subject));
  EXPECT_EQ(Held(*enemy), std::vector<std::int32_t>{kNotToAllies});
  EXPECT_EQ(Held(*ally), std::vector<std::int32_t>{kMovable});
  EXPECT_EQ(Lines(), std::vector<std::string>{"Drew Poison from [ff8000]Ogre[]"});
}

// User and target are two snapshots of one enemy, so the effect has to see that the unit is the
// same. It reports success, but the condition is neither lost nor doubled.
TEST_F(Transfer, AnOustOnTheUserItselfChangesNothing) {
  Hold(*enemy, kMovable);
  auto ogre = Snap(enemy);
  auto self = Snap(enemy);
  act::subject_t subject(*enemy);
  EXPECT_TRUE(Oust(*ogre, *self, subject));
  EXPECT_EQ(Held(*enemy), std::vector<std::int32_t>{kMovable});
  EXPECT_TRUE(act_order.suborders.empty());
}

// ---- combining ----

class Combine : public Transfer {
 protected:
  // The base class goes first, since it enters the enemy that is placed here. The floor is one
  // open room, ten cells wide and seven high, inside a wall; the enemy stands on cell (5, 4),
  // facing 4.
  void SetUp() override {
    Transfer::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"############", "#1111111111#", "#1111111111#",
                                                             "#1111111111#", "#1111111111#", "#1111111111#",
                                                             "#1111111111#", "#1111111111#", "############"}));
    enemy->has_area_t::area = {5, 4, 6, 5};
    enemy->dir = 4;
  }
  // Enters another enemy at the given cell and sets its HP directly. Merges add these HP, and a
  // unit below 1 HP is not accepted as a partner.
  std::shared_ptr<unit::enemy_unit_t> Partner(tovrane::horizontal_t<int> at, double hp, std::int32_t master = kPartner) {
    auto made = Enter<unit::enemy_unit_t>(Record(master, 0x100, at), 1);
    made->set_hp(hp, false);
    return made;
  }
  bool Combine_(std::int32_t mode, logic::status_snapshot_t& by, logic::status_snapshot_t& on) {
    // Offset 0x20 holds the mode, 0 to draw the two together and 1 to merge them. 0x24 is the
    // partner's kind and 0x28 the merged kind. The 7 and 9 come back in the first and second
    // `combine_t` orders, which shows which value belongs to which unit.
    combine_row = SkillRow(0x13000501, 22)
                      .Set<std::int32_t>(0x20, mode).Set<std::int32_t>(0x24, kPartner).Set<std::int32_t>(0x28, kMerged)
                      .Set<std::int32_t>(0x2C, 7).Set<std::int32_t>(0x30, 9).Row();
    auto effect = Effect<logic::combine_t>(combine_row, by);
    act::subject_t subject = Subject(*on.unit);
    return effect->apply_to_target(subject, on);
  }

  test_support::GridGlobalsGuard globals_;
  info::skillinf_t combine_row{};
};

// The HP are 37.6 + 20.2 = 57.8, of which the new unit keeps 57. It takes over the conditions of
// the struck enemy first and then the partner's, even the one an oust cannot move, but not `kHug`.
TEST_F(Combine, MergingTwoEnemiesMakesOneWithTheirSummedHpAndConditions) {
  enemy->set_hp(37.6, false);
  auto partner = Partner({8, 4}, 20.2);
  Hold(*enemy, kMovable);
  Hold(*enemy, kHug);
  Hold(*partner, kFixed);
  // The enemy needs an AI here so that its counter can be read after the merge. The test's own
  // pointer keeps the enemy alive once it has left `system.units`.
  enemy->ai = std::make_shared<logic::ai_t>();
  auto ogre = Snap(enemy);
  ASSERT_TRUE(Combine_(1, *ogre, *ogre));
  EXPECT_FALSE(system.units.contains(enemy->id));
  EXPECT_FALSE(system.units.contains(partner->id));
  // The units are ordered by id and the merged one was entered last, so it is the last entry.
  ASSERT_EQ(system.units.rbegin()->second->info->id(), kMerged);
  const unit::unit_t& made = *system.units.rbegin()->second;
  EXPECT_EQ(made.hp_now(), 57.0);
  EXPECT_EQ(Held(made), (std::vector<std::int32_t>{kMovable, kFixed}));
  EXPECT_EQ(made.area().left, 5);
  // A count of -1 marks the enemy as done with combining: the pair judge refuses it and no longer
  // raises it.
  EXPECT_EQ(enemy->ai->combine_count, -1);
  const std::string made_id = std::to_string(made.id), ogre_id = std::to_string(enemy->id),
                    imp_id = std::to_string(partner->id);
  const std::string dump = order_dump::dump_suborders(act_order);
  // 57 of 100, the maximum being that of the merged kind's master. This order is searched for by
  // itself, so its place among the others is left open.
  EXPECT_NE(dump.find("show_hp_t " + made_id + " 0 57 100 0 1\n"), std::string::npos) << dump;
  // Searched as one block, so the order is part of the check: struck enemy, partner, marker, then
  // the two lines.
  EXPECT_NE(dump.find("combine_t " + ogre_id + " " + std::to_string(unit_test::kEnemy) + " -1 4 " + ogre_id + " " +
                      std::to_string(unit_test::kEnemy) + " 7 set\n" + "combine_t " + imp_id + " 60 6 4 " + ogre_id +
                      " " + std::to_string(unit_test::kEnemy) + " 9 set\n" + "update_marker_t 1 0 0 nan\n" +
                      "show_log_t<0> 0 0 0 \"[ff8000]Ogre[] joins [ff8000]Imp[]\" empty empty\n" +
                      "show_log_t<6> 6 0 0 \"[ff8000]Giant[] appears\" empty empty\n"),
            std::string::npos)
      << dump;
}

// Both units stay on the floor. The partner goes from column 9 to column 7, two away from the
// enemy's 5, and keeps its row.
TEST_F(Combine, DrawingTogetherPutsThePartnerTwoCellsFromTheTarget) {
  auto partner = Partner({9, 4}, 20.0);
  auto ogre = Snap(enemy);
  ASSERT_TRUE(Combine_(0, *ogre, *ogre));
  EXPECT_EQ(partner->area().left, 7);
  EXPECT_EQ(partner->area().top, 4);
  EXPECT_EQ(partner->dir, 2);
  // Only the partner is in the list of moved units, as the struck enemy keeps its place.
  ASSERT_EQ(logic::moved_unit_list().size(), 1u);
  const std::string ogre_id = std::to_string(enemy->id), imp_id = std::to_string(partner->id);
  const std::string enemy_kind = std::to_string(unit_test::kEnemy);
  // The line names the units the other way round from a merge: here the Imp joins the Ogre,
  // because the partner is the one that moves.
  EXPECT_EQ(order_dump::dump_suborders(act_order),
            "combine_t " + ogre_id + " " + enemy_kind + " -1 4 " + ogre_id + " " + enemy_kind + " 7 empty 5 4 4 5 4 4\n" +
                "combine_t " + imp_id + " 60 6 4 " + ogre_id + " " + enemy_kind + " 9 empty 7 4 2 5 4 4\n" +
                "update_marker_t 1 0 0 nan\n" +
                "show_log_t<0> 0 0 0 \"[ff8000]Imp[] joins [ff8000]Ogre[]\" empty empty\n"
                "show_log_t<6> 6 0 0 \"Together\" empty empty\n");
}

TEST_F(Combine, APartnerWithoutAFreeCellStaysAndTheLinesAreStillLogged) {
  // The floor shrinks to a corridor five cells long and one high, so the enemy has to be placed
  // again.
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#######", "#11111#", "#######"}));
  enemy->has_area_t::area = {1, 1, 2, 2};
  auto partner = Partner({4, 1}, 20.0);
  partner->has_area_t::area = {4, 1, 6, 3};  // two cells wide: no room of the floor takes it
  partner->size = 2;
  auto ogre = Snap(enemy);
  ASSERT_TRUE(Combine_(0, *ogre, *ogre));
  EXPECT_EQ(partner->area().left, 4);
  EXPECT_EQ(partner->area().top, 1);
  EXPECT_TRUE(logic::moved_unit_list().empty());
  // `Lines()` returns nothing here although the dump below holds the "Together" order, so the
  // closing line can only be checked in the dump.
  EXPECT_EQ(Lines().size(), 0u);
  const std::string dump = order_dump::dump_suborders(act_order);
  // The partner's order is still written, with the cell (4, 1) it never left.
  EXPECT_NE(dump.find("9 empty 4 1 2 1 1 4\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("show_log_t<6> 6 0 0 \"Together\""), std::string::npos) << dump;
}

TEST_F(Combine, NothingHappensWithoutAPartnerOrOnAPlayer) {
  auto ogre = Snap(enemy);
  EXPECT_FALSE(Combine_(1, *ogre, *ogre));
  Partner({8, 4}, 0.5);
  EXPECT_FALSE(Combine_(1, *ogre, *ogre)) << "a partner below 1 HP does not count";
  // A partner with enough HP is added before the last case, so that the refusal there comes from
  // the target being the player and not from a missing partner.
  Partner({9, 4}, 10.0);
  auto hero = Snap(player);
  EXPECT_FALSE(Combine_(1, *ogre, *hero));
  EXPECT_TRUE(act_order.suborders.empty());
}

// The struck unit is itself of the partner's kind and must be passed over in the search. Once a
// second one is there the two merge, with 10 + 15 = 25 HP.
TEST_F(Combine, ATargetOfThePartnerKindIsNeverItsOwnPartner) {
  auto first = Partner({2, 2}, 10.0);
  auto struck = Snap(first);
  EXPECT_FALSE(Combine_(1, *struck, *struck)) << "no other unit of the kind";
  auto second = Partner({8, 6}, 15.0);
  ASSERT_TRUE(Combine_(1, *struck, *struck));
  EXPECT_FALSE(system.units.contains(first->id));
  EXPECT_FALSE(system.units.contains(second->id));
  EXPECT_EQ(system.units.rbegin()->second->hp_now(), 25.0);
}

TEST_F(Combine, ThePairJudgeRaisesTheCounterOncePerEnemyTurn) {
  enemy->ai = std::make_shared<logic::ai_t>();
  // The four floats map a counter onto a chance: 0 to 1 on the counter gives 0 to 1 as the chance,
  // so the first raise already makes it certain. The mode is left at 0, and the judge does not
  // need a partner on the floor.
  const info::skillinf_t row = SkillRow(0x13000502, 22)
                                   .Set<std::int32_t>(0x24, kPartner).Set<std::int32_t>(0x28, kMerged)
                                   .Set(0x34, 0.0f).Set(0x38, 1.0f).Set(0x3C, 0.0f).Set(0x40, 1.0f).Row();
  // The turn number is stored in `combine_stamp`. A second question in turn 5 finds it there and
  // leaves the counter at 1; turn 6 raises it to 2.
  system.en = 5;
  EXPECT_EQ(logic::judge_combine(*enemy, *player, row, 0), 0) << "counter 1 maps onto a chance of 1";
  EXPECT_EQ(enemy->ai->combine_count, 1);
  EXPECT_EQ(enemy->ai->combine_stamp, 5);
  logic::judge_combine(*enemy, *player, row, 0);
  EXPECT_EQ(enemy->ai->combine_count, 1) << "the same turn";
  system.en = 6;
  logic::judge_combine(*enemy, *player, row, 0);
  EXPECT_EQ(enemy->ai->combine_count, 2);
  EXPECT_EQ(logic::judge_combine(*enemy, *player, row, 1), 0);
  EXPECT_EQ(logic::judge_combine(*enemy, *player, row, 2), 2);
  // The value a merge leaves behind. Even in a new turn it is refused and stays at -1.
  enemy->ai->combine_count = -1;
  system.en = 7;
  EXPECT_EQ(logic::judge_combine(*enemy, *player, row, 0), 2);
  EXPECT_EQ(enemy->ai->combine_count, -1);
  EXPECT_EQ(logic::judge_combine(*player, *enemy, row, 0), 2) << "no enemy user";
}

TEST_F(Combine, TheMergeJudgeSumsTheAttackCounters) {
  enemy->ai = std::make_shared<logic::ai_t>();
  // Here a sum of 0 to 10 maps onto a chance of 0 to 1, so 4 + 6 = 10 is certain and 0 + 0 is
  // impossible.
  const info::skillinf_t row = SkillRow(0x13000503, 22)
                                   .Set<std::int32_t>(0x20, 1).Set<std::int32_t>(0x24, kPartner)
                                   .Set<std::int32_t>(0x28, kMerged)
                                   .Set(0x34, 0.0f).Set(0x38, 10.0f).Set(0x3C, 0.0f).Set(0x40, 1.0f).Row();
  EXPECT_EQ(logic::judge_combine(*enemy, *player, row, 0), 2) << "no partner";
  auto partner = Partner({8, 4}, 20.0);
  // The partner needs an AI of its own, since half of the sum is its attack counter.
  partner->ai = std::make_shared<logic::ai_t>();
  enemy->ai->attack_count = 4;
  partner->ai->attack_count = 6;
  EXPECT_EQ(logic::judge_combine(*enemy, *player, row, 0), 0) << "a sum of 10 is a sure chance";
  enemy->ai->attack_count = 0;
  partner->ai->attack_count = 0;
  // Kept to show that a chance of 0 is settled without a draw, which leaves the combine stream as
  // it was.
  const std::uint32_t before = data::combine_stream().state();
  EXPECT_EQ(logic::judge_combine(*enemy, *player, row, 0), 2) << "a chance of 0";
  EXPECT_EQ(data::combine_stream().state(), before);
}

// ---- forgetting the way ----

TEST_F(Transfer, ForgettingTheWayReversesAComputerUnitsMemory) {
  enemy->ai = std::make_shared<logic::ai_t>();
  enemy->ai->goal_cell = 40;
  auto ogre = Snap(enemy);
  const info::skillinf_t row = SkillRow(0x13000504, 25).Row();
  auto effect = Effect<logic::rev_log_t>(row, *ogre);
  act::subject_t subject = Subject(*enemy);
  EXPECT_TRUE(effect->apply_to_target(subject, *ogre));
  EXPECT_EQ(enemy->ai->goal_cell, -1);
  auto hero = Snap(player);
  act::subject_t on_player = Subject(*player);
  EXPECT_TRUE(effect->apply_to_target(on_player, *hero));
  act::subject_t missed = Subject(*enemy, 0);
  EXPECT_FALSE(effect->apply_to_target(missed, *ogre));
}

// ---- forgetting belongings ----

class Forget : public Transfer {
 protected:
  // `low` and `high` give the number to forget. A `high` above `low` is a range that gets drawn;
  // otherwise `low` counts by itself, and -1 means half of the candidates.
  bool Forget_(std::int32_t low, std::int32_t high, float chance, std::int32_t shuffle = 0) {
    forget_row = SkillRow(0x13000505, 29)
                     .Set<std::int32_t>(0x20, low).Set<std::int32_t>(0x24, high).Set<std::int32_t>(0x28, shuffle)
                     .Set(0x34, chance).Row();
    auto ogre = Snap(enemy);
    auto hero = Snap(player);
    auto effect = Effect<logic::forget_item_t>(forget_row, *ogre);
    // Each call starts with a new subject, kept in a member so that a test can read its voices
    // after the use.
    subject.emplace(*player);
    subject->result = 2;
    return effect->apply_to_target(*subject, *hero);
  }
  static std::vector<bool> Known() {
    std::vector<bool> known;
    for (const data::item_t& item : Bag().records) known.push_back((item.flags & data::item_identified) != 0);
    return known;
  }
  // Five separate records of one item, with stacks of 1 to 5. Forgetting works on records, so
  // these are five candidates whatever their counts.
  void FiveCandidates() {
    for (int i = 0; i < 5; ++i) Identified(kPotion, i + 1);
  }

  info::skillinf_t forget_row{};
  std::optional<act::subject_t> subject;
};

TEST_F(Forget, HalfOfFiveCandidatesRoundedUpAreForgotten) {
  // (-1, 0) is a range: the stream draws -1 (half of the candidates) or 0 from it. This seed draws -1.
  FiveCandidates();
  // A sixth record whose kind is always known. `count_identified` leaves it out: five candidates
  // less the three forgotten make 2, though this record still has its flag.
  Identified(kKnown);
  data::item_order_stream().set_state(0x1234567u);
  // A second stream with the same seed repeats the one draw that is expected. Comparing the states
  // at the end shows that neither the chance of 1 nor the choice of items took another.
  Xorshift::xorshift_t<32> expected(0x1234567u);
  ASSERT_EQ(Xorshift::xorshift32_random_range({-1, 0}, expected), -1);
  EXPECT_TRUE(Forget_(-1, 0, 1.0f));
  EXPECT_EQ(logic::count_identified(), 2);
  EXPECT_TRUE(Known().back()) << "a kind always known is never forgotten";
  for (const data::item_t& item : Bag().records) {
    if ((item.flags & data::item_identified) == 0) {
      EXPECT_NE(item.flags & data::item_unidentified, 0u);
    }
  }
  EXPECT_EQ(data::item_order_stream().state(), expected.state()) << "the range's draw only";
  EXPECT_EQ(Lines(), std::vector<std::string>{"Forgot"});
  EXPECT_EQ(subject->voices, std::vector<std::int32_t>{13});
}

TEST_F(Forget, ANumberWithoutARangeMovesTheStreamOneStepPerItem) {
  FiveCandidates();
  data::item_order_stream().set_state(0x1234567u);
  Xorshift::xorshift_t<32> expected(0x1234567u);
  // Half of five rounded up is 3, so the stream should stand three steps further on.
  for (int i = 0; i < 3; ++i) expected.next();
  EXPECT_TRUE(Forget_(-1, -1, 1.0f));
  EXPECT_EQ(logic::count_identified(), 2);
  EXPECT_EQ(data::item_order_stream().state(), expected.state());
  Bag().records.clear();
  FiveCandidates();
  EXPECT_TRUE(Forget_(9, 0, 1.0f)) << "more than there are: every one";
  EXPECT_EQ(logic::count_identified(), 0);
}

TEST_F(Forget, AChanceWithoutASuccessForgetsNothingUnlessATrapTriggeredIt) {
  FiveCandidates();
  std::uint32_t seed = 1;
  // Looks for a seed whose first draw at a chance of 0.5 fails, so the test does not depend on a
  // number picked by hand.
  for (;; ++seed) {
    Xorshift::xorshift_t<32> probe(seed);
    if (!Xorshift::xorshift32_chance(probe, 0.5)) break;
  }
  data::item_order_stream().set_state(seed);
  // The use counts as a success although nothing was forgotten and no line was written.
  EXPECT_TRUE(Forget_(1, 0, 0.5f));
  EXPECT_EQ(logic::count_identified(), 5);
  EXPECT_TRUE(Lines().empty());
  const info::unitinf_t* trap = info::unitinf_find(effect_test::kGuardTrap);
  request.source_info = trap;
  // The same seed again, so the failing draw is repeated and only the trap as the source explains
  // the different result: one of five is forgotten, leaving 4.
  data::item_order_stream().set_state(seed);
  EXPECT_TRUE(Forget_(1, 0, 0.5f));
  EXPECT_EQ(logic::count_identified(), 4);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Forgot"});
  // The subject is new for each use, so both voices belong to this one; a use without a trap left
  // a single 13 in the earlier test.
  EXPECT_EQ(subject->voices, (std::vector<std::int32_t>{13, 13}));
}

TEST_F(Forget, TheSameStreamForgetsTheSameItemsTwice) {
  const auto run = [this] {
    Bag().records.clear();
    FiveCandidates();
    Identified(kMail);
    data::item_order_stream().set_state(0xabcdefu);
    Forget_(1, 3, 1.0f, 1);
    std::vector<std::int32_t> left;
    // Each record becomes its stack count, negative if it was forgotten, so the list shows which
    // records were hit and not just how many.
    for (const data::item_t& item : Bag().records) left.push_back((item.flags & data::item_identified) ? item.stack() : -item.stack());
    return std::make_pair(left, data::item_order_stream().state());
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first, second);
  // Two runs that forgot nothing would also be equal, so the count has to be below the six records
  // put in.
  EXPECT_LT(logic::count_identified(), 6);
}

// The judge answers 2 for an empty bag and for a valet as the target, and 0 once the player has
// something to forget. The effect itself also refuses a target other than the player.
TEST_F(Forget, TheJudgeWantsThePlayerWithSomethingToForget) {
  EXPECT_EQ(logic::judge_forget_item(*enemy, *player, forget_row, 0), 2);
  Identified(kPotion);
  EXPECT_EQ(logic::judge_forget_item(*enemy, *player, forget_row, 0), 0);
  EXPECT_EQ(logic::judge_forget_item(*enemy, *ally, forget_row, 0), 2);
  auto ogre = Snap(enemy);
  auto effect = Effect<logic::forget_item_t>(forget_row, *ogre);
  act::subject_t on_enemy = Subject(*enemy);
  EXPECT_FALSE(effect->apply_to_target(on_enemy, *ogre)) << "only the player forgets";
}

}  // namespace transfer_combine_test
