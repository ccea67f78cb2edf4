// The level, curse and follow-up effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/floor_streams.h"

namespace level_curse_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
namespace data = tovrane::data;
using logic_test::SkillRow;

// WriteSkills puts exactly these two skills into the table. The ensuite test uses an id outside
// this pair to stand for an unknown skill.
enum : std::int32_t { kFollowUp = 0x13000300, kOtherFollowUp = 0x13000301 };

// Texts 86 and 88 name a single item, 87 and 89 the unit whose items changed. The tests tell from
// the text which way the effect took. The items have no names here.
std::string LevelCurseTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {3, "<unit> rose."}, {4, "<unit> fell."}, {86, "Cursed <item>."}, {87, "<unit> cursed."},
           {88, "Freed <item>."}, {89, "<unit> freed."}, {150, "Nothing cursed."}, {151, "Stays <item>."}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// A unit whose HP base value follows its level: 100.2 at level 1, 107.8 above. It reports a
// change as the units do: 1 risen, -1 fallen, 0 none.
class GrowingUnit : public effect_test::HpUnit {
 public:
  using HpUnit::HpUnit;
  // The report is built from the old level before that is overwritten: going from 1 to 2 gives {1,
  // 1, 2}, and setting the same level gives an empty report.
  void set_level(unit::level_change_t& out, std::int32_t level) override {
    out = level == stored_level ? unit::level_change_t{} : unit::level_change_t{level < stored_level ? -1 : 1, stored_level, level};
    stored_level = level;
  }
  // Both values have a fraction so that rounding shows. Each is rounded down by itself, 107 - 100
  // = 7, while the plain difference would be 7.6.
  double natural_max_hp() const override { return stored_level > 1 ? 107.8 : 100.2; }
  double max_hp() const override { return natural_max_hp(); }
};

class LevelCurse : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", LevelCurseTexts());
    tovrane::invalidate_bt_text();
    WriteSkills();
    // The bag is shared between tests, so it is emptied here as well as in TearDown.
    Bag().records.clear();
  }
  void TearDown() override {
    Bag().records.clear();
    EffectTest::TearDown();
  }
  void WriteSkills() const {
    WriteTable("btSkill", test_support::Fld1(88, {SkillRow(kFollowUp, 1).Record(), SkillRow(kOtherFollowUp, 1).Record()}));
    // The loaded skill table is dropped after the write, so that the follow-up ids are looked up
    // in the new rows.
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  // Cursed means that the item_locked flag is set. The equipment flag and the owner together make
  // the item count as worn by that unit.
  static void Carry(std::int32_t id, std::int32_t wearer, bool cursed) {
    data::item_t item;
    item.id = id;
    item.flags = data::item_equipment | (cursed ? data::item_locked : 0u);
    item.set_owner(wearer);
    Bag().records.push_back(item);
  }
  // The result follows the order of the bag, so position n belongs to the nth Carry call.
  static std::vector<bool> Cursed() {
    std::vector<bool> out;
    for (const data::item_t& item : Bag().records) out.push_back((item.flags & data::item_locked) != 0);
    return out;
  }
  // The unit starts at 50 HP, well below its highest value, so that healing is not cut off. It is
  // entered in the unit map by hand because it is built directly and not by MakeEnemy.
  std::shared_ptr<GrowingUnit> Grower(std::int32_t level) {
    auto made = std::make_shared<GrowingUnit>(Record(unit_test::kEnemy, 0x100, {6, 6}));
    made->stored_level = level;
    made->hp = 50.0;
    system.units[made->id] = made;
    return made;
  }
  // N is the moment of the log suborder. Lines logged for another moment fail the cast and are
  // skipped.
  template <std::uint32_t N>
  std::vector<std::string> LinesAt() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_order.suborders) {
      if (const auto* line = dynamic_cast<const act::show_log_t<N>*>(suborder.get())) {
        const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
        lines.emplace_back(reinterpret_cast<const char*>(text.c_str()));
      }
    }
    return lines;
  }
  // A curse row: lay (mode 1) or remove (0), with the chance (NaN: every worn item of the target).
  static tovrane::info::skillinf_t CurseRow(std::int32_t mode, float chance) {
    return SkillRow(0x13000200, 9).Set<std::int32_t>(0x20, mode).Set<float>(0x34, chance).Row();
  }
};

TEST_F(LevelCurse, ALevelDropOnLevelOneMissesAndThePlayerIsNeverHit) {
  const auto enemy = Grower(1);
  const auto row = SkillRow(0x13000210, 8).Set<std::int32_t>(0x24, -1).Row();  // class 1: an enemy
  auto user = Snap(player);
  auto target = Snap(enemy);
  auto effect = Effect<logic::level_t>(row, *user);
  // At level 1 a drop of one has nowhere to go, so the effect misses, and asking must not change
  // the level.
  EXPECT_FALSE(effect->is_hit(*target));
  EXPECT_EQ(enemy->stored_level, 1);
  // The level is raised behind the effect's back. The same effect keeps its first answer, and only
  // a new one sees that the drop has become possible.
  enemy->stored_level = 3;
  EXPECT_FALSE(effect->is_hit(*target)) << "memoised";
  auto fresh = Effect<logic::level_t>(row, *user);
  EXPECT_TRUE(fresh->is_hit(*target));
  // Offset 0x20 is the column for class 0, the player's. Even a gain of 1 there does not hit the
  // player.
  const auto player_row = SkillRow(0x13000211, 8).Set<std::int32_t>(0x20, 1).Row();
  auto on_player = Effect<logic::level_t>(player_row, *user);
  auto player_target = Snap(player);
  EXPECT_FALSE(on_player->is_hit(*player_target));
  // The effect keeps the row it was made of: the row lives as long as the effect.
  const auto class0_row = SkillRow(0x13000212, 8).Set<std::int32_t>(0x20, 1).Row();
  auto class0 = Effect<logic::level_t>(class0_row, *user);
  // This row fills only the column at 0x20, while the enemy reads the one at 0x24, so there is no
  // change to apply.
  EXPECT_FALSE(class0->is_hit(*target)) << "an enemy reads its own class's column";
}

TEST_F(LevelCurse, ALevelGainHealsTheWholeGainOfTheBaseValue) {
  const auto enemy = Grower(1);
  // The function is called directly, without an effect or a hit test, and returns both the change
  // and the finished log text.
  const logic::level_change_result_t result = logic::change_level(*enemy, 1);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(result.delta, 1);
  EXPECT_EQ(enemy->stored_level, 2);
  EXPECT_DOUBLE_EQ(enemy->hp, 57.0) << "floor 107 - floor 100";
  EXPECT_EQ(tovrane::wstring_to_u8string(result.line), tovrane::u8string_t(u8"[ff8000]Ogre[] rose."));
}

TEST_F(LevelCurse, ApplyShowsTheLevelAndLogsAtMomentEight) {
  const auto enemy = Grower(2);
  const auto row = SkillRow(0x13000213, 8).Set<std::int32_t>(0x24, -1).Row();
  auto user = Snap(player);
  auto target = Snap(enemy);
  auto effect = Effect<logic::level_t>(row, *user);
  act::subject_t subject = Subject(*enemy);
  EXPECT_TRUE(effect->apply_to_target(subject, *target));
  EXPECT_EQ(enemy->stored_level, 1);
  EXPECT_DOUBLE_EQ(enemy->hp, 50.0) << "a loss heals nothing";
  // The display suborder comes first in the order. It carries the new level, 1, and the sign of
  // the change in pops.
  const auto* shown = dynamic_cast<const act::show_levelup_t*>(act_order.suborders.front().get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->unit, static_cast<tovrane::gameid::UNIT_ID>(enemy->id));
  EXPECT_EQ(shown->level, 1);
  EXPECT_EQ(shown->pops, -1);
  EXPECT_EQ(LinesAt<8>(), std::vector<std::string>{"[ff8000]Ogre[] fell."});
  // Result code 1 marks a miss, and the effect then refuses to apply although the target is the
  // same.
  act::subject_t missed = Subject(*enemy, 1);
  EXPECT_FALSE(effect->apply_to_target(missed, *target));
}

TEST_F(LevelCurse, ChanceRemovalWithNothingCursedLogs150AndFails) {
  Carry(70, unit_test::kHero, false);
  auto user = Snap(MakeEnemy(1));
  auto target = Snap(player);
  // Mode 0 removes and a chance of 1 cannot fail, so the false result comes only from there being
  // nothing to free.
  const auto row = CurseRow(0, 1.0f);
  auto effect = Effect<logic::curse_t>(row, *user);
  act::subject_t subject = Subject(*player);
  EXPECT_FALSE(effect->apply_to_target(subject, *target));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Nothing cursed."});
}

TEST_F(LevelCurse, ChanceRemovalFreesOneCursedItem) {
  Carry(70, unit_test::kHero, true);
  auto user = Snap(player);
  auto target = Snap(player);
  const auto row = CurseRow(0, 1.0f);
  auto effect = Effect<logic::curse_t>(row, *user);
  act::subject_t subject = Subject(*player);
  EXPECT_TRUE(effect->apply_to_target(subject, *target));
  EXPECT_EQ(Cursed(), std::vector<bool>{false});
  ASSERT_EQ(Lines().size(), 1u);
  // The texts give no name for item 70, so only the start of the line is compared.
  EXPECT_EQ(Lines()[0].rfind("Freed ", 0), 0u);
}

TEST_F(LevelCurse, ASeededDurationStreamPicksTheSameItemInTwoRuns) {
  std::vector<std::vector<bool>> runs;
  for (int run = 0; run < 2; ++run) {
    // The first run leaves one item cursed, so both runs start from six fresh ones.
    Bag().records.clear();
    for (std::int32_t id = 70; id < 76; ++id) Carry(id, unit_test::kHero, false);
    // The stream is set back to the same seed before each run; otherwise the second would go on
    // from where the first stopped and could pick another item.
    data::floor_stream_for_change(data::floor_stream::duration).set_state(0x5eed1234u);
    auto user = Snap(MakeEnemy(1));
    auto target = Snap(player);
    const auto row = CurseRow(1, 1.0f);
    auto effect = Effect<logic::curse_t>(row, *user);
    act::subject_t subject = Subject(*player);
    EXPECT_TRUE(effect->apply_to_target(subject, *target));
    runs.push_back(Cursed());
  }
  EXPECT_EQ(runs[0], runs[1]);
  // With a chance given, a single item is chosen, however many are worn: one of six here.
  EXPECT_EQ(std::count(runs[0].begin(), runs[0].end(), true), 1);
}

TEST_F(LevelCurse, DirectModeCursesEveryWornItemOfTheTarget) {
  Carry(70, unit_test::kHero, false);
  Carry(71, unit_test::kAlly, false);
  auto user = Snap(MakeEnemy(1));
  auto target = Snap(player);
  // NaN in the chance field selects the direct way. All items worn by the target are cursed and
  // one line names the unit, not the items. The ally's item stays as it was.
  const auto row = CurseRow(1, std::numeric_limits<float>::quiet_NaN());
  auto effect = Effect<logic::curse_t>(row, *user);
  act::subject_t subject = Subject(*player);
  EXPECT_TRUE(effect->apply_to_target(subject, *target));
  EXPECT_EQ(Cursed(), (std::vector<bool>{true, false}));
  EXPECT_EQ(Lines(), std::vector<std::string>{"[80ffff]Hero[] cursed."});
}

TEST_F(LevelCurse, DecurseFreesTheUsersItemsOfAnIdOrAll) {
  Carry(70, unit_test::kHero, true);
  Carry(71, unit_test::kHero, true);
  Carry(70, unit_test::kAlly, true);
  auto user = Snap(player);
  // Offset 0x20 holds the item id. Both the id and the wearer must match: the hero's 71 and the
  // ally's 70 remain cursed.
  const auto by_id = SkillRow(0x13000220, 79).Set<std::int32_t>(0x20, 70).Row();
  EXPECT_TRUE(Effect<logic::decurse_t>(by_id, *user)->before_compute({}));
  EXPECT_EQ(Cursed(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Lines().size(), 1u);
  // The lowest 32-bit value stands for every id. The ally's item is still cursed afterwards, so
  // the limit to the user's own items holds here too.
  const auto all = SkillRow(0x13000221, 79).Set<std::int32_t>(0x20, static_cast<std::int32_t>(0x80000000u)).Row();
  EXPECT_TRUE(Effect<logic::decurse_t>(all, *user)->before_compute({}));
  EXPECT_EQ(Cursed(), (std::vector<bool>{false, false, true}));
  // The line from the first call is still in the order, so the new one is read from the end. It
  // names the unit because no single id was asked for.
  EXPECT_EQ(Lines().back(), "[80ffff]Hero[] freed.");
}

TEST_F(LevelCurse, ResetHungerClearsTheCounter) {
  // The counter starts at a value other than 0 so that the reset can be seen.
  system.hunger_counter = 42;
  auto user = Snap(player);
  const auto row = SkillRow(0x13000230, 83).Row();
  EXPECT_TRUE(Effect<logic::reset_hunger_t>(row, *user)->before_compute({}));
  EXPECT_EQ(system.hunger_counter, 0);
}

TEST_F(LevelCurse, EnsuiteQueuesOnlyForThePlayerWithTheWasEmptyFlag) {
  const auto row = SkillRow(0x13000240, 86).Set<std::int32_t>(0x20, kFollowUp).Row();
  auto valet = Snap(ally);
  // An ally as the user queues nothing, so the queue is still empty when the player's first call
  // comes.
  Effect<logic::ensuite_t>(row, *valet)->after_compute({}, 2);
  EXPECT_TRUE(system.queued_actions.empty());
  auto user = Snap(player);
  Effect<logic::ensuite_t>(row, *user)->after_compute({}, 2);
  // The first call found the queue empty and its entry has save set; the second found one entry
  // and has it clear.
  Effect<logic::ensuite_t>(row, *user)->after_compute({}, 2);
  // No skill in the table has this id, so the call adds nothing and the count stays at two.
  const auto unknown = SkillRow(0x13000241, 86).Set<std::int32_t>(0x20, 0x13000999).Row();
  Effect<logic::ensuite_t>(unknown, *user)->after_compute({}, 2);
  ASSERT_EQ(system.queued_actions.size(), 2u);
  EXPECT_EQ(system.queued_actions[0].record->id(), kFollowUp);
  EXPECT_TRUE(system.queued_actions[0].save);
  EXPECT_FALSE(system.queued_actions[1].save);
}

TEST_F(LevelCurse, HandoverRecordsLeaveTheHeapByPriority) {
  auto user = Snap(player);
  // The record with priority 5 goes in first and the one with 2 second, yet 2 comes out first: the
  // smaller number leaves earlier, whatever the order of entry.
  for (const auto& [skill, priority] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {kFollowUp, 5}, {kOtherFollowUp, 2}}) {
    const auto row = SkillRow(0x13000250, 84).Set<std::int32_t>(0x20, skill).Set<std::int32_t>(0x24, priority).Row();
    // The effect and its row are gone after each round, while the queued record lives on and
    // points to the skill named at 0x20, not to the handover row.
    Effect<logic::handover_t>(row, *user)->after_compute({}, 2);
  }
  auto first = system.follow_up_queue.pop();
  auto second = system.follow_up_queue.pop();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->skill->id(), kOtherFollowUp);
  EXPECT_EQ(first->priority, 2);
  // The row sets neither of these two fields, so they show the values a record gets by default.
  EXPECT_EQ(first->value, -1);
  EXPECT_EQ(first->flag, 0);
  EXPECT_EQ(second->skill->id(), kFollowUp);
  EXPECT_TRUE(system.follow_up_queue.empty());
}

}  // namespace level_curse_test
