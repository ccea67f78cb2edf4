// Stealing items and taking money: who may steal or take from whom, the weighted pick from the
// party's belongings, stacks, the theft guard, purses and their limits, and replays.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/item_master_records.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/effect/judges/judge_table.h"
#include "battle/logic/support/order_dump.h"
#include "battle/unit/enemy_unit.h"
#include "data/config/bt_config.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_kinds.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/value_stores.h"

namespace theft_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;

// These item ids live in the fixture's own `masters` map and not in the unit table, so an item
// pointing at one needs its record from `Master()`.
enum : std::int32_t { kWeapon = 0x600, kCharm = 0x601, kHerbs = 0x602, kOddity = 0x603, kCursedBlade = 0x604 };
// The guard is a condition held by the victim. The other two are skill rows, built with effect
// kind 37 for stealing and 62 for taking money.
enum : std::int32_t { kTheftGuard = 0x24000400, kStealRow = 0x13000400, kTakeRow = 0x13000401 };
// Masters of the unit table: a thief that takes only keys, and items the floor's tables and the
// configured pairs offer.
enum : std::int32_t {
  kKeyThief = 50,          // byte 0x48 bit 1
  kTonic = 0x02000810,     // stackable of class 0x21000061, default count 3
  kBlade = 0x02000811,     // equipment of class 0x21000020
  kKey = 0x02000812,       // stackable of class 0x21000060
  kNotAnItem = 0x02000813  // type 1, of the key's class
};

// An appearance record of the floor's tables: the rate `percent` from level `low` to `high`.
test_support::FldRecord Appearance(std::int32_t id, std::int16_t low, std::int16_t high, std::int16_t percent) {
  // The rate goes into both fields at 20 and 22, so it is the same whichever of the two is read.
  // The level band includes its ends as used below: 5 to 9 covers level 7, 8 to 9 does not.
  return test_support::FldRecord(36).Set(0, id).Set(16, low).Set(18, high).Set(20, percent).Set(22, percent)
      .Set<std::uint8_t>(32, 0x01);
}

// Group "1" names the units by id and group "2" holds the log templates by line id. No item gets a
// name here, so most tests on stolen items count the log lines and do not compare their text.
std::string TheftTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {0x5C, "Stolen: <item>"}, {0x9A, "Got: <item>"}, {0xB3, "<unit> failed to steal"},
           {0xDD, "Gained <num>"}, {0xDE, "Took <num>"}, {0xDF, "<unit> failed to take"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// Fixture for both effects. The party's bag, its money and the theft stream are global state, so
// `SetUp` puts each into a known condition, and `Steal` and `Take` run one use of an effect on
// snapshots of the units.
class Theft : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", TheftTexts());
    // The text and the two master tables may already be loaded, so each is dropped after its data
    // is written; otherwise lookups could still answer from the older contents.
    tovrane::invalidate_bt_text();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kTheftGuard, 0x0C, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kTheftGuard)}));
    tovrane::master_table<info::passiveinf_t>().reset();
    tovrane::master_table<info::conditioninf_t>().reset();
    Bag().records.clear();
    // The bag outlives the fixture, so its limit is kept here and put back in `TearDown`; later
    // tests would otherwise run with a limit of 20.
    saved_limit = Bag().limit;
    Bag().limit = 20;
    data::set_ivalue(3, 0);
    // The exact counts expected below, such as 1911 of 2000, hold for this seed and for the number
    // of draws a theft makes. Changing either changes those numbers without the weights being
    // wrong.
    data::floor_stream_for_change(data::floor_stream::theft).set_state(0x7e57a11u);
    enemy = MakeEnemy(3);
  }
  // The bag is emptied while the fixture still exists, because its records may point into
  // `masters`, which is destroyed with the fixture.
  void TearDown() override {
    Bag().records.clear();
    Bag().limit = saved_limit;
    EffectTest::TearDown();
  }
  // Offset 8 holds the item class, 12 the type (7 for equipment, 10 for a stackable, 1 for
  // something that is no item) and 28 the default count, which is 3 for the tonic.
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {UnitRecord(kKeyThief, 100.0f).Set<std::uint8_t>(72, 0x02),
            test_support::FldRecord(76).Set(0, kTonic).Set(8, 0x21000061).Set(12, 10).Set(24, 99).Set(28, 3),
            test_support::FldRecord(76).Set(0, kBlade).Set(8, 0x21000020).Set(12, 7),
            test_support::FldRecord(76).Set(0, kKey).Set(8, 0x21000060).Set(12, 10).Set(24, 99).Set(28, 1),
            test_support::FldRecord(76).Set(0, kNotAnItem).Set(8, 0x21000060).Set(12, 1)};
  }
  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  // Looks in the fixture's map first and then in the unit table. Pointers into the map stay valid
  // because a `std::map` does not move its nodes and no test changes it.
  const info::unitinf_t* Master(std::int32_t id) const {
    const auto made = masters.find(id);
    return made != masters.end() ? &made->second : info::unitinf_find(id);
  }
  // The second argument depends on the item's type: for equipment it is the id of the wearer,
  // otherwise the stack count. `Put(kWeapon, kHero)` is a weapon the hero wears, `Put(kHerbs, 3)`
  // a stack of three. `cursed` counts only for equipment. The id must be known to `Master()`,
  // since its record is read at once.
  void Put(std::int32_t id, std::int32_t wearer_or_count, bool cursed = false) const {
    data::item_t item;
    item.id = id;
    item.info = Master(id);
    if (item.info->type() == 7) {
      item.flags = data::item_equipment | (cursed ? data::item_locked : 0u);
      item.set_owner(wearer_or_count);
    } else {
      item.set_stack(wearer_or_count);
    }
    // Added with an or, because equipment already has its own flags set above.
    item.flags |= data::item_identified;
    Bag().records.push_back(item);
  }
  // One use of the steal row by `thief` on `target`.
  bool Steal(logic::status_snapshot_t& thief, logic::status_snapshot_t& target, std::int32_t result = 2) {
    // Each call builds a new effect, so no hit memo carries over from one use to the next. A test
    // that needs the memo across two hits must keep its own effect.
    auto effect = Effect<logic::steal_t>(steal_row, thief);
    // Replaces the real refresh with a counter, so a test can check that it was asked for.
    effect->refresh_player_aura = [this](unit::player_unit_t&, act::action_t&) { ++aura_refreshes; };
    act::subject_t subject = Subject(*target.unit, result);
    return effect->apply_to_target(subject, target);
  }
  // Takes the row as an argument because the amount is stored in it, at offset 0x24, and differs
  // from test to test.
  bool Take(logic::status_snapshot_t& thief, logic::status_snapshot_t& target, const info::skillinf_t& row) {
    auto effect = Effect<logic::take_t>(row, thief);
    act::subject_t subject = Subject(*target.unit);
    return effect->apply_to_target(subject, target);
  }
  // Value 3 is the party's money, the same value that `SetUp` sets to 0.
  static std::int32_t Money() { return data::get_signed(3); }

  // The type decides between worn and stacked, the class decides the weight in the pick. The
  // oddity's class 0x21000999 has no weight, so the oddity can be carried but is not chosen.
  std::map<std::int32_t, info::unitinf_t> masters = {
      {kWeapon, effect_test::ItemMasterRecord(kWeapon, 7, 0x21000020)}, {kCharm, effect_test::ItemMasterRecord(kCharm, 10, 0x21000062)},
      {kHerbs, effect_test::ItemMasterRecord(kHerbs, 10, 0x21000061)}, {kOddity, effect_test::ItemMasterRecord(kOddity, 10, 0x21000999)},
      {kCursedBlade, effect_test::ItemMasterRecord(kCursedBlade, 7, 0x21000040)}};
  const info::skillinf_t steal_row = SkillRow(kStealRow, 37).Row();
  std::shared_ptr<unit::enemy_unit_t> enemy;
  std::uint32_t saved_limit = 0;
  int aura_refreshes = 0;  // the player's aura looked at again after a theft from the player
};

TEST_F(Theft, ThePlayerAsThiefAValetTargetOrAnInertTargetFailTheHitTestWithoutAMemo) {
  Put(kHerbs, 3);
  auto hero = Snap(player);
  auto aide = Snap(ally);
  auto ogre = Snap(enemy);
  auto by_player = Effect<logic::steal_t>(steal_row, *hero);
  EXPECT_FALSE(by_player->is_hit(*ogre));
  auto by_enemy = Effect<logic::steal_t>(steal_row, *ogre);
  EXPECT_FALSE(by_enemy->is_hit(*aide));
  // A copy of the player's master record with bit 0x02 of byte 70 set makes the target inert. The
  // real record is put back below, since the copy dies with this test.
  info::unitinf_t inert = *player->info;
  inert.bytes[70] |= 0x02;
  const info::unitinf_t* const own = player->info;
  player->info = &inert;
  EXPECT_FALSE(by_enemy->is_hit(*hero));
  player->info = own;
  // A refusal must not be remembered. The same enemy effect refused the hero while inert and has
  // to accept the hero now; a stored refusal could have answered in its place. Only the real test
  // at the end adds an entry.
  EXPECT_TRUE(by_player->hit_memo.empty());
  EXPECT_TRUE(by_enemy->hit_memo.empty());
  EXPECT_TRUE(by_enemy->is_hit(*hero));
  EXPECT_EQ(by_enemy->hit_memo.size(), 1u);
}

// Both enemies hold one charm and face the same party, so the leader bit in the type is the only
// thing that lets the second one steal again.
TEST_F(Theft, AnEnemyHoldingAnItemStealsAgainOnlyAsABoss) {
  Put(kHerbs, 3);
  enemy->push_item(data::item_t{kCharm, Master(kCharm), 0, {1, 0, 0, 0}});
  EXPECT_FALSE(logic::can_steal(*enemy, *player));
  auto boss = MakeEnemy(3, unit_test::kEnemy, 0x100 | unit::type_bits::leader);
  boss->push_item(data::item_t{kCharm, Master(kCharm), 0, {1, 0, 0, 0}});
  EXPECT_TRUE(logic::can_steal(*boss, *player));
}

// With a limit of 2, one record leaves room and two do not. The second record is a charm like the
// one the enemy holds, and the theft is still refused, so a possible merge into a stack is not
// counted as room.
TEST_F(Theft, AValetCannotStealWithAFullTable) {
  enemy->push_item(data::item_t{kCharm, Master(kCharm), 0, {1, 0, 0, 0}});
  Bag().limit = 2;
  Put(kHerbs, 1);
  EXPECT_TRUE(logic::can_steal(*ally, *enemy));
  Put(kCharm, 1);
  EXPECT_FALSE(logic::can_steal(*ally, *enemy));
}

TEST_F(Theft, EvadedOrBlockedFailsTheStealTestButNotTheTakeTest) {
  Put(kHerbs, 3);
  data::set_ivalue(3, 500);
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x24, 50).Row();
  // The first pass sets `evaded`, the second `second_evasion`. New snapshots on each pass keep the
  // two flags apart, so each is shown to stop the steal by itself.
  for (const bool second : {false, true}) {
    auto ogre = Snap(enemy);
    auto hero = Snap(player);
    (second ? hero->second_evasion : hero->evaded) = true;
    EXPECT_FALSE(Effect<logic::steal_t>(steal_row, *ogre)->is_hit(*hero));
    EXPECT_TRUE(Effect<logic::take_t>(take_row, *ogre)->is_hit(*hero));
  }
}

TEST_F(Theft, WornEquipmentIsChosenFarMoreOftenThanACharmAndNeverAnUnlistedClassOrCursedEquipment) {
  std::map<std::int32_t, int> stolen;
  // The bag is refilled and the enemy emptied on each pass, because an ordinary enemy that holds
  // an item may not steal again. The stream runs on from pass to pass, so the 2000 thefts are one
  // seeded sequence.
  for (int draw = 0; draw < 2000; ++draw) {
    Bag().records.clear();
    Put(kWeapon, unit_test::kHero);
    Put(kCharm, 1);
    Put(kOddity, 1);
    Put(kCursedBlade, unit_test::kHero, true);
    enemy->clear_items();
    auto ogre = Snap(enemy);
    auto hero = Snap(player);
    ASSERT_TRUE(Steal(*ogre, *hero));
    ++stolen[enemy->stored().items.front().id];
  }
  // Checked before the lookups with `[]`, which would add a missing id to the map. The two counts
  // add up to 2000, a ratio of about 21 to 1, and leave no room for a third item.
  EXPECT_EQ(stolen.size(), 2u);
  EXPECT_EQ(stolen[kWeapon], 1911);
  EXPECT_EQ(stolen[kCharm], 89);
  EXPECT_EQ(stolen.count(kOddity), 0u);
  EXPECT_EQ(stolen.count(kCursedBlade), 0u);
}

// The stack is split, not moved: 5 becomes 4 in the bag, and the thief gets a record of its own
// with a count of 1. The aura is looked at again once because the victim is the player.
TEST_F(Theft, OneOfAStackOfFiveLeavesFourAndGivesACountOfOne) {
  Put(kHerbs, 5);
  auto ogre = Snap(enemy);
  auto hero = Snap(player);
  ASSERT_TRUE(Steal(*ogre, *hero));
  ASSERT_EQ(Bag().records.size(), 1u);
  EXPECT_EQ(Bag().records[0].stack(), 4);
  ASSERT_EQ(enemy->stored().items.size(), 1u);
  EXPECT_EQ(enemy->stored().items.front().stack(), 1);
  EXPECT_TRUE(hero->item_taken);
  EXPECT_GE(logic::get_ai(*enemy).theft_count, 10);
  EXPECT_EQ(aura_refreshes, 1);
  EXPECT_EQ(Lines().size(), 1u);
}

// Herbs and money are both there to be had, so the guard alone explains the two failures. The
// lines name the Ogre, the unit that tried, and not the hero who holds the guard.
TEST_F(Theft, TheTheftGuardKeepsItemsAndMoneyAndNamesTheThief) {
  Put(kHerbs, 5);
  data::set_ivalue(3, 500);
  Hold(*player, kTheftGuard);
  auto ogre = Snap(enemy);
  auto hero = Snap(player);
  EXPECT_FALSE(Steal(*ogre, *hero));
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x24, 50).Row();
  EXPECT_FALSE(Take(*ogre, *hero, take_row));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[ff8000]Ogre[] failed to steal", "[ff8000]Ogre[] failed to take"}));
  EXPECT_EQ(Bag().records[0].stack(), 5);
  EXPECT_EQ(Money(), 500);
}

TEST_F(Theft, AValetNineBelowTheCapTakesNineOfAPurseOfHundred) {
  // Value 9 is the cap on the party's money. From 991 there is room for 1000 - 991 = 9, so the
  // purse of 100 loses only those 9 and keeps 91, although the row asks for 100.
  Config({{3, 50}, {4, 60}, {9, 1000}});
  // The configuration is unloaded after it is written, so the next read picks up the new values.
  tovrane::btconfig_unload();
  data::set_ivalue(3, 991);
  enemy->add_stock(100);
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x24, 100).Row();
  auto aide = Snap(ally);
  auto ogre = Snap(enemy);
  EXPECT_TRUE(Take(*aide, *ogre, take_row));
  EXPECT_EQ(Money(), 1000);
  EXPECT_EQ(enemy->stock(&take_row), 91);
  EXPECT_TRUE(ogre->money_taken);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Gained 9"});
}

// No stock is added first, so the purse is unset and is filled from the row's amount of 300 at the
// first take. `has_take_stock` then tells an emptied purse from an unset one; without it the
// second take would yield another 300.
TEST_F(Theft, AnUnsetPurseGivesItsAmountOnceThenNothing) {
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x24, 300).Row();
  auto aide = Snap(ally);
  auto ogre = Snap(enemy);
  EXPECT_TRUE(Take(*aide, *ogre, take_row));
  EXPECT_EQ(Money(), 300);
  EXPECT_TRUE(enemy->stored().has_take_stock);
  EXPECT_EQ(enemy->stored().take_stock, 0);
  // A new snapshot, because the first one has already been through a take and could refuse for
  // that reason instead of for the empty purse.
  auto again = Snap(enemy);
  EXPECT_FALSE(Take(*aide, *again, take_row));
  EXPECT_EQ(Money(), 300);
  EXPECT_EQ(logic::judge_take(*ally, *enemy, take_row, 0), 1);
}

// Apart from the 2 at offset 0x20 this is the row, the thief and the target that hit in the
// evasion test, so the mode alone causes the miss.
TEST_F(Theft, ATakeRowOfModeTwoNeverHits) {
  data::set_ivalue(3, 500);
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x20, 2).Set<std::int32_t>(0x24, 50).Row();
  auto ogre = Snap(enemy);
  auto hero = Snap(player);
  EXPECT_FALSE(Effect<logic::take_t>(take_row, *ogre)->is_hit(*hero));
}

// The 120 leave the party (500 - 120 = 380) and become the enemy's own purse, so a valet could
// take them back.
TEST_F(Theft, AnEnemyTakesFromTheParty) {
  data::set_ivalue(3, 500);
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x24, 120).Row();
  auto ogre = Snap(enemy);
  auto hero = Snap(player);
  EXPECT_TRUE(Take(*ogre, *hero, take_row));
  EXPECT_EQ(Money(), 380);
  EXPECT_EQ(enemy->stored().take_stock, 120);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Took 120"});
  EXPECT_FALSE(logic::can_take(*enemy, *player));  // its purse is set and not empty
}

// Money moved between the party's own members would vanish.
TEST_F(Theft, AValetTakingFromThePlayerMisses) {
  data::set_ivalue(3, 500);
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x24, 50).Row();
  auto aide = Snap(ally);
  auto hero = Snap(player);
  EXPECT_FALSE(Effect<logic::take_t>(take_row, *aide)->is_hit(*hero));
  EXPECT_EQ(Money(), 500);
}

// The item moves from the enemy's list to the bag, and the enemy is marked as `stolen_from`. That
// mark matters to a key thief, which gets a configured item only from an enemy never robbed.
TEST_F(Theft, AValetStealsAHeldItemFromAnEnemy) {
  enemy->push_item(data::item_t{kCharm, Master(kCharm), data::item_identified, {1, 0, 0, 0}});
  auto aide = Snap(ally);
  auto ogre = Snap(enemy);
  EXPECT_TRUE(Steal(*aide, *ogre));
  ASSERT_EQ(Bag().records.size(), 1u);
  EXPECT_EQ(Bag().records[0].id, kCharm);
  EXPECT_TRUE(enemy->stored().items.empty());
  EXPECT_TRUE(logic::get_ai(*enemy).stolen_from);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(Theft, TheJudgesAreInTheTable) {
  EXPECT_EQ(logic::usability_judge_for(37), &logic::judge_steal);
  EXPECT_EQ(logic::usability_judge_for(62), &logic::judge_take);
  Put(kHerbs, 2);
  EXPECT_EQ(logic::judge_steal(*enemy, *player, steal_row, 0), 0);
  // The valet is refused as a target whoever the thief is, but the answer differs: 1 for an
  // ordinary enemy and 2 for a boss. The judge answers 0 when the theft is possible.
  EXPECT_EQ(logic::judge_steal(*enemy, *ally, steal_row, 1), 1);
  auto boss = MakeEnemy(3, unit_test::kEnemy, 0x100 | unit::type_bits::leader);
  EXPECT_EQ(logic::judge_steal(*boss, *ally, steal_row, 1), 2);
}

// The stream is set back before each run and then left to run through 40 thefts. A theft that
// gives nothing is stored as id 0, so successes and failures are both compared, in order.
TEST_F(Theft, TheSameSeedStealsTheSameItemsTwice) {
  std::vector<std::vector<std::int32_t>> runs;
  for (int run = 0; run < 2; ++run) {
    data::floor_stream_for_change(data::floor_stream::theft).set_state(0x1234567u);
    std::vector<std::int32_t> ids;
    for (int draw = 0; draw < 40; ++draw) {
      Bag().records.clear();
      Put(kWeapon, unit_test::kHero);
      Put(kCharm, 1);
      Put(kHerbs, 2);
      enemy->clear_items();
      auto ogre = Snap(enemy);
      auto hero = Snap(player);
      Steal(*ogre, *hero);
      ids.push_back(enemy->stored().items.empty() ? 0 : enemy->stored().items.front().id);
    }
    runs.push_back(ids);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// ---- thefts from enemies: the floor's tables and the configured pairs ----

// Uses of the steal row by the valet on the enemy that carries nothing: each class of the stolen
// class table offers the items of the floor's tables that appear at the floor's level.
TEST_F(Theft, AnEnemyWithNothingLeftYieldsItemsOfTheFloorsLevelByTheStolenClassTable) {
  // Value 97 is the chance that the floor's tables are tried; 1.0 lets each use reach them. No
  // pairs are configured, so nothing else can supply an item.
  Config({{3, 50}, {4, 60}, {97, 1.0}});
  tovrane::btconfig_unload();
  WriteTable("btDroppednormal", test_support::Fld1(36, {Appearance(kTonic, 5, 9, 100), Appearance(kBlade, 5, 9, 50),
                                                        Appearance(kKey, 8, 9, 100)}));
  system.floor_mode.level = 7;
  std::map<std::int32_t, int> found;
  std::map<std::int32_t, data::item_t> first;
  for (int theft = 0; theft < 1300; ++theft) {
    Bag().records.clear();
    auto aide = Snap(ally);
    auto ogre = Snap(enemy);
    // Calls the inner step directly, without the hit test, so only the choice of an item from the
    // tables is measured.
    const bool stolen = Effect<logic::steal_t>(steal_row, *aide)->steal_from_enemy(*ogre, *enemy);
    ASSERT_EQ(stolen, Bag().records.size() == 1u);
    const std::int32_t id = stolen ? Bag().records[0].id : 0;
    // The count goes up on each pass, with id 0 for a theft without an item. The first record of
    // each item is kept so its stack and owner can be looked at after the loop.
    if (++found[id] == 1 && stolen) first[id] = Bag().records[0];
  }
  // Class 0x21000061 holds two of the table's thirteen entries, 0x21000020 one; the key's band
  // starts above the floor's level.
  EXPECT_EQ(found[kTonic], 194);
  // A thirteenth of 1300 is 100, and 97 came. The rate of 50 does not halve this, since the blade
  // is the only item of its class that appears at level 7.
  EXPECT_EQ(found[kBlade], 97);
  EXPECT_EQ(found.count(kKey), 0u);
  EXPECT_EQ(found[0], 1300 - found[kTonic] - found[kBlade]);
  EXPECT_TRUE(logic::get_ai(*enemy).stolen_from);
  // A new record of the master: a stack of its default count, a piece not worn.
  EXPECT_EQ(first[kTonic].stack(), 3);
  EXPECT_FALSE(first[kTonic].is_equipment());
  EXPECT_TRUE(first[kBlade].is_equipment());
  EXPECT_EQ(first[kBlade].owner(), 0);

  // Nothing of the tables appears at level 1.
  system.floor_mode.level = 1;
  for (int theft = 0; theft < 100; ++theft) {
    auto aide = Snap(ally);
    auto ogre = Snap(enemy);
    EXPECT_FALSE(Effect<logic::steal_t>(steal_row, *aide)->steal_from_enemy(*ogre, *enemy));
  }
}

// The steal's memo answers for the target within one use: a second hit on an enemy robbed of its
// last item falls back on the configured pairs when the floor's tables give nothing.
TEST_F(Theft, ASecondHitOnAnEnemyWithNothingLeftGivesAConfiguredItem) {
  // A chance of 0 at 97 closes the floor's tables. The pairs start at 128 with a weight followed
  // by an item id, so here the tonic with weight 1 is the only choice.
  Config({{3, 50}, {4, 60}, {97, 0.0}, {128, 1.0}, {129, kTonic}});
  tovrane::btconfig_unload();
  enemy->push_item(data::item_t{kCharm, Master(kCharm), data::item_identified, {1, 0, 0, 0}});
  auto aide = Snap(ally);
  auto ogre = Snap(enemy);
  // One effect serves both hits, so its memo still counts the enemy as hit after the charm is
  // gone.
  auto effect = Effect<logic::steal_t>(steal_row, *aide);
  act::subject_t subject = Subject(*enemy);
  const std::uint32_t theft_before = data::floor_stream_for_change(data::floor_stream::theft).state();
  const auto generator_before = system.generator;
  EXPECT_TRUE(effect->apply_to_target(subject, *ogre));
  EXPECT_TRUE(effect->apply_to_target(subject, *ogre));
  ASSERT_EQ(Bag().records.size(), 2u);
  EXPECT_EQ(Bag().records[0].id, kCharm);
  EXPECT_EQ(Bag().records[1].id, kTonic);
  // A configured item comes as a single piece, unlike one from the floor's tables, which comes
  // with its default count of 3.
  EXPECT_EQ(Bag().records[1].stack(), 1);
  EXPECT_EQ(Lines().size(), 2u);
  // A chance of 0 draws nothing; the pair is drawn on the battle's generator.
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::theft).state(), theft_before);
  EXPECT_NE(system.generator, generator_before);
  EXPECT_FALSE(logic::has_stealable(*enemy, ally->info));
}

TEST_F(Theft, AKeyThiefTakesAHeldKeyAndFromANeverRobbedEnemyAConfiguredItem) {
  // Three pairs of weight and item: 1 for something that is no item, 3 for the tonic, 5 for no
  // item id at all. The last is left out, so the weights add up to 4 and not 9.
  Config({{3, 50}, {4, 60}, {128, 1.0}, {129, kNotAnItem}, {130, 3.0}, {131, kTonic}, {132, 5.0}, {133, 0}});
  tovrane::btconfig_unload();
  auto thief = MakeEnemy(3, kKeyThief);
  enemy->push_item(data::item_t{kCharm, Master(kCharm), 0, {1, 0, 0, 0}});
  // The key stands between two other items, so the thief has to find it by its class and not by
  // its place in the list.
  enemy->push_item(data::item_t{kKey, Master(kKey), 0, {1, 0, 0, 0}});
  enemy->push_item(data::item_t{kHerbs, Master(kHerbs), 0, {2, 0, 0, 0}});
  EXPECT_TRUE(Steal(*Snap(thief), *Snap(enemy)));
  ASSERT_EQ(thief->stored().items.size(), 1u);
  EXPECT_EQ(thief->stored().items.front().id, kKey);
  EXPECT_EQ(enemy->stored().items.size(), 2u);
  // Robbed once, the enemy has nothing for it: its herbs and charm are no keys.
  EXPECT_FALSE(logic::has_stealable(*enemy, thief->info));
  EXPECT_TRUE(logic::has_stealable(*enemy, ally->info));

  // Never robbed, an enemy without a key gives a configured item by weight; a pair whose item is
  // no item gives nothing, and a pair without an item is no choice.
  const std::uint32_t theft_before = data::floor_stream_for_change(data::floor_stream::theft).state();
  std::map<std::int32_t, int> found;
  for (int theft = 0; theft < 400; ++theft) {
    // Both resets are needed on each pass: an ordinary enemy that holds an item may not steal, and
    // an enemy already robbed has no configured item for this thief.
    thief->clear_items();
    logic::get_ai(*enemy).stolen_from = false;
    const bool stolen = Steal(*Snap(thief), *Snap(enemy));
    EXPECT_EQ(logic::get_ai(*enemy).stolen_from, stolen);
    ++found[stolen ? thief->stored().items.front().id : 0];
  }
  EXPECT_EQ(found.size(), 2u);
  // Three quarters of 400 is 300, and 301 came. The other 99 fell on the pair that is no item.
  EXPECT_EQ(found[kTonic], 301);  // weights 3 : 1
  EXPECT_EQ(found[0], 400 - found[kTonic]);
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::theft).state(), theft_before);
  EXPECT_EQ(enemy->stored().items.size(), 2u);
}

// With a weapon and a charm in the bag the steal test fails outright. Once two keys are added, one
// is taken and one stays in the third record.
TEST_F(Theft, AKeyThiefTakesOnlyKeysFromTheParty) {
  auto thief = MakeEnemy(3, kKeyThief);
  Put(kWeapon, unit_test::kHero);
  Put(kCharm, 1);
  EXPECT_FALSE(Effect<logic::steal_t>(steal_row, *Snap(thief))->is_hit(*Snap(player)));
  Put(kKey, 2);
  EXPECT_TRUE(Steal(*Snap(thief), *Snap(player)));
  ASSERT_EQ(thief->stored().items.size(), 1u);
  EXPECT_EQ(thief->stored().items.front().id, kKey);
  EXPECT_EQ(thief->stored().items.front().stack(), 1);
  ASSERT_EQ(Bag().records.size(), 3u);
  EXPECT_EQ(Bag().records[2].stack(), 1);
}

TEST_F(Theft, AValetIdentifiesAStolenItemOnlyWhenItsKindIsKnown) {
  // The unknown case has to come first, since marking the kind as identified is not undone between
  // the passes.
  for (const bool known : {false, true}) {
    SCOPED_TRACE(known);
    Bag().records.clear();
    logic::get_ai(*enemy).stolen_from = false;
    if (known) data::item_kind_mark_identified(kTonic);
    enemy->push_item(data::item_t{kTonic, Master(kTonic), data::item_unidentified, {1, 0, 0, 0}});
    EXPECT_TRUE(Steal(*Snap(ally), *Snap(enemy)));
    ASSERT_EQ(Bag().records.size(), 1u);
    EXPECT_EQ((Bag().records[0].flags & data::item_identified) != 0, known);
    EXPECT_EQ((Bag().records[0].flags & data::item_unidentified) != 0, !known);
  }
}

// Worn equipment weighs the same whether or not its master record is known.
TEST_F(Theft, AWornPieceWithoutAMasterRecordMayBeTaken) {
  Put(kOddity, 1);  // passes the thief's filter, but its class weighs nothing
  // Built by hand because `Put` reads the master record, which is null here. Since the oddity
  // cannot be chosen, the piece is taken whatever the stream gives, and it loses its wearer on the
  // way.
  data::item_t piece{kWeapon, nullptr, data::item_equipment, {0, 0, 0, 0}};
  piece.set_owner(unit_test::kHero);
  Bag().records.push_back(piece);
  EXPECT_TRUE(Steal(*Snap(enemy), *Snap(player)));
  ASSERT_EQ(enemy->stored().items.size(), 1u);
  EXPECT_EQ(enemy->stored().items.front().id, kWeapon);
  EXPECT_EQ(enemy->stored().items.front().owner(), 0);
  ASSERT_EQ(Bag().records.size(), 1u);
  EXPECT_EQ(Bag().records[0].id, kOddity);
}

// ---- the act action's orders ----

TEST_F(Theft, AnEnemyRobbingThePlayerAndAValetRobbingItLeaveTheirLines) {
  Put(kHerbs, 2);
  data::set_ivalue(3, 40);
  const info::skillinf_t take_row = SkillRow(kTakeRow, 62).Set<std::int32_t>(0x24, 25).Row();
  auto ogre = Snap(enemy);
  auto hero = Snap(player);
  EXPECT_TRUE(Steal(*ogre, *hero));
  EXPECT_TRUE(Take(*ogre, *hero, take_row));
  // New snapshots for the second half, because the enemy is now a victim and its earlier snapshot
  // dates from before it held anything.
  auto aide = Snap(ally);
  auto robbed = Snap(enemy);
  EXPECT_TRUE(Steal(*aide, *robbed));
  EXPECT_TRUE(Take(*aide, *robbed, take_row));
  // The lines must come in the order of the uses.
  EXPECT_EQ(order_dump::dump_suborders(act_order),
            "show_log_t<4> 4 0 0 \"Stolen: [ffff40]{00}[]\" empty empty\n"
            "show_log_t<4> 4 0 0 \"Took 25\" empty empty\n"
            "show_log_t<4> 4 0 0 \"Got: [ffff40]{00}[]\" empty empty\n"
            "show_log_t<4> 4 0 0 \"Gained 25\" empty empty\n");
  // What the enemy took comes back in full: money 40 - 25 + 25, and herbs 2 - 1 + 1. The returned
  // herb joins the stack left in the bag and does not open a new record.
  EXPECT_EQ(Money(), 40);
  EXPECT_EQ(Bag().records[0].stack(), 2);
}

}  // namespace theft_test
