// Fallen units on a drawn floor: the falls of reasons 6 and 5 and of a summoned unit in both forms
// against their reference, the neutral unit's drop and its kind-6 weight, the item on the top-left
// cell when no cell is free, and the departures by capture value.
#include "battle/logic/falls/fallen_units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/placement/placement_fixture.h"
#include "battle/logic/support/floor_effect_dump.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "data/info/floor_records.h"
#include "data/item/record/item_record.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"

namespace fallen_units_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
namespace data = tovrane::data;
using placement_test::Rect;
using test_support::FldRecord;

// Kinds 70 to 72 are units and 80 to 82 are items, yet they share one id space, because items are
// looked up in the same btUnit table. A new kind needs a row in SetUp before a test can use it.
enum : std::int32_t {
  kFoe = 70,          // an ordinary enemy kind
  kKin = 71,          // the kind passive 125 hands its condition to
  kNeutral = 72,      // neutral (byte 70 bit 1)
  kPotion = 80,       // an item kind of type 6 that neutral units may drop (byte 69 bit 3)
  kHerb = 81,         // an item kind of type 7 that neutral units may drop
  kStoneItem = 82,    // an item kind neutral units never drop
  // This id keys a row in both btPassive and btCondition: the fallen unit carries it as a
  // condition, and the passive row of the same id names the receiver and what it gets.
  kBequest = 0x24000500,  // passive 125: kKin gets kPoison
  kPoison = 0x24000501,
};

// The foe byte is the second lowest byte of the type, so 0x100 gives it the value 1 and 0x500 the
// value 5. The extra bit decides the DP rate and the special drop in the tests below.
constexpr std::uint32_t kFoeType = 0x100;
constexpr std::uint32_t kFurtherFoeType = 0x500;  // bits 0 and 2 of the foe byte

class FallenUnits : public placement_test::PlacementTest {
 protected:
  // The base SetUp runs first because the tables, floor and difficulty set here replace what it
  // leaves behind.
  void SetUp() override {
    PlacementTest::SetUp();
    data::discard_battle_state();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kEnemy, 100.0f), UnitRecord(kFoe, 30.0f), UnitRecord(kKin, 30.0f),
        UnitRecord(kNeutral, 30.0f).Set<std::uint8_t>(70, 0x02),
        UnitRecord(kPotion, 1.0f).Set(12, 6).Set<std::uint8_t>(69, 0x08),
        UnitRecord(kHerb, 1.0f).Set(12, 7).Set<std::uint8_t>(69, 0x08), UnitRecord(kStoneItem, 1.0f).Set(12, 6)}));
    // Reset only after btUnit is written, so that kinds are looked up among the rows above and not
    // among rows loaded earlier.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    WriteTable("btPassive", test_support::Fld1(48, {FldRecord(48).Set(0, kBequest).Set(12, 125).Set(16, kKin)
                                                        .Set(20, kPoison), FldRecord(48).Set(0, kPoison).Set(12, 1)}));
    FldRecord poison = FldRecord(54).Set(0, kPoison);
    // Offsets 0x18 to 0x22 are six 16-bit columns; filling each with the same value makes the
    // duration independent of the column that is read.
    for (std::size_t at = 0x18; at < 0x24; at += 2) poison.Set<std::int16_t>(at, 5);  // five turns in every column
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kBequest), poison}));
    // Open cells run from x 1 to 8 and y 1 to 4, so the player at (1, 1), the fallen unit at (4,
    // 2) and the kin at (7, 4) stand inside the walls with free cells around the fall.
    Floor({"##########", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "##########"});
    // Levels 1 to 3 start at 0, 10 and 30 experience, so the single point a kill gives here is not
    // expected to raise a level.
    WriteTable("btLevel", test_support::Fld1(12, {Level(0), Level(0), Level(10), Level(30)}));
    difficulty.set_field<float>(24, 1.0f);  // the TP (and fall DP) factor
    difficulty.set_field<float>(20, 1.0f);  // the experience factor
    // The system keeps a pointer to this fixture's member, which is why TearDown must point it
    // elsewhere before the fixture is destroyed.
    system.difficulty = &difficulty;
    Config({});
  }
  void TearDown() override {
    system.difficulty = &tovrane::info::default_difficulty();
    data::global_object_install(nullptr);
    data::discard_battle_state();
    PlacementTest::TearDown();
  }

  static data::item_t Item(std::int32_t kind) {
    data::item_t item;
    data::make_item_record(item, tovrane::info::unitinf_find(kind), 0);
    return item;
  }
  // An enemy of `kind` at `at` carrying a potion, taken off the unit map as a fallen unit is.
  std::shared_ptr<unit::enemy_unit_t> Fallen(std::int32_t kind, std::uint32_t type, tovrane::horizontal_t<int> at) {
    // The unit is entered first so that it gets an id and a place in the battle. After the erase
    // the returned pointer keeps it alive, so the caller must hold on to it while the fall is
    // handled.
    auto fallen = Enter<unit::enemy_unit_t>(Record(kind, type, at), 1);
    fallen->push_item(Item(kPotion));
    system.units.erase(fallen->id);
    return fallen;
  }
  static void Bequeath(unit::unit_t& fallen) {
    AddCondition(fallen.conditions_for_change(), kBequest);
    // The condition is written straight into the unit's list, so values cached from the old list
    // have to be dropped before the fall reads them.
    fallen.drop_caches();
  }
  // Both forms of one fall: the order list, then the act order's suborders.
  std::string BothForms(std::int32_t kind, std::uint32_t type, std::int32_t reason,
                        const std::function<void(unit::enemy_unit_t&)>& prepare) {
    std::string out;
    // Each form starts with no units and a bare floor. Otherwise the potion dropped and the poison
    // given in the first form would be counted again in the second.
    for (const bool order_form : {true, false}) {
      system.units.clear();
      ClearFloorObjects();
      auto player = MakePlayer({1, 1});
      auto kin = EnemyAt({7, 4}, kKin);
      auto fallen = Fallen(kind, type, {4, 2});
      // The caller's changes come last, when the unit already carries its potion and is off the
      // map, and just before the fall is handled.
      prepare(*fallen);
      if (order_form) {
        logic::order_list orders;
        logic::push_dead_to_hide_all(orders, player.get(), *fallen, reason, nullptr, 3, false);
        out += "orders:\n" + order_dump::dump_floor_orders(orders);
      } else {
        act::action_t action;
        logic::handle_fallen_enemy_so(action, player.get(), *fallen, nullptr, reason, nullptr);
        out += "suborders:\n" + order_dump::dump_suborders(action);
      }
      // The dumps list only what was ordered; this line adds the state the fall left behind, so a
      // form that orders a drop without placing it would differ from the reference.
      out += "floor items: " + std::to_string(FloorItems().size()) + ", kin poisoned: " +
             std::to_string(kin->has_condition(kPoison)) + "\n";
    }
    return out;
  }
  void ClearFloorObjects() {
    // The ids are gathered before the first erase, since erasing while walking the entries would
    // change the container under the loop.
    std::vector<std::int32_t> ids;
    for (const auto& entry : system.cells.entries()) ids.push_back(entry.object->id);
    for (const std::int32_t id : ids) system.cells.erase_id(id);
  }
  std::vector<Rect> FloorItems() {
    std::vector<Rect> areas;
    for (const auto& entry : system.cells.entries()) {
      // Floor objects of other classes fail the cast and are left out, so the size of the result
      // counts items alone.
      if (std::dynamic_pointer_cast<unit::litem_t>(entry.object)) areas.push_back(entry.object->area());
    }
    return areas;
  }
  static void ExpectReference(const std::string& dump, const char* file) {
    const std::string path = std::string(ZERIN_TEST_DATA) + "/battle/logic/falls/" + file;
    if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before it is opened again for reading below.
      std::ofstream(path, std::ios::binary) << dump;
    }
    std::ifstream golden(path, std::ios::binary);
    // A fatal failure leaves only this helper, not the test that called it.
    ASSERT_TRUE(golden.good()) << path;
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()), dump);
    // This holds in update mode too, so a reference rewritten with an order the dumper can't name
    // still fails the test.
    EXPECT_EQ(dump.find("unknown"), std::string::npos) << dump;
  }

  tovrane::info::difficultyinf_t difficulty{};
};

TEST_F(FallenUnits, FallsInBothFormsMatchTheirReference) {
  // Special drops are certain: the difficulty's chance of an ordinary dungeon and one configured pair.
  difficulty.set_field<float>(172, 1.0f);
  Config({{146, 1.0}, {147, kHerb}});
  std::string dump;
  // The headings are part of the compared text, so rewording one means writing the reference file
  // anew.
  dump += "== reason 6: no rewards, drops or carried items; the bequest still given\n";
  dump += BothForms(kFoe, kFoeType, logic::fall_reason_spawned, [](unit::enemy_unit_t& fallen) { Bequeath(fallen); });
  dump += "== reason 5: DP, the carried potion and the special drop\n";
  // Despite its name, reason 5 still yields DP and drops; what it lacks beside a kill is the
  // experience. The further foe type is needed here for the special drop.
  dump += BothForms(kFoe, kFurtherFoeType, logic::fall_reason_no_rewards, [](unit::enemy_unit_t&) {});
  dump += "== a summoned unit: the carried potion only\n";
  dump += BothForms(kFoe, kFurtherFoeType, logic::fall_reason_no_rewards, [](unit::enemy_unit_t& fallen) {
    // The summoned flag lives in the ai record, so the unit is given one to hold it. Type and
    // reason match the section before, which leaves the flag as the only difference.
    fallen.ai = std::make_shared<logic::ai_t>();
    fallen.ai->summoned = true;
  });
  ExpectReference(dump, "fallen_units.txt");
}

// Every report of a fall as one word, in order.
logic::defeat_sinks RecordingSinks(std::vector<std::string>& heard) {
  // The sinks hold a reference to the list, so it must outlive them. Experience and DP also record
  // their amount, which lets a case tell a DP of 2 from one of 3.
  logic::defeat_sinks sinks;
  sinks.report_gain = [&heard](unit::unit_t&, unit::unit_t&, std::int32_t v) { heard.push_back("exp " + std::to_string(v)); };
  sinks.report_race_gain = [&heard](tovrane::gameid::RACE_ID, unit::unit_t&, std::int32_t) { heard.push_back("youriki"); };
  sinks.report_unit_gain = [&heard](unit::unit_t&, std::int32_t) { heard.push_back("money"); };
  sinks.report_dp = [&heard](std::int32_t v) { heard.push_back("dp " + std::to_string(v)); };
  sinks.report_valet_turn = [&heard](tovrane::gameid::RACE_ID, std::int32_t, std::int32_t) { heard.push_back("turn"); };
  sinks.report_level = [&heard](unit::unit_t&, unit::unit_t&, const tovrane::info::level_result_t&, std::int32_t,
                                bool) { heard.push_back("level"); };
  sinks.report_drop = [&heard](const unit::unit_t&, const std::shared_ptr<unit::litem_t>&,
                               const std::shared_ptr<tovrane::driver::has_push_t>&,
                               std::shared_ptr<void>&&) { heard.push_back("item"); };
  sinks.report_conditions = [&heard](unit::unit_t&, unit::unit_t&, std::vector<const tovrane::info::conditioninf_t*>,
                                     const std::vector<std::int32_t>&,
                                     const std::vector<std::int32_t>&) { heard.push_back("conditions"); };
  sinks.report_dark = [&heard] { heard.push_back("dark"); };
  return sinks;
}

TEST_F(FallenUnits, EachReasonReportsItsOwnGains) {
  difficulty.set_field<float>(172, 1.0f);
  Config({{146, 1.0}, {147, kHerb}, {48, 2}, {49, 3}});  // DP 2 for an ordinary foe, 3 for a further one
  struct Case {
    std::int32_t reason;
    std::uint32_t type;
    std::vector<std::string> heard;
  };
  // Each case carries a potion and the bequest. A kill gives experience, DP, the potion and the
  // conditions, in that order; reason 5 drops the experience. The second "item" of the further foe
  // is the special drop, which an ordinary foe doesn't get even at a chance of 1.0. Reason 6
  // leaves the conditions alone.
  const std::vector<Case> cases{
      {logic::fall_reason_kill, kFoeType, {"exp 1", "dp 2", "item", "conditions"}},
      {logic::fall_reason_no_rewards, kFoeType, {"dp 2", "item", "conditions"}},
      {logic::fall_reason_no_rewards, kFurtherFoeType, {"dp 3", "item", "item", "conditions"}},
      {logic::fall_reason_spawned, kFurtherFoeType, {"conditions"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    system.units.clear();
    ClearFloorObjects();
    auto player = MakePlayer({1, 1});
    EnemyAt({7, 4}, kKin);
    auto fallen = Fallen(kFoe, c.type, {4, 2});
    Bequeath(*fallen);
    std::vector<std::string> heard;
    logic::handle_fallen_unit(player.get(), *fallen, nullptr, c.reason, RecordingSinks(heard));
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(FallenUnits, ReasonSixTakesNothingOutOfTheEnemyRecord) {
  auto player = MakePlayer({1, 1});
  auto fallen = Fallen(kFoe, kFoeType, {4, 2});
  act::action_t action;
  logic::handle_fallen_enemy_so(action, player.get(), *fallen, nullptr, logic::fall_reason_spawned, nullptr);
  // The potion stays in the record instead of moving to the floor, in contrast to a departure,
  // which empties the record.
  EXPECT_EQ(fallen->stored().items.size(), 1u);
  EXPECT_TRUE(FloorItems().empty());
  EXPECT_FALSE(system.foe_defeated);
}

TEST_F(FallenUnits, ANeutralUnitOnlyDrops) {
  auto player = MakePlayer({1, 1});
  auto kin = EnemyAt({7, 4}, kKin);
  auto fallen = Fallen(kNeutral, kFoeType, {4, 2});
  Bequeath(*fallen);
  // With key 162 at 0.0 not even a drop is expected, so the suborder list must be wholly empty and
  // a stray reward can't pass as part of a drop.
  Config({{162, 0.0}});
  act::action_t action;
  logic::handle_fallen_enemy_so(action, player.get(), *fallen, nullptr, logic::fall_reason_kill, nullptr);
  EXPECT_TRUE(action.suborders.empty()) << "no experience, DP or conditions";
  EXPECT_FALSE(kin->has_condition(kPoison));
  EXPECT_EQ(fallen->stored().items.size(), 1u) << "a neutral unit keeps what it carried";
}

TEST_F(FallenUnits, TheNeutralDropWeighsKindSixByTheFactor) {
  Config({{163, 3}});
  data::weighted_id_list table;
  // With the factor 3 the weights become 3 for the potion and 1 for the herb, while the stone's 5
  // is left out. The potion's share is 3/4, about 2250 of 3000 picks; the exact counts below
  // follow from the fixed seed and change if the generator is drawn from differently.
  table.add(1.0, kPotion);     // type 6: counts three times
  table.add(1.0, kHerb);
  table.add(5.0, kStoneItem);  // never dropped by a neutral unit
  tovrane::Xorshift::xorshift_t<32> generator(2463534242u);
  std::map<std::int32_t, int> counts;
  for (int i = 0; i < 3000; ++i) ++counts[logic::pick_neutral_drop(table, generator)];
  // The size is checked before the lookups, because indexing a map inserts a missing key and would
  // hide a kind that was not picked.
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[kPotion], 2265);
  EXPECT_EQ(counts[kHerb], 735);
  EXPECT_EQ(logic::pick_neutral_drop({}, generator), 0);
}

TEST_F(FallenUnits, WithoutAFreeCellTheItemLiesOnTheTopLeftCell) {
  // The only open cell is the one where the unit fell, so the search has nowhere else to go.
  Floor({"###", "#1#", "###"});
  auto fallen = Fallen(kFoe, kFoeType, {1, 1});
  std::vector<std::shared_ptr<void>> tokens;
  const bool placed = logic::drop_object_near(*fallen, Item(kPotion), logic::carried_placement_mode,
                                              [&tokens](const unit::unit_t&, const std::shared_ptr<unit::litem_t>&,
                                                        const std::shared_ptr<tovrane::driver::has_push_t>&,
                                                        std::shared_ptr<void>&& token) { tokens.push_back(token); });
  EXPECT_TRUE(placed);
  // The far edges are exclusive, so one cell at (1, 1) is {1, 1, 2, 2}. The inner parentheses keep
  // the commas from splitting the macro's arguments.
  EXPECT_EQ(FloorItems(), std::vector<Rect>{(Rect{1, 1, 2, 2})});
  EXPECT_EQ(tokens.size(), 1u);
  EXPECT_FALSE(logic::drop_object_near(*fallen, data::item_t{}, logic::carried_placement_mode, nullptr))
      << "an item without a master record";
}

TEST_F(FallenUnits, OnlyCaptureValuesOfTwoAndMoreGiveExperience) {
  for (const std::int32_t capture : {1, 2, 3}) {
    SCOPED_TRACE(capture);
    system.units.clear();
    ClearFloorObjects();
    auto player = MakePlayer({1, 1});
    auto enemy = Fallen(kFoe, kFoeType, {4, 2});
    act::action_t action;
    logic::enemy_departure(action, player.get(), *enemy, capture);
    EXPECT_TRUE(system.foe_defeated);
    std::size_t lines = 0;
    // Experience is observed through its log lines: each suborder of that type adds 1. Capture
    // value 1 must leave the count at 0, while 2 and 3 must raise it.
    for (const auto& suborder : action.suborders) lines += dynamic_cast<const act::show_log_t<8>*>(suborder.get()) != nullptr;
    EXPECT_EQ(lines > 0, capture >= 2);
    EXPECT_EQ(enemy->stored().items.size(), 0u);
    EXPECT_EQ(FloorItems().size(), 1u) << "the carried potion";
    // Calling back() on an empty list is undefined, so this check has to stop the test first.
    ASSERT_FALSE(action.suborders.empty());
    // The discard comes last, after the log lines and the drop have been queued.
    EXPECT_NE(dynamic_cast<const act::discard_object_t<7>*>(action.suborders.back().get()), nullptr);
    // The flag outlives the round; left set, it would let the next capture value pass the check
    // without setting it.
    system.foe_defeated = false;
  }
}

TEST_F(FallenUnits, ACapturedValetLeavesTheActiveValets) {
  // The valet is made active beforehand, since otherwise its absence from the table at the end
  // would prove nothing.
  data::set_valet_active(unit_test::kAlly, true);
  auto valet = MakeAlly(1);
  act::action_t action;
  logic::valet_departure(action, nullptr, *valet, 1);
  EXPECT_FALSE(data::lazy_access(data::game_tables().valet_active).contains(valet->valet_id));
  EXPECT_TRUE(action.suborders.empty());
}

}  // namespace fallen_units_test
