// The player losing items on a small floor: dropped belongings with their limit and breakage,
// equipment taken off, and equipment knocked near the player or spread over the floor, with the
// fall records the presentation reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/item_master_records.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/support/bridge_doubles.h"
#include "battle/unit/lower.h"
#include "data/config/bt_config.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/value_stores.h"

namespace drops_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
namespace data = tovrane::data;
namespace info = tovrane::info;
using logic_test::SkillRow;
using tovrane::horizontal_t;

// Put reads the item's type from masters, not from the id: blade, mail and ring are types 7 to 9
// and count as equipment, while bottles (10) and the scroll (6) are stacks.
enum : std::int32_t { kBlade = 0x02000700, kMail = 0x02000701, kRing = 0x02000702, kBottles = 0x02000703, kScroll = 0x02000704 };
enum : std::int32_t { kDropGuard = 0x24000410, kDropRow = 0x13000410, kOffRow = 0x13000411, kKnockRow = 0x13000412 };

// Key "1" holds names by id and key "2" message lines by number. Only the bottle has an item name
// here, because it is the item whose break line is compared.
std::string DropTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(kBottles)).String("Bottle");
  text.Close();
  text.Key("2").OpenObject();
  // The two break lines differ by count: a single unit uses the line without a number, several
  // units the one with it. The tests therefore see "Bottle broke" for one and "Bottle x2 broke"
  // for two, with colour marks around the name.
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {0x6D, "Dropped."}, {0xFA, "<item> broke"}, {0xFB, "<item> x<num> broke"}, {0xE2, "Knocked off"},
           {0xE9, "Took off"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

class Drops : public effect_test::EffectTest {
 protected:
  // The loose text and the tables are written first and the cached copies dropped after, so that
  // the effects read these rows and not ones loaded earlier.
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", DropTexts());
    tovrane::invalidate_bt_text();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kDropGuard, 0x0C, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kDropGuard)}));
    tovrane::master_table<info::passiveinf_t>().reset();
    tovrane::master_table<info::conditioninf_t>().reset();
    // A walled room whose open cells run from x 1 to 8 and y 1 to 6. The player stands at (3, 4),
    // so all eight neighbouring cells are open and free cells are plentiful unless a test rebuilds
    // the floor.
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "##########",
    }));
    // The bag is a shared table that outlives the fixture, so it is emptied here as well as in
    // TearDown.
    Bag().records.clear();
    // Fixed states make the order of items and the breakage draws repeatable. The exact cells and
    // the order of entries in the dump tests depend on them, so new seeds mean new expected text.
    data::floor_stream_for_change(data::floor_stream::item_order).set_state(0x51a7e5u);
    data::floor_stream_for_change(data::floor_stream::breakage).set_state(0xb7ea4u);
    // The floor object is a plain stone that carries the dropped item's data. FloorItems later
    // reads the id and the remaining stack from that item.
    lists.make_floor_item = [this](const data::item_t& item, const horizontal_t<int>& cell) {
      auto lying = FloorObject<unit::litem_t>(effect_test::kStone, cell);
      lying->item = item;
      return lying;
    };
    system.lists = &lists;
  }
  // The system holds a bare pointer to this fixture's lists, and bag records point into masters.
  // Both links are cut before those members are destroyed.
  void TearDown() override {
    system.lists = nullptr;
    Bag().records.clear();
    EffectTest::TearDown();
  }
  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  // The second number is the wearer's id for equipment and the stack count for everything else.
  // The cursed argument has an effect on equipment only. An id missing from masters throws at the
  // lookup.
  void Put(std::int32_t id, std::int32_t wearer_or_count, bool cursed = false) const {
    data::item_t item;
    item.id = id;
    // The record keeps a pointer into the map, so an entry of masters must stay in place for as
    // long as the bag holds the item.
    item.info = &masters.at(id);
    if (item.info->type() >= 7 && item.info->type() <= 9) {
      item.flags = data::item_equipment | (cursed ? data::item_locked : 0u);
      item.set_owner(wearer_or_count);
    } else {
      item.set_stack(wearer_or_count);
    }
    item.flags |= data::item_identified;
    Bag().records.push_back(item);
  }
  std::vector<std::int32_t> BagIds() const {
    std::vector<std::int32_t> ids;
    for (const data::item_t& item : Bag().records) ids.push_back(item.id);
    return ids;
  }
  // The two bounds give the range of the drop limit, and 0, 0 means no limit. Each call takes a
  // new snapshot, so a change to the player such as lower HP counts in the next call. The subject
  // stays in a member so that a test can read its result and voices afterwards.
  bool Drop(std::int32_t least, std::int32_t most, std::int32_t reaction_rule = 1) {
    const info::skillinf_t row =
        SkillRow(kDropRow, 32).Set<std::int32_t>(0x20, least).Set<std::int32_t>(0x24, most).Set<std::int32_t>(0x28, reaction_rule).Row();
    hero = Snap(player);
    auto effect = Effect<logic::drop_items_t>(row, *hero);
    subject = std::make_unique<act::subject_t>(Subject(*player));
    return effect->apply_to_target(*subject, *hero);
  }
  // The fall record's entries as "id kind line".
  std::vector<std::string> Falls() const {
    // Each string begins with the late and high values run together, not with an id. An unbroken
    // drop gives "00 kind 0 " with a trailing space, as its text is empty. A missing record and
    // one without entries both give an empty list.
    std::vector<std::string> out;
    if (!act_order.fall_record) return out;
    for (const act::discard_record_t& entry : act_order.fall_record->entries) {
      const tovrane::u8string_t text = tovrane::wstring_to_u8string(entry.log_text);
      out.push_back(std::to_string(entry.late) + std::to_string(entry.high) + " kind " + std::to_string(entry.kind) +
                    " " + reinterpret_cast<const char*>(text.c_str()));
    }
    return out;
  }
  // The fall record as reference text: its centre, then per entry the object, cell, the two
  // values, the break kind, the line and whether it holds the token and the object.
  std::string FallDump(bool with_ids = true) const {
    if (!act_order.fall_record) return "no fall record\n";
    const act::fall_record_t& fall = *act_order.fall_record;
    std::string out = order_dump::line_t("fall_record_t").real(fall.centre.x).real(fall.centre.y).str();
    for (const act::discard_record_t& entry : fall.entries) {
      // Object ids go on counting between runs, so a comparison of two runs passes false and gets
      // 0 in their place.
      out += order_dump::line_t("entry").num(with_ids ? entry.unit : 0).num(entry.cell.x).num(entry.cell.y).num(entry.late)
                 .num(entry.high).num(entry.kind).text(entry.log_text).shared(entry.held).weak(entry.wait_for).str();
    }
    return out;
  }
  // The floor items on the floor, as "id xcount at x,y", sorted.
  std::vector<std::string> FloorItems() {
    std::vector<std::string> out;
    // The rectangle is larger than any floor built in these tests, so no cell is missed.
    for (const auto& object : system.cells.distinct_in_rect({0, 0, 16, 16})) {
      // Other objects can lie in the same cells, such as the stones that tests use as obstacles.
      // The cast keeps floor items only.
      const auto* lying = dynamic_cast<const unit::litem_t*>(object.get());
      if (lying == nullptr) continue;
      out.push_back(std::to_string(lying->item.id) + " x" + std::to_string(lying->item.stack()) + " at " +
                    std::to_string(lying->area().left) + "," + std::to_string(lying->area().top));
    }
    // Sorting frees the expected lists from the order in which the cells are walked.
    std::sort(out.begin(), out.end());
    return out;
  }
  void ClearFloor() {
    for (const auto& object : system.cells.distinct_in_rect({0, 0, 16, 16})) system.remove_floor_object(object->id);
  }
  // The mask 0b111 lets blade, mail and ring all come off. The user is passed in because the
  // source of the shuffle depends on it, while the target is the player in every case. Placement 0
  // puts pieces around the player, starting with the player's own cell; 1 and 2 spread them.
  bool KnockOff(logic::status_snapshot_t& user, std::int32_t placement) {
    const info::skillinf_t row = SkillRow(kKnockRow, 68)
                                     .Set<std::int32_t>(0x20, 0b111)
                                     .Set<std::int32_t>(0x24, placement)
                                     .Set<float>(0x34, std::numeric_limits<float>::quiet_NaN())
                                     .Row();
    auto effect = Effect<logic::drop_equip_t>(row, user);
    logic::snapshot_list_t targets;
    targets.push_back(std::make_unique<logic::status_snapshot_t>(player));
    return effect->before_compute(targets);
  }
  void UseBreakage(double chance, double weight_two, double weight_three) {
    // Entry 228 the chance of any breakage, 229-231 the weights of 1, 2 and 3 units (1 when the
    // other two are 0).
    Config({{3, 50}, {4, 60}, {228, chance}, {229, weight_two + weight_three > 0.0 ? 0.0 : 1.0}, {230, weight_two}, {231, weight_three}});
    // The loaded configuration is dropped so that the next read takes the entries just written.
    tovrane::btconfig_unload();
  }

  // The second argument is the type that Put branches on, so changing it turns an item from
  // equipment into a stack or back.
  std::map<std::int32_t, info::unitinf_t> masters = {
      {kBlade, effect_test::ItemMasterRecord(kBlade, 7, 0x21000020)}, {kMail, effect_test::ItemMasterRecord(kMail, 8, 0x21000030)},
      {kRing, effect_test::ItemMasterRecord(kRing, 9, 0x21000050)}, {kBottles, effect_test::ItemMasterRecord(kBottles, 10, 0x21000061)},
      {kScroll, effect_test::ItemMasterRecord(kScroll, 6, 0x21000040)}};
  battle_test::RecordingLists lists;
  std::unique_ptr<logic::status_snapshot_t> hero;
  std::unique_ptr<act::subject_t> subject;
};

// Of four records only the three scrolls can fall. A limit of two leaves the blade and one scroll,
// and the unlimited call then takes that last scroll.
TEST_F(Drops, ALimitOfTwoDropsTwoAndNoLimitDropsEverythingNotWorn) {
  Put(kBlade, unit_test::kHero);
  Put(kScroll, 1);
  Put(kScroll, 1);
  Put(kScroll, 1);
  EXPECT_TRUE(Drop(2, 2));
  EXPECT_EQ(BagIds().size(), 2u);
  EXPECT_EQ(lists.steps.size(), 2u);
  // One line covers the whole use, however many items fall, while the fall record gets an entry
  // for each item.
  EXPECT_EQ(Lines(), std::vector<std::string>{"Dropped."});
  EXPECT_EQ(Falls().size(), 2u);

  // The act order gathers results across calls, so the first call's lines and falls are cleared
  // before the second.
  act_order.suborders.clear();
  act_order.fall_record.reset();
  EXPECT_TRUE(Drop(0, 0));
  EXPECT_EQ(BagIds(), std::vector<std::int32_t>{kBlade});  // worn equipment never drops
  EXPECT_EQ(Falls(), (std::vector<std::string>{"00 kind 0 "}));
}

// With six scrolls, a limit drawn from 1 to 3 leaves between 3 and 5. The reversed range 4, 1 uses
// its first value, so 6 - 4 leaves 2.
TEST_F(Drops, ARangeDrawsTheLimitAndAReversedRangeTakesItsLeastValue) {
  for (int item = 0; item < 6; ++item) Put(kScroll, 1);
  EXPECT_TRUE(Drop(1, 3));
  const std::size_t left = Bag().records.size();
  EXPECT_GE(left, 3u);
  EXPECT_LE(left, 5u);
  // The first draw is random, so the bag is cut to three and refilled to six to give the second
  // part a known start.
  Bag().records.resize(3);
  for (int item = 0; item < 3; ++item) Put(kScroll, 1);
  EXPECT_TRUE(Drop(4, 1));
  EXPECT_EQ(Bag().records.size(), 2u);
}

// The guard stops the drop under both rules and the scroll stays in the bag. Only the subject's
// result tells them apart: 1 with rule 0 and 2 with rule 1.
TEST_F(Drops, TheDropGuardRefusesAndExcludesTheSubjectOnlyWithReactionRuleZero) {
  Put(kScroll, 1);
  Hold(*player, kDropGuard);
  EXPECT_FALSE(Drop(0, 0, 0));
  EXPECT_EQ(subject->result, 1);
  EXPECT_FALSE(Drop(0, 0, 1));
  EXPECT_EQ(subject->result, 2);
  EXPECT_EQ(BagIds(), std::vector<std::int32_t>{kScroll});
}

// Both cases drop a stack of three with breakage certain. Two broken units leave one on the floor
// and give kind 2; three use up the stack, which gives kind 1 and no floor item, though the fall
// entry remains.
TEST_F(Drops, BreakableStacksBreakPartlyOrWhole) {
  struct case_t {
    std::int32_t count;
    double weight_two, weight_three;
    std::string fall;
    bool one_left;  // the floor item stays with a count of 1, else it is gone
  };
  const std::string left = std::to_string(kBottles) + " x1 at ";
  for (const case_t& c : {case_t{3, 1.0, 0.0, "00 kind 2 [ffff40]Bottle[] x2 broke", true},
                          case_t{3, 0.0, 1.0, "00 kind 1 [ffff40]Bottle[] x3 broke", false}}) {
    SCOPED_TRACE(c.fall);
    // Floor, bag and fall record carry over between the cases, so the unbroken bottle of the first
    // would otherwise show up in the second.
    ClearFloor();
    Bag().records.clear();
    act_order.fall_record.reset();
    UseBreakage(1.0, c.weight_two, c.weight_three);
    Put(kBottles, c.count);
    EXPECT_TRUE(Drop(0, 0));
    EXPECT_EQ(Falls(), std::vector<std::string>{c.fall});
    const std::vector<std::string> lying = FloorItems();
    // The assertion stops the test before lying[0] is read from an empty list.
    ASSERT_EQ(lying.size(), c.one_left ? 1u : 0u);
    if (c.one_left) {
      EXPECT_EQ(lying[0].substr(0, left.size()), left);
    }
  }
}

// With both other weights at 0 the helper gives one unit the whole weight. The line then has no
// count, and kind 1 marks the item as gone.
TEST_F(Drops, ASingleBreakableItemThatBreaksIsGone) {
  UseBreakage(1.0, 0.0, 0.0);
  Put(kBottles, 1);
  EXPECT_TRUE(Drop(0, 0));
  EXPECT_EQ(Falls(), std::vector<std::string>{"00 kind 1 [ffff40]Bottle[] broke"});
}

// Taking off clears the owner and leaves the blade in the bag, unlike a knock-off, which removes
// the record. The locked ring keeps its owner.
TEST_F(Drops, TakingOffSkipsTheCursedSlotAndFailsWithOnlyIt) {
  Put(kBlade, unit_test::kHero);
  Put(kRing, unit_test::kHero, true);
  const info::skillinf_t row =
      SkillRow(kOffRow, 70).Set<std::int32_t>(0x20, 0b101).Set<float>(0x34, std::numeric_limits<float>::quiet_NaN()).Row();
  auto target = Snap(player);
  auto effect = Effect<logic::unequip_t>(row, *target);
  act::subject_t taken = Subject(*player);
  EXPECT_TRUE(effect->apply_to_target(taken, *target));
  EXPECT_EQ(Bag().records[0].owner(), 0);
  EXPECT_EQ(Bag().records[1].owner(), unit_test::kHero);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Took off"});

  // The blade is no longer worn, so the locked ring is the only candidate left and the effect does
  // not hit.
  auto again = Effect<logic::unequip_t>(row, *target);
  EXPECT_FALSE(again->is_hit(*target));
}

logic::snapshot_list_t OnlyPlayer(const std::shared_ptr<unit::player_unit_t>& player) {
  logic::snapshot_list_t targets;
  targets.push_back(std::make_unique<logic::status_snapshot_t>(player));
  return targets;
}

// Equipment that finds no cell stays worn, whereas a dropped bag item in the same position is
// lost. The call still returns true, so its result does not show that a piece fell.
TEST_F(Drops, RingModeWithoutAFreeCellKeepsTheEquipmentWorn) {
  // The floor's one open cell already holds an object.
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"###", "#1#", "###"}));
  FloorObject(effect_test::kStone, {1, 1});
  Put(kBlade, unit_test::kHero);
  const info::skillinf_t row =
      SkillRow(kKnockRow, 68).Set<std::int32_t>(0x20, 0b111).Set<float>(0x34, std::numeric_limits<float>::quiet_NaN()).Row();
  auto user = Snap(player);
  auto effect = Effect<logic::drop_equip_t>(row, *user);
  logic::snapshot_list_t targets = OnlyPlayer(player);
  EXPECT_TRUE(effect->before_compute(targets));
  EXPECT_EQ(Bag().records[0].owner(), unit_test::kHero);
  EXPECT_TRUE(lists.steps.empty());
  EXPECT_FALSE(act_order.fall_record);
}

// Two pieces land on neighbouring cells and leave the bag. Each has its own line, unlike the
// single line of a drop, and both entries carry late and high as 1.
TEST_F(Drops, SpreadModePlacesTheFirstPieceNextToThePlayer) {
  Put(kBlade, unit_test::kHero);
  Put(kMail, unit_test::kHero);
  const info::skillinf_t row = SkillRow(kKnockRow, 68)
                                   .Set<std::int32_t>(0x20, 0b111)
                                   .Set<std::int32_t>(0x24, 1)
                                   .Set<float>(0x34, std::numeric_limits<float>::quiet_NaN())
                                   .Row();
  const std::uint32_t stream_before = data::floor_stream_for_change(data::floor_stream::item_order).state();
  auto user = Snap(player);
  auto effect = Effect<logic::drop_equip_t>(row, *user);
  logic::snapshot_list_t targets = OnlyPlayer(player);
  EXPECT_TRUE(effect->before_compute(targets));
  EXPECT_TRUE(Bag().records.empty());
  ASSERT_TRUE(act_order.fall_record);
  ASSERT_EQ(act_order.fall_record->entries.size(), 2u);
  const horizontal_t<int> at{player->area().left, player->area().top};
  for (const act::discard_record_t& entry : act_order.fall_record->entries) {
    // The distance is the larger of the two axis offsets, so a diagonal neighbour also counts as
    // 1. A result of exactly 1 rules out the player's own cell too.
    const std::int32_t d = std::max(std::abs(entry.cell.x - at.x), std::abs(entry.cell.y - at.y));
    EXPECT_EQ(d, 1);
    EXPECT_EQ(entry.late, 1);
    EXPECT_EQ(entry.high, 1);
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Knocked off", "Knocked off"}));
  // The value reads 1 although two pieces fell, so it does not count pieces.
  EXPECT_EQ(data::get_signed(40), 1);
  // The player has no controller: a copy of the item-order stream shuffled, the stream moved one step.
  tovrane::Xorshift::xorshift_t<32> expected;
  expected.set_state(stream_before);
  // One step is expected however many draws the shuffle makes, because those draws come from a
  // copy.
  expected.next();
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::item_order).state(), expected.state());
}

// Both streams are set again at the start of each run, since the first run moves them on. The
// floor, bag and records are emptied as well, so the runs start alike.
TEST_F(Drops, TheSameStreamsDropAndBreakTheSameTwice) {
  UseBreakage(1.0, 1.0, 0.0);
  std::vector<std::vector<std::string>> runs;
  for (int run = 0; run < 2; ++run) {
    for (const auto& object : system.cells.distinct_in_rect({0, 0, 10, 8})) system.remove_floor_object(object->id);
    Bag().records.clear();
    act_order.fall_record.reset();
    lists.steps.clear();
    data::floor_stream_for_change(data::floor_stream::item_order).set_state(0x600d5eedu);
    data::floor_stream_for_change(data::floor_stream::breakage).set_state(0x0b5e55edu);
    Put(kScroll, 1);
    Put(kBottles, 2);
    Put(kBlade, unit_test::kHero);
    Put(kBottles, 3);
    // The worn blade does not count, so a limit of three takes the scroll and both bottle stacks.
    // Three placement steps and three falls make the six strings checked below.
    EXPECT_TRUE(Drop(3, 3));
    std::vector<std::string> outcome = lists.steps;
    for (const std::string& fall : Falls()) outcome.push_back(fall);
    runs.push_back(outcome);
  }
  EXPECT_EQ(runs[0].size(), 6u);
  EXPECT_EQ(runs[0], runs[1]);
}

// The items leave the bag before it is known whether they can be placed, so the bag ends empty
// with nothing on the floor. Without a placed item there is no fall record and no "Dropped." line,
// yet the effect returns true.
TEST_F(Drops, AnItemWithoutAFreeCellIsLostWithoutALine) {
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"###", "#1#", "###"}));
  FloorObject(effect_test::kStone, {1, 1});
  Put(kScroll, 1);
  Put(kBottles, 2);
  EXPECT_TRUE(Drop(0, 0));
  EXPECT_TRUE(Bag().records.empty());
  EXPECT_TRUE(lists.steps.empty());
  EXPECT_FALSE(act_order.fall_record);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Drops, OnlyThePlayerWithHpDropsAndTheReactionNeedsRuleZeroOrAStatSource) {
  Put(kScroll, 1);
  // The bag belongs to the player, so an ally as target drops nothing even though a scroll is
  // there to fall.
  auto aide = Snap(ally);
  const info::skillinf_t row = SkillRow(kDropRow, 32).Row();
  act::subject_t other = Subject(*ally);
  EXPECT_FALSE(Effect<logic::drop_items_t>(row, *aide)->apply_to_target(other, *aide));
  // HP below 1 counts as none here: 0.5 is refused although it is above zero.
  PlayerStatus().hp = 0.5;
  EXPECT_FALSE(Drop(0, 0));
  PlayerStatus().hp = 100.0;
  EXPECT_EQ(BagIds(), std::vector<std::int32_t>{kScroll});

  // This call empties the bag, so the next one with rule 0 has nothing left to drop and still adds
  // voice 13.
  EXPECT_TRUE(Drop(0, 0, 1));
  EXPECT_TRUE(subject->voices.empty());
  // The reaction plays whether or not anything dropped.
  EXPECT_TRUE(Drop(0, 0, 0));
  EXPECT_EQ(subject->voices, std::vector<std::int32_t>{13});
}

TEST_F(Drops, SpreadModeFillsNearCellsFirstThenThePlayersOwnThenFartherOnes) {
  // A corridor from the player's cell (3, 4) eastward: distances 0 to 5.
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
      "##########",
      "##########",
      "##########",
      "##########",
      "###111111#",
      "##########",
  }));
  // Six worn pieces for six open cells, so each cell is used once and the order of entries shows
  // the order in which cells are chosen.
  for (const std::int32_t id : {kBlade, kMail, kRing, kBlade, kMail, kRing}) Put(id, unit_test::kHero);
  auto user = Snap(player);
  EXPECT_TRUE(KnockOff(*user, 1));
  EXPECT_TRUE(Bag().records.empty());
  ASSERT_TRUE(act_order.fall_record);
  std::vector<std::int32_t> xs;
  for (const act::discard_record_t& entry : act_order.fall_record->entries) xs.push_back(entry.cell.x);
  // The checks below index up to the sixth entry, so the count has to hold first.
  ASSERT_EQ(xs.size(), 6u);
  // Cells at distance 1 to 3 come first (x 4, 5, 6), then the player's own cell at x 3.
  EXPECT_EQ(std::vector<std::int32_t>(xs.begin(), xs.begin() + 4), (std::vector<std::int32_t>{4, 5, 6, 3}));
  // The cells at distance 4 and 5 may come in either order, so only the pair is checked through
  // its smaller and larger value.
  EXPECT_EQ(std::min(xs[4], xs[5]), 7);
  EXPECT_EQ(std::max(xs[4], xs[5]), 8);
  EXPECT_EQ(Lines().size(), 6u);
}

// A computer-controlled user shuffles with a copy of its controller's generator, which does not
// move: the same floor state and controller knock the same pieces to the same cells.
TEST_F(Drops, AControlledUsersSpreadReplaysAndLeavesItsGeneratorAlone) {
  auto foe = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {1, 1}), 3);
  // This is a copy by value, which the comparison after the runs needs; a reference would compare
  // the generator with itself.
  const auto generator = logic::get_ai(*foe).randoms[0];
  const std::uint32_t stream = data::floor_stream_for_change(data::floor_stream::item_order).state();
  std::vector<std::string> runs;
  // Neither random source is set again between the runs. They match only because a controlled user
  // moves neither its own generator nor the item-order stream, while a player's use moves the
  // stream by one step.
  for (int run = 0; run < 2; ++run) {
    ClearFloor();
    Bag().records.clear();
    act_order.fall_record.reset();
    act_order.suborders.clear();
    Put(kBlade, unit_test::kHero);
    Put(kMail, unit_test::kHero);
    Put(kRing, unit_test::kHero);
    auto user = Snap(foe);
    EXPECT_TRUE(KnockOff(*user, 2));
    runs.push_back(FallDump(false));  // the floor objects' ids count on
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(logic::get_ai(*foe).randoms[0], generator);
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::item_order).state(), stream);
  // All three pieces land next to the player at (3, 4), in the row below. The entries have no text
  // because the "Knocked off" lines go into the act order instead.
  EXPECT_EQ(runs[0],
            "fall_record_t 3 4\n"
            "entry 0 2 5 1 1 0 null set set\n"
            "entry 0 4 5 1 1 0 null set set\n"
            "entry 0 3 5 1 1 0 null set set\n");
}

// ---- the act action's orders ----

TEST_F(Drops, DroppedAndBrokenItemsAsOrders) {
  // Breakage is certain and takes two units, so the three bottles leave one on the floor. The
  // scroll is never broken.
  UseBreakage(1.0, 1.0, 0.0);
  Put(kScroll, 1);
  Put(kBlade, unit_test::kHero);
  Put(kBottles, 3);
  EXPECT_TRUE(Drop(0, 0));
  // The bottle comes first although the scroll was put in first, as the order is drawn from the
  // seeded stream. The first item takes the player's own cell (3, 4) and the next goes to (4, 4).
  EXPECT_EQ(order_dump::dump_suborders(act_order) + FallDump(),
            "show_log_t<4> 4 0 0 \"Dropped.\" empty empty\n"
            "fall_record_t 3 4\n"
            "entry 536870914 3 4 0 0 2 \"[ffff40]Bottle[] x2 broke\" set set\n"
            "entry 536870915 4 4 0 0 0 null set set\n");
  const std::string bottle = std::to_string(kBottles), scroll = std::to_string(kScroll);
  EXPECT_EQ(FloorItems(), (std::vector<std::string>{bottle + " x1 at 3,4", scroll + " x1 at 4,4"}));
  EXPECT_EQ(BagIds(), std::vector<std::int32_t>{kBlade});
}

// Unlike the spread, this mode uses the player's own cell for the first piece. The locked ring is
// passed over and is the only record left in the bag.
TEST_F(Drops, KnockedOffPiecesAroundThePlayerAsOrders) {
  Put(kBlade, unit_test::kHero);
  Put(kMail, unit_test::kHero);
  Put(kRing, unit_test::kHero, true);
  auto user = Snap(player);
  EXPECT_TRUE(KnockOff(*user, 0));
  EXPECT_EQ(order_dump::dump_suborders(act_order) + FallDump(),
            "show_log_t<4> 4 0 0 \"Knocked off\" empty empty\n"
            "show_log_t<4> 4 0 0 \"Knocked off\" empty empty\n"
            "fall_record_t 3 4\n"
            "entry 536870914 3 4 1 1 0 null set set\n"
            "entry 536870915 4 4 1 1 0 null set set\n");
  EXPECT_EQ(BagIds(), std::vector<std::int32_t>{kRing});
  EXPECT_EQ(data::get_signed(40), 1);
}

}  // namespace drops_test
