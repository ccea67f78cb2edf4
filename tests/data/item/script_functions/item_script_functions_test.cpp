// The bodies behind the scripts' item data functions, on one fixture bag, storage and delivery
// box: selecting, finding, testing and adding the selection, erasing from the bag, storing the
// whole bag, the selected item's flags and roll, and the master-record answers.
#include "data/item/script_functions/item_script_functions.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "data/battle_running.h"
#include "data/item/containers/item_equip.h"
#include "data/item/item_finish_fixture.h"
#include "data/item/containers/item_selection.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/value_stores.h"
#include "support/test_names.h"

namespace item_script_functions_test {

using namespace tovrane::data;

namespace {

using drop_test::Drop;
using finish_test::Make;
using test_support::FldRecord;

// These ids tie the tests to the rows SetUp writes; a changed id or property has to be changed in
// both places.
enum : std::int32_t {
  kUnitA = 10,
  kUnitB = 11,
  kScriptSword = 100,       // weapon, two append slots
  kStoredSword = 101, // weapon whose master has byte 74 bit 2
  kFlagSword = 102,   // grants kind 21 and kind 2 with 0x24000001
  kShield = 200,
  kRing = 300,        // kind 9
  kScriptHerb = 400,        // stack, limit 5, initial 3, known from the start, byte 74 bit 2
  kStone = 401,       // stack, limit 5, known from the start
  kCoin = 402,        // stack, limit 2147483647, known from the start
  kFloor = 7,
};

// Returns the container through the accessor for changes; the read-only helpers below use
// item_table instead.
item_container_t& Box(item_box box) { return item_table_for_change(box); }
item_t Stack(std::int32_t id, std::int32_t count) { return Make(id, 0, count); }
// key is the owner. With key 0 the piece is worn by nobody, and some tests use that just to get an
// unworn piece with a level.
item_t Worn(std::int32_t id, std::int32_t key, std::int32_t level = 0, bool fixed = false) {
  item_t piece = Make(id);
  piece.set_owner(key);
  piece.set_level(level);
  if (fixed) piece.flags |= item_locked;
  return piece;
}
// Replaces the records but not the limit, so a limit set earlier in a test still holds after
// refilling.
void Fill(item_box box, std::vector<item_t> records) { Box(box).records = std::move(records); }
std::vector<std::int32_t> Ids(item_box box) {
  std::vector<std::int32_t> ids;
  for (const item_t& record : item_table(box).records) ids.push_back(record.id);
  return ids;
}
// Sums over all records, so the result does not depend on how the units are split into stacks.
std::int32_t Units(item_box box, std::int32_t id) {
  std::int32_t units = 0;
  for (const item_t& record : item_table(box).records) {
    if (record.id == id) units += record.is_equipment() ? 1 : record.stack();
  }
  return units;
}

class ItemScriptFunctions : public finish_test::FinishTest {
 protected:
  // The battle test installs a generator function that refers to a local variable of the test. It
  // has to be removed here, since that variable is gone once the test body returns.
  void TearDown() override {
    set_battle_item_generator({});
    FinishTest::TearDown();
  }
  void SetUp() override {
    FinishTest::SetUp();
    // Builds a 76-byte master row with the id at byte 0, the type at 12, the stack limit at 24 and
    // the flags at 68. Fields not set here, such as the initial stack at 28 and byte 74, are added
    // by the rows that need them.
    const auto master = [](std::int32_t id, std::int32_t type, std::int32_t stack, std::uint8_t flags) {
      return FldRecord(76).Set(0, id).Set(12, type).Set(24, stack).Set<std::uint8_t>(68, flags);
    };
    // In byte 68, 0x01 makes an item known from the start and 0x08 gives it the second append
    // slot. Byte 74 with 0x04 marks the sword and herb that storing in mode 1 takes out of the
    // bag.
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, kUnitA).Set(12, 1).Set(20, 0x02), FldRecord(76).Set(0, kUnitB).Set(12, 1).Set(20, 0x02),
        master(kScriptSword, 7, 0x02, 0x08), master(kStoredSword, 7, 0x02, 0).Set<std::uint8_t>(74, 0x04),
        master(kFlagSword, 7, 0x02, 0), master(kShield, 8, 0, 0), master(kRing, 9, 0, 0),
        master(kScriptHerb, 6, 5, 0x01).Set(28, 3).Set<std::uint8_t>(74, 0x04), master(kStone, 10, 5, 0x01),
        master(kCoin, 10, INT32_MAX, 0x01)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        item_test::Passive(kFlagSword, 2, 0x24000001, 0), item_test::Passive(kFlagSword, 21, 0, 0)}));
    // Only kFloor gets a row, which lets a test use kFloor + 1 as a floor that does not exist.
    WriteTable("btFloorZerin", test_support::Fld1(160, {FldRecord(160).Set(0, kFloor).Set(4, 5).Set(8, 0x25000002)
                                                            .Set<std::int16_t>(36, -5).Set<std::int16_t>(38, 5)
                                                            .Set<std::int16_t>(40, -5).Set<std::int16_t>(42, 5)}));
  }
};

// One case of the selection table: a fixture bag of three, storage of one, a delivery box of one.
struct SelectionCase {
  // act runs after the containers are filled and may hold expectations of its own. group is 0 for
  // no selection, -1 for a made item, and 1, 2 or 3 for the bag, storage and delivery box.
  std::string name;
  std::function<void()> act;
  bool has_selection;
  std::int32_t group;
  std::int32_t selected_id;  // when selected
};

class SelectionTable : public ItemScriptFunctions, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTable, LeavesTheSelection) {
  // Positions passed to select_in_container count from 1: here 1 is the sword, 2 the stones and 3
  // the shield. The storage stack of 5 is already at the stone's limit.
  Fill(item_box::belongings, {Make(kScriptSword), Stack(kStone, 2), Make(kShield)});
  Fill(item_box::storage, {Stack(kStone, 5)});
  Fill(item_box::delivery, {Make(kRing)});
  const SelectionCase& c = GetParam();
  c.act();
  ASSERT_EQ(selected_item() != nullptr, c.has_selection);
  EXPECT_EQ(selection_group(), c.group);
  // Without a selection selected_item() is null, so the id may only be read in this branch.
  if (c.has_selection) {
    EXPECT_EQ(selected_item()->id, c.selected_id);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, SelectionTable,
    ::testing::Values(
        SelectionCase{"select_0_clears", [] {
                        // Something is selected first so that the clearing can be seen; without it
                        // the case would pass even if 0 did nothing.
                        select_in_container(item_box::belongings, 2);
                        EXPECT_FALSE(select_in_container(item_box::belongings, 0));
                      }, false, 0, 0},
        SelectionCase{"select_count_is_the_last", [] { EXPECT_TRUE(select_in_container(item_box::belongings, 3)); },
                      true, 1, kShield},
        SelectionCase{"select_past_the_end_clears", [] {
                        // The bag holds three records, so 4 is the first position past the end.
                        // The failed call also drops the earlier selection.
                        select_in_container(item_box::belongings, 1);
                        EXPECT_FALSE(select_in_container(item_box::belongings, 4));
                      }, false, 0, 0},
        SelectionCase{"select_negative_clears", [] {
                        select_in_container(item_box::belongings, 1);
                        EXPECT_FALSE(select_in_container(item_box::belongings, -1));
                      }, false, 0, 0},
        SelectionCase{"made_item_is_group_minus_1", [] { item_selection_set_made(Make(kRing)); }, true, -1, kRing},
        SelectionCase{"made_item_added_to_storage", [] {
                        // The storage stack already holds 5 of 5, so the made stone becomes a new
                        // record. The selection follows it to index 1, counted from 0, and its
                        // group changes from -1 to 2.
                        item_selection_set_made(Stack(kStone, 1));
                        EXPECT_TRUE(add_selected(item_box::storage));
                        EXPECT_EQ(item_selection().index, 1u) << "the full stack takes nothing";
                      }, true, 2, kStone},
        SelectionCase{"record_added_moves_one_unit", [] {
                        // Adding a selected record moves one unit, not the whole stack: of two
                        // stones one stays in the bag. The selection goes with the moved unit to
                        // the delivery box.
                        select_in_container(item_box::belongings, 2);
                        EXPECT_TRUE(add_selected(item_box::delivery));
                        EXPECT_EQ(Units(item_box::belongings, kStone), 1);
                      }, true, 3, kStone},
        SelectionCase{"made_after_a_record_drops_the_record", [] {
                        // A made item belongs to no container, so the container of the earlier
                        // selection has to be emptied too, or later calls would still act on the
                        // bag.
                        select_in_container(item_box::belongings, 2);
                        EXPECT_TRUE(make_selected_item(kShield, 1, 0, 0));
                        EXPECT_EQ(item_selection().container, std::nullopt);
                      }, true, -1, kShield},
        SelectionCase{"made_of_an_unknown_id_leaves_nothing", [] {
                        // A failed make does not keep the ring that was selected before.
                        item_selection_set_made(Make(kRing));
                        EXPECT_FALSE(make_selected_item(999, 1, 0, 0));
                      }, false, 0, 0},
        SelectionCase{"nothing_added_clears", [] { EXPECT_FALSE(add_selected(item_box::storage)); }, false, 0, 0},
        SelectionCase{"found_in_storage", [] {
                        // The search uses the id of the current selection, here kStone, and on
                        // success the selection moves to the record found.
                        select_in_container(item_box::belongings, 2);
                        EXPECT_TRUE(find_in_container(item_box::storage));
                      }, true, 2, kStone},
        SelectionCase{"not_found_clears", [] {
                        // The storage has no sword, and a failed search also loses the bag record
                        // that was selected.
                        select_in_container(item_box::belongings, 1);
                        EXPECT_FALSE(find_in_container(item_box::storage));
                      }, false, 0, 0},
        SelectionCase{"erased_record_is_nothing_selected", [] {
                        // The third record is selected and then the first is erased, leaving two.
                        // The calls below must act as with nothing selected and not touch a
                        // neighbour; can_add_selected answers with code 2.
                        select_in_container(item_box::belongings, 3);
                        item_erase(Box(item_box::belongings), Box(item_box::belongings).records[0], true);
                        EXPECT_FALSE(set_selected_item_flags(0x80));
                        EXPECT_EQ(can_add_selected(item_box::storage), 2);
                        EXPECT_FALSE(roll_selected_equipment(kFloor));
                      }, false, 0, 0}),
    test_support::ByName());

TEST_F(ItemScriptFunctions, AMadeItemTakesItsLevelOrCountAndIsIdentifiedInMode2) {
  // The arguments are id, count, level and flags. 0x10 in the flags has the item made identified,
  // while 0x08 further down has it made in mode 1.
  ASSERT_TRUE(make_selected_item(kScriptSword, 9, 3, 0x10 | 0x80));
  // A copy, because the next make_selected_item replaces the selected item.
  const item_t sword = *selected_item();
  EXPECT_TRUE(sword.is_equipment());
  EXPECT_EQ(sword.level(), 3) << "equipment takes the level, not the count";
  EXPECT_EQ(sword.owner(), 0);
  EXPECT_EQ(sword.flags & (item_identified | item_unidentified), item_identified);
  EXPECT_NE(sword.flags & item_script_flag, 0u) << "the flags are applied";

  ASSERT_TRUE(make_selected_item(kStone, 12, 3, 0x08));
  EXPECT_EQ(selected_item()->stack(), 12) << "a stack takes the count, past its limit";
  EXPECT_EQ(selected_item()->flags & item_identified, 0u) << "mode 1 is not identified";

  // The bag's 4 stones and the 3 made ones are 7, more than one stack of 5 can hold, so the units
  // are summed over the records.
  Fill(item_box::belongings, {Stack(kStone, 4)});
  ASSERT_TRUE(make_selected_item(kStone, 3, 0, 0));
  EXPECT_EQ(can_add_selected(item_box::belongings), 0);
  EXPECT_TRUE(add_selected(item_box::belongings));
  EXPECT_EQ(Units(item_box::belongings, kStone), 7);
  EXPECT_TRUE(has_in_container(item_box::belongings, kStone));
  EXPECT_FALSE(has_in_container(item_box::storage, kStone));
  // Id 0 is not found even in a bag that has records.
  EXPECT_FALSE(has_in_container(item_box::belongings, 0));
}

TEST_F(ItemScriptFunctions, AMadeItemFitsTheDeliveryBoxWhateverItHolds) {
  // Forty rings do not fill the delivery box, while the storage with limit 1 is full with a single
  // one.
  Fill(item_box::delivery, std::vector<item_t>(40, Make(kRing)));
  Box(item_box::storage).limit = 1;
  Fill(item_box::storage, {Make(kRing)});
  item_selection_set_made(Make(kShield));
  EXPECT_EQ(can_add_selected(item_box::delivery), 0);
  EXPECT_EQ(can_add_selected(item_box::storage), item_full);
  // An owner makes the piece invalid even for the box without a limit, so this check does not
  // depend on space.
  item_selection_set_made(Worn(kShield, kUnitA));
  EXPECT_EQ(can_add_selected(item_box::delivery), item_invalid) << "a made piece with an owner";
}

TEST_F(ItemScriptFunctions, ErasingTakesTheLaterStackFirstAndWornPiecesLast) {
  // Of the 5 stones, 4 come from the later stack, which disappears, and 1 from the earlier,
  // leaving 2. The selected record survives with fewer units, yet the selection is dropped.
  Fill(item_box::belongings, {Stack(kStone, 3), Make(kShield), Stack(kStone, 4)});
  select_in_container(item_box::belongings, 1);
  EXPECT_TRUE(erase_from_bag(kStone, 5));
  ASSERT_EQ(Ids(item_box::belongings), (std::vector<std::int32_t>{kStone, kShield}));
  EXPECT_EQ(item_table(item_box::belongings).records[0].stack(), 2);
  EXPECT_EQ(selected_item(), nullptr);

  // The two unworn shields go first although one lies behind a worn piece. The third comes from
  // the worn ones, again the later, so the shield of kUnitB goes.
  Fill(item_box::belongings, {Make(kShield), Worn(kShield, kUnitA), Make(kShield), Worn(kShield, kUnitB)});
  EXPECT_TRUE(erase_from_bag(kShield, 3));
  ASSERT_EQ(item_table(item_box::belongings).records.size(), 1u);
  EXPECT_EQ(item_table(item_box::belongings).records[0].owner(), kUnitA) << "the earlier worn piece stays";
  // A count of 0, an id of 0 and an id the bag does not hold all return false.
  EXPECT_FALSE(erase_from_bag(kShield, 0));
  EXPECT_FALSE(erase_from_bag(0, 3));
  EXPECT_FALSE(erase_from_bag(kRing, 3));
}

TEST_F(ItemScriptFunctions, StoringAllInMode2KeepsTheUnfixedWornSwordOnItsOwner) {
  // The sword is worn and not locked, so it stays on its owner while the stones and the unworn
  // shield go.
  Fill(item_box::belongings, {Stack(kStone, 2), Worn(kScriptSword, kUnitA, 4), Make(kShield)});
  Box(item_box::storage).limit = 10;
  EXPECT_EQ(can_store_all(2), 0);
  EXPECT_TRUE(store_all(2));
  ASSERT_EQ(Ids(item_box::belongings), (std::vector<std::int32_t>{kScriptSword}));
  EXPECT_EQ(item_table(item_box::belongings).records[0].owner(), kUnitA);
  // The shield comes before the stones because the bag is emptied from its end.
  EXPECT_EQ(Ids(item_box::storage), (std::vector<std::int32_t>{kShield, kStone}));
  EXPECT_EQ(Units(item_box::storage, kStone), 2);

  // A locked worn piece blocks the whole of mode 2 with an error code, but not mode 0, which moves
  // nothing.
  Fill(item_box::belongings, {Worn(kShield, kUnitA, 0, true)});
  EXPECT_EQ(can_store_all(2), item_blocked_by_lock);
  EXPECT_EQ(can_store_all(0), 0);
  // The storage still holds the shield and the stones, so a limit of 2 leaves no room for the
  // ring. can_store_all reports this without moving anything.
  Box(item_box::storage).limit = 2;
  Fill(item_box::belongings, {Make(kRing)});
  EXPECT_EQ(can_store_all(3), item_full);
  EXPECT_EQ(Ids(item_box::belongings), (std::vector<std::int32_t>{kRing})) << "a dry run";
}

// A stored stack goes over in runs of whole counts, so 2^31 - 1 units take two steps.
TEST_F(ItemScriptFunctions, StoringAllMovesAHugeStoredStackInWholeRuns) {
  // The stones lie last in the bag and so are stored first: 7 units split into stacks of 5 and 2.
  // The coins follow as one record, since their limit is INT32_MAX.
  Fill(item_box::belongings, {Stack(kCoin, INT32_MAX), Stack(kStone, 7)});
  Box(item_box::storage).limit = 10;
  EXPECT_EQ(can_store_all(3), 0);
  EXPECT_TRUE(store_all(3));
  EXPECT_TRUE(item_table(item_box::belongings).records.empty());
  ASSERT_EQ(Ids(item_box::storage), (std::vector<std::int32_t>{kStone, kStone, kCoin}));
  EXPECT_EQ(item_table(item_box::storage).records[0].stack(), 5);
  EXPECT_EQ(item_table(item_box::storage).records[1].stack(), 2);
  EXPECT_EQ(item_table(item_box::storage).records[2].stack(), INT32_MAX);
}

TEST_F(ItemScriptFunctions, StoringAllInMode1RewearsTheStayingPieceThatWasWorn) {
  Fill(item_box::belongings,
       {Worn(kScriptSword, kUnitA, 5), Stack(kScriptHerb, 3), Make(kStoredSword), Worn(kScriptSword, kUnitB, 3)});
  // The append has to be set before the insert below, which moves this sword from index 3 to 4.
  Box(item_box::belongings).records[3].set_append(0, 4);
  // This unworn sword has the same id and level as the one kUnitB wears and lies before it. Only
  // the append and the owner tell them apart, so the owner could end up on the wrong one.
  Box(item_box::belongings).records.insert(Box(item_box::belongings).records.begin() + 1, Worn(kScriptSword, 0, 3));
  Box(item_box::storage).limit = 10;
  select_in_container(item_box::belongings, 1);
  EXPECT_EQ(can_store_all(1), 0);
  EXPECT_TRUE(store_all(1));
  // Only the sword and the herb with 0x04 in byte 74 leave the bag, the later one first.
  EXPECT_EQ(Ids(item_box::storage), (std::vector<std::int32_t>{kStoredSword, kScriptHerb}));
  const std::vector<item_t>& bag = item_table(item_box::belongings).records;
  ASSERT_EQ(bag.size(), 3u);
  std::vector<std::pair<std::int32_t, std::int32_t>> level_owner;
  for (const item_t& record : bag) level_owner.emplace_back(record.level(), record.owner());
  // Level and owner are compared in bag order: the second sword must stay unworn and the third
  // must be back on kUnitB.
  EXPECT_EQ(level_owner, (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, kUnitA}, {3, 0}, {3, kUnitB}}));
  // The selected sword never left the bag, but the selection is cleared all the same.
  EXPECT_EQ(selected_item(), nullptr);
}

TEST_F(ItemScriptFunctions, StoringAnEmptyBagClearsAndMode0ChangesNothing) {
  Fill(item_box::belongings, {Make(kShield)});
  select_in_container(item_box::belongings, 1);
  // Mode 0 returns true without moving anything and keeps the selection. With an empty bag mode 1
  // also returns true, but clears the selection, even one that points into the storage.
  EXPECT_TRUE(store_all(0));
  EXPECT_EQ(selection_group(), 1);
  Fill(item_box::belongings, {});
  Fill(item_box::storage, {Make(kShield)});
  select_in_container(item_box::storage, 1);
  EXPECT_TRUE(store_all(1));
  EXPECT_EQ(selection_group(), 0);
}

TEST_F(ItemScriptFunctions, FlagBitsAddAppendsAndSetOnlyTheOpenBits) {
  Fill(item_box::belongings, {Make(kScriptSword), Stack(kStone, 2)});
  select_in_container(item_box::belongings, 1);
  const std::uint32_t before = selected_item()->flags;
  // Remembered because changing a piece in the bag must change the generation, which tells holders
  // of cached passives that they are out of date.
  const std::uint32_t generation = passive_generation();
  // 0x200 is bit 9, which is simply set; neither slot gets an append from it.
  EXPECT_TRUE(set_selected_item_flags(0x200));
  EXPECT_NE(passive_generation(), generation) << "a piece in the bag";
  EXPECT_EQ(selected_item()->flags, before | 0x200);
  EXPECT_EQ(selected_item()->append(0), 0);
  EXPECT_EQ(selected_item()->append(1), 0);

  // 0x500 is bits 8 and 10. They are turned into the appends 1 and 3 and not stored as flags, and
  // the low bits in 0x0F are ignored. Bit 9 is not in the argument, so the earlier 0x200 is
  // cleared.
  EXPECT_TRUE(set_selected_item_flags(0x500 | 0x0F));
  std::array<std::int32_t, 2> appends = {selected_item()->append(0), selected_item()->append(1)};
  // Sorted because the test does not fix which append lands in which slot.
  std::sort(appends.begin(), appends.end());
  EXPECT_EQ(appends, (std::array<std::int32_t, 2>{1, 3}));
  EXPECT_EQ(selected_item()->flags, before) << "bits 0-4, 8 and 10 keep their value; 9 is cleared";

  select_in_container(item_box::belongings, 2);
  EXPECT_TRUE(set_selected_item_flags(0x10020 | 0x80));
  // The mask looks at bits 5, 7 and 16. All three were passed, and only 7 and 16 arrive, giving
  // 0x10080.
  EXPECT_EQ(selected_item()->flags & 0x100A0, 0x10080u) << "a stack never takes bit 5";
}

TEST_F(ItemScriptFunctions, StaticFlagsOfAFreshPieceAndTheStackAnswers) {
  // 0x501 is the equipment bit plus bits 8 and 10, which this sword has through its two passive
  // rows. The ring without passives has 0x01 alone.
  EXPECT_EQ(item_static_flags(*tovrane::info::unitinf_find(kFlagSword)), 0x501u);
  EXPECT_EQ(item_static_flags(*tovrane::info::unitinf_find(kScriptHerb)), 0x10u);
  EXPECT_EQ(item_static_flags(*tovrane::info::unitinf_find(kRing)), 0x01u);
  EXPECT_EQ(item_stack_init(*tovrane::info::unitinf_find(kScriptHerb)), 3);
  EXPECT_EQ(item_stack_limit(*tovrane::info::unitinf_find(kScriptHerb)), 5);
  // The sword's row has 2 at byte 24, yet the limit is 1, because equipment does not stack. The
  // shield below likewise starts with 1 although its row sets no initial count.
  EXPECT_EQ(item_stack_limit(*tovrane::info::unitinf_find(kScriptSword)), 1);
  EXPECT_EQ(item_stack_init(*tovrane::info::unitinf_find(kShield)), 1);
}

TEST_F(ItemScriptFunctions, RollingWithAFixedGeneratorGivesTheSameAppendsTwice) {
  WriteDrops("btDropped", {Drop(3, {0, 99, 40, 40}), Drop(5, {0, 99, 60, 60}), Drop(0x13, {0, 99, 50, 50})});
  // The sword starts with an extra append flag and append 7, so the checks can tell whether a roll
  // replaces what was there.
  item_t start = Worn(kScriptSword, 0, 9);
  start.flags |= item_extra_append;
  start.set_append(0, 7);
  Fill(item_box::belongings, {start, Make(kRing)});
  std::vector<item_t> rolled;
  for (int round = 0; round < 2; ++round) {
    // The generator, the stored value and the record are all reset in each round. If one of them
    // carried over from the first round, the two results could differ.
    item_generator() = finish_test::Generators(21);
    set_ivalue(23, 9);
    Box(item_box::belongings).records[0] = start;
    select_in_container(item_box::belongings, 1);
    EXPECT_TRUE(roll_selected_equipment(kFloor));
    // Stored as a copy, because the second round overwrites the same bag record.
    rolled.push_back(*selected_item());
  }
  EXPECT_EQ(rolled[0].words, rolled[1].words);
  EXPECT_EQ(rolled[0].flags, rolled[1].flags);
  EXPECT_NE(rolled[0].append(0), 7) << "the old appends are gone";
  // The piece itself can still be rolled, so this failure comes from the floor; the next one comes
  // from the ring's type, on a valid floor.
  EXPECT_FALSE(roll_selected_equipment(kFloor + 1)) << "no such floor";
  select_in_container(item_box::belongings, 2);
  EXPECT_FALSE(roll_selected_equipment(kFloor)) << "kind 9";
}

TEST_F(ItemScriptFunctions, ARunningBattleRollsWithItsOwnGenerator) {
  Fill(item_box::belongings, {Make(kShield)});
  item_generator() = finish_test::Generators(5);
  // Copies of both generator sets are kept, since a roll shows only as a change in the state of
  // the set it used.
  const item_generator_set process = item_generator();
  item_generator_set battle = finish_test::Generators(40);
  const item_generator_set battle_before = battle;
  // The function returns a reference, so a roll in battle advances this local set itself and the
  // test can see it.
  set_battle_item_generator([&battle]() -> item_generator_set& { return battle; });
  select_in_container(item_box::belongings, 1);
  // Installing a battle generator is not enough: until the query reports a running battle, the
  // process generator is used and the battle's stays unchanged.
  EXPECT_TRUE(roll_selected_equipment(kFloor));
  EXPECT_NE(item_generator(), process) << "no battle runs yet";
  EXPECT_EQ(battle, battle_before);
  const item_generator_set after_first = item_generator();
  set_battle_running_query([] { return true; });
  // Now the roles are swapped: the battle set advances and the process set stays as the first roll
  // left it.
  EXPECT_TRUE(roll_selected_equipment(kFloor));
  EXPECT_NE(battle, battle_before);
  EXPECT_EQ(item_generator(), after_first);
}

TEST_F(ItemScriptFunctions, TheProcessGeneratorIsMadeOnceWithoutZeroStates) {
  // Held as a reference so that the next line compares addresses: a second call must return the
  // same object, or the sequence would start again.
  item_generator_set& first = item_generator();
  EXPECT_EQ(&first, &item_generator());
  for (const auto& state : first) EXPECT_NE(state.state(), 0u);
}

// Each text that is not empty gets a comma before it, even the first, so a caller has to skip the
// leading one. The empty text in the middle adds neither a comma nor a gap.
TEST(AppendListedText, FromAnEmptyTextBeginsWithTheSeparator) {
  tovrane::wstring_t list;
  append_listed_text(list, tovrane::wstring_t(u"Fire"));
  append_listed_text(list, tovrane::wstring_t());
  append_listed_text(list, tovrane::wstring_t(u"Ice"));
  EXPECT_EQ(std::u16string(list.c_str()), u",Fire,Ice");
}

}  // namespace

}  // namespace item_script_functions_test
