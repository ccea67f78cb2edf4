// The fall steps and the level and condition displays: the reference dumps of both forms, the
// latest-result and fallen-valet records, the weighted unit list and the actor pair.
#include <gtest/gtest.h>

#include <string>

#include "battle/act/orders/orders.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/logic/falls/falls_fixture.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/support/floor_effect_dump.h"
#include "battle/system/battle_flags.h"
#include "battle/system/running_battle.h"
#include "data/config/bt_param.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace fall_displays_test {

namespace logic = tovrane::battle::logic;
namespace battle = tovrane::battle;
namespace data = tovrane::data;
using test_support::FldRecord;

// Skill ids are also the keys of their names in the text data. The two grant ids appear in both
// the passive and the condition table, which is how adding the condition gives a unit the passive.
enum : std::int32_t {
  kFireSkill = 0x10000201,   // the hero learns it at level 2
  kIceSkill = 0x10000202,    // at level 3
  kLateSkill = 0x10000203,   // at level 5
  kAideSkill = 0x10000204,   // the aide learns it at level 3
  kDarkGrant = 0x24000300,   // passive 131
  kKeepGrant = 0x24000301,   // passive 134
  kPoison = 0x24000302,
  kSleep = 0x24000303,
};

// Names sit in object "1" under the unit or skill id and lines in object "2" under their number.
// The late skill and the aide's skill have no name here, so tests reaching them count lines and do
// not compare text.
std::string DisplayTextBytes() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(kFireSkill)).String("Fire");
  text.Key(std::to_string(kIceSkill)).String("Ice");
  text.Close();
  text.Key("2").OpenObject();
  text.Key("3").String("<unit> rose a level");
  text.Key("4").String("<unit> fell a level");
  text.Key("5").String("<unit> learned <skill>");
  text.Key("234").String("<unit> is now:");
  text.Close();
  return text.Bytes();
}

// The id is at byte 0 and the skills follow from byte 8 in steps of 12: the second one has its id
// at 20, its level at 24 and the constant 99 at 26. A 128-byte record has room for ten skills at
// most.
FldRecord Master(std::int32_t id, std::vector<std::pair<std::int32_t, std::int16_t>> skills) {
  FldRecord record(128);
  record.Set(0, id);
  for (std::size_t i = 0; i < skills.size(); ++i) {
    record.Set(8 + 12 * i, skills[i].first).Set<std::int16_t>(12 + 12 * i, skills[i].second)
        .Set<std::int16_t>(14 + 12 * i, 99);
  }
  return record;
}

class FallDisplaysTest : public falls_test::FallsTest {
 protected:
  void SetUp() override {
    FallsTest::SetUp();
    WriteLoose("data/btText.dat", DisplayTextBytes());
    tovrane::invalidate_bt_text();
    WriteTable("btMaster", test_support::Fld1(128, {
        Master(unit_test::kHero, {{kFireSkill, 2}, {kIceSkill, 3}, {kLateSkill, 5}}),
        Master(unit_test::kAlly, {{kAideSkill, 3}})}));
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kDarkGrant, 131, 0), Passive(kKeepGrant, 134, 0)}));
    // Each status the tests add or look up needs a row here, including the one that holds a hidden
    // unit.
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kDarkGrant), FldRecord(54).Set(0, kKeepGrant),
                                                      FldRecord(54).Set(0, kPoison), FldRecord(54).Set(0, kSleep),
                                                      FldRecord(54).Set(0, logic::hidden_hold_status)}));
    system.order_sequence = 9;
    battle::set_running_battle(&system);
  }
  void TearDown() override {
    battle::set_running_battle(nullptr);
    // The line builder is shared state outside the fixture, so a lambda set by one test would go
    // on answering in the next if it were not cleared.
    logic::condition_line_builder() = {};
    tovrane::invalidate_bt_text();
    FallsTest::TearDown();
  }

  // The aide on the floor, its record at `level` with that level's first experience.
  std::shared_ptr<battle::unit::valet_unit_t> Aide(std::int32_t level) {
    // The record has to exist before its level can be written, and both are in place before the
    // unit enters. Level 3 gives {3, 3, 30}: level, highest level and the experience at which that
    // level begins.
    data::add_valet(unit_test::kAlly, 1);
    data::valet_record_mut(unit_test::kAlly)->level = {level, level, tovrane::info::level_table_exp(level)};
    return MakeAlly(1);
  }

  // Both forms of the displays the reference holds.
  std::string DumpDisplays() {
    // Every display is pushed twice, as suborders of act_order and as orders in a list, with the
    // same arguments. The sequence of calls is part of the reference, so moving one changes the
    // dump even when the displays themselves are unchanged.
    auto player = MakePlayer();
    auto ally = Aide(1);
    auto enemy = MakeEnemy(1);
    // Anything the action already holds would end up in the dump, so it starts empty.
    act_order.suborders.clear();
    logic::order_list orders;
    // A level-up with two learned skills (best level 1 -> 3), then a level-down.
    data::lazy_change(data::game_tables().player_record) = {3, 3, 30};
    // The fields are the level change and the highest level before and after. Going from 1 to 3
    // takes in the skills learned at 2 and 3 but not the one at 5.
    const tovrane::info::level_result_t up{2, 1, 3};
    logic::push_level_up(act_order, *player, up, 1, true, nullptr);
    logic::push_level_up_orders(orders, *player, *enemy, up, ally, 1, true);
    // The highest level stays at 3 on the way down, so no skill falls between the two values and
    // only the level-down line appears.
    const tovrane::info::level_result_t down{-1, 3, 3};
    logic::push_level_up(act_order, *player, down, 3, false, nullptr);
    logic::push_level_up_orders(orders, *player, *enemy, down, nullptr, 3, false);
    // The condition lines: poison has a line, sleep none.
    logic::condition_line_builder() = [](const tovrane::info::conditioninf_t& condition, const std::vector<std::int32_t>&,
                                         const std::vector<std::int32_t>&, bool in_held, bool in_changed) {
      // An empty string means the condition has no line, which is how sleep drops out although it
      // is among the changed ones.
      if (condition.id() != kPoison) return tovrane::wstring_t();
      return tovrane::wstring_t(in_held && in_changed ? u"poisoned" : u"not poisoned");
    };
    // Both conditions changed but only poison is held, so the builder gets true for both flags on
    // poison. A mix-up of the two lists would show as "not poisoned".
    const std::vector<std::int32_t> changed{kPoison, kSleep};
    const std::vector<std::int32_t> held{kPoison};
    logic::push_condition_lines(act_order, *ally, {tovrane::info::conditioninf_find(kPoison),
                                                   tovrane::info::conditioninf_find(kSleep)}, changed, held);
    logic::push_condition_log(orders, *ally, {tovrane::info::conditioninf_find(kPoison),
                                              tovrane::info::conditioninf_find(kSleep)}, changed, held);
    // The valet's fall without passive 131, then a second valet's with it under the darkness.
    logic::push_dead_to_hide(orders, *ally, nullptr, 2);
    data::add_valet(falls_test::kSecondAlly, 1);
    auto dark = Enter<battle::unit::valet_unit_t>(Record(falls_test::kSecondAlly, 0x02, {4, 5}), 2, false, 0);
    // Entering the floor does not make the unit a party member; it has to be put into ally slot 2
    // separately.
    system.add_ally(2, dark);
    AddCondition(dark->conditions_for_change(), kDarkGrant);
    // Cached values from before the condition was added would hide the new passive, so they are
    // dropped before the fall is pushed.
    dark->drop_caches();
    // The flags object must exist before the darkness is set, since the helper writes into it.
    system.flags = std::make_unique<battle::battle_flags_t>(tovrane::info::default_difficulty());
    battle::test::set_floor_effects(*system.flags, {.darkness = battle::darkness_state_t{2.0f, 3.0f}});
    system.units.erase(dark->id);  // a fallen unit has left the unit map
    logic::push_dead_to_hide(orders, *dark, enemy, 0);
    return order_dump::dump_floor_orders(orders) + "--\n" + order_dump::dump_suborders(act_order);
  }

  tovrane::battle::act::action_t act_order;
};

TEST_F(FallDisplaysTest, TheDisplaysInBothFormsMatchTheirReference) {
  const std::string dump = DumpDisplays();
  ExpectReference(dump, "displays.txt");
  // A tag left in the dump would mean a line was shown without its name filled in. This is checked
  // apart from the reference, so a reference regenerated with the fault still fails.
  EXPECT_EQ(dump.find("<unit>"), std::string::npos) << dump;
  // The quotes are part of the search, so "poisoned" has to be the whole line and cannot be found
  // inside "not poisoned".
  for (const char* line : {"\"[80ffff]Hero[] learned [ff80ff]Fire[]\"", "\"[80ffff]Hero[] learned [ff80ff]Ice[]\"",
                           "\"[80ffff]Hero[] fell a level\"", "\"poisoned\""}) {
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(dump.find("not poisoned"), std::string::npos);
}

TEST_F(FallDisplaysTest, TwoLearnedSkillsGiveOneLevelEffect) {
  auto player = MakePlayer();
  // Effects are keyed by unit id, so both skills share the hero's single entry, while each skill
  // adds a line of its own.
  const logic::level_lines_t lines = logic::level_lines(*player, {2, 1, 3}, 1, nullptr);
  EXPECT_EQ(lines.lines.size(), 3u);  // the level line and two skills
  EXPECT_EQ(lines.effects.size(), 1u);
}

TEST_F(FallDisplaysTest, LevelLinesWithoutLearnedSkills) {
  auto player = MakePlayer();
  // The aide's only skill comes at level 3, so at level 2 there is nothing for it to learn.
  auto ally = Aide(2);
  // A rise without a new highest level: the level line only.
  EXPECT_EQ(logic::level_lines(*player, {1, 3, 3}, 2, nullptr).lines.size(), 1u);
  // A fall: the level-down line only.
  const logic::level_lines_t down = logic::level_lines(*player, {-1, 3, 3}, 3, nullptr);
  EXPECT_EQ(down.lines.size(), 1u);
  EXPECT_TRUE(down.effects.empty());
  // A valet whose level did not rise above the old level learns nothing.
  EXPECT_EQ(logic::level_lines(*ally, {1, 2, 2}, 2, nullptr).lines.size(), 1u);
  // Nothing for no change.
  EXPECT_TRUE(logic::level_lines(*player, {0, 0, 0}, 1, nullptr).lines.empty());
}

TEST_F(FallDisplaysTest, AValetsLearnedSkillsCountFromTheOldLevel) {
  auto ally = Aide(3);
  // The highest level is 3 both before and after, which would give the hero no skill. For a valet
  // the range starts at the old level, 2, so the skill at 3 counts and adds a second line and an
  // effect.
  const logic::level_lines_t lines = logic::level_lines(*ally, {1, 3, 3}, 2, nullptr);
  ASSERT_EQ(lines.lines.size(), 2u);
  ASSERT_EQ(lines.effects.size(), 1u);
  EXPECT_EQ(lines.effects.begin()->first, ally->id);
}

TEST_F(FallDisplaysTest, AValetWithTheDarknessPassiveBringsTheDarknessOrder) {
  auto ally = Aide(1);
  AddCondition(ally->conditions_for_change(), kDarkGrant);
  ally->drop_caches();
  system.flags = std::make_unique<battle::battle_flags_t>(tovrane::info::default_difficulty());
  battle::test::set_floor_effects(*system.flags, {.darkness = battle::darkness_state_t{2.0f, 3.0f}});
  // The fall is pushed for a unit that is no longer in the unit map, so the order has to be built
  // from the unit passed in and not from a lookup by id.
  system.units.erase(ally->id);
  logic::order_list orders;
  logic::push_dead_to_hide(orders, *ally, nullptr, 0);
  // The position in the list matters: the valet is hidden first and the darkness is shown after
  // it.
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_NE(dynamic_cast<battle::act::dead_to_hide_t*>(orders[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<battle::act::show_dark_t*>(orders[1].get()), nullptr);
}

TEST_F(FallDisplaysTest, AValetWithPassive134LeavesItsFallenRecord) {
  auto ally = Aide(3);
  // A distinct value shows that the extra field is carried into the record together with the
  // position, direction, level state and kind.
  ally->extra = 77;
  AddCondition(ally->conditions_for_change(), kKeepGrant);
  ally->drop_caches();
  logic::record_valet_fall(*ally);
  const auto& kept = data::floor_state(data::battle_state()).join_request;
  ASSERT_TRUE(kept.has_value());
  const auto area = ally->area();
  EXPECT_EQ(*kept, (data::join_request_t{area.left, area.top, ally->dir, {3, 3, 30}, unit_test::kAlly, 77}));
}

TEST_F(FallDisplaysTest, TheFirstDefeatOfAVisitStaysRecorded) {
  auto player = MakePlayer();
  auto enemy = MakeEnemy(1, falls_test::kWorth3, 0x200);  // a living boss
  tovrane::data::reset_latest_result();
  logic::record_player_fall(enemy.get(), *player, 2, nullptr);
  // The result is copied on purpose. A reference would follow the live record, and the comparison
  // after the second fall would then compare it with itself.
  const data::latest_result_t first = data::latest_result();
  EXPECT_EQ(first.result, 3);
  EXPECT_EQ(first.value, falls_test::kWorth3);
  EXPECT_EQ(first.flags, 1u << 4);  // the boss-class bit of the killer
  EXPECT_TRUE(first.boss_alive);
  // The second fall differs in killer and reason, so any write at all would make the record
  // unequal to the copy.
  logic::record_player_fall(nullptr, *player, 1, nullptr);
  EXPECT_EQ(data::latest_result(), first);
}

TEST_F(FallDisplaysTest, APartyCharacterKillerIsRecordedAsNoKind) {
  auto player = MakePlayer();
  tovrane::data::reset_latest_result();
  const logic::killer_descriptor_t killer{20, 0x02, 0};
  logic::record_player_fall(nullptr, *player, 5, &killer);
  const data::latest_result_t& result = data::latest_result();
  EXPECT_EQ(result.value, 0);
  // Bit 6 set for the party's own, then reason 5 clears it and sets B bit 0.
  EXPECT_EQ(result.flags, (1u << 1) | (1u << 8));
  // A recorded defeat is not overwritten, so without this reset the second call would leave the
  // flags of reason 5 in place.
  tovrane::data::reset_latest_result();
  logic::record_player_fall(nullptr, *player, 2, &killer);
  EXPECT_EQ(data::latest_result().flags, (1u << 1) | (1u << 6));
}

TEST_F(FallDisplaysTest, UnhidingTakesTheHeldStatusOffAndShowsTheUnit) {
  auto player = MakePlayer();
  // Each pass takes a fresh enemy, because the first pass has already removed the status and
  // cleared the hidden flag of its own.
  for (const bool suborders : {false, true}) {
    auto enemy = MakeEnemy(1);
    AddCondition(enemy->conditions_for_change(), logic::hidden_hold_status);
    enemy->ai = std::make_shared<logic::ai_t>();
    enemy->ai->hidden = true;
    logic::order_list orders;
    tovrane::battle::act::action_t action;
    if (suborders) {
      logic::push_unhide_so(action, *enemy);
    } else {
      logic::push_unhide(orders, *enemy, player);
    }
    EXPECT_FALSE(enemy->has_condition(logic::hidden_hold_status)) << suborders;
    EXPECT_FALSE(enemy->ai->hidden) << suborders;
    // Only one of the two containers is filled in a pass, so the check asks that they are not both
    // empty.
    EXPECT_FALSE(orders.empty() && action.suborders.empty()) << suborders;
  }
}

TEST_F(FallDisplaysTest, ActorRefListOfOneUnitTwice) {
  auto player = MakePlayer();
  // The pair is kept as given, without removing duplicates, so a unit acting on itself still
  // yields two entries.
  EXPECT_EQ(logic::actor_ref_list(*player, *player), (std::vector<std::int32_t>{player->id, player->id}));
}

TEST_F(FallDisplaysTest, TheExcludedKindGoesEveryTimeWithItsWeight) {
  test_support::TaggedDocument param = test_support::TaggedDocument::Object();
  // Under the id, each key of the "deliverable" object is a weight and its value is one kind or an
  // array of kinds. The enemy is listed at weights 1 and 4 and the ally at 2.
  param.Key("77").OpenObject().Key("deliverable").OpenArray().OpenObject();
  param.Key("1").OpenArray().Signed(unit_test::kEnemy).Close();
  param.Key("2").Signed(unit_test::kAlly);
  param.Key("4").OpenArray().Signed(unit_test::kEnemy).Close();
  param.Close().Close().Close();
  WriteLoose("data/btParam.dat", param.Bytes());
  // The parameters may already be loaded, and the new file is read only after they are unloaded.
  tovrane::btparam_unload();
  // Bit 23 on top of the id still finds entry 77. With 0 as the excluded kind nothing is left out,
  // so the total is 1 + 2 + 4 = 7.
  const logic::weighted_unit_kinds_t all = logic::param_unit_list(77 | (1 << 23), 0);
  EXPECT_EQ(all.entries.size(), 3u);
  EXPECT_EQ(all.total, 7.0);
  // Excluding the enemy drops both of its entries and takes their weights off the total: 7 - 1 - 4
  // = 2. A total left at 7 would make a weighted draw come up empty.
  const logic::weighted_unit_kinds_t kept = logic::param_unit_list(77, unit_test::kEnemy);
  ASSERT_EQ(kept.entries.size(), 1u);
  EXPECT_EQ(kept.entries[0].value->id(), unit_test::kAlly);
  EXPECT_EQ(kept.total, 2.0);
  tovrane::btparam_unload();
}

}  // namespace fall_displays_test
