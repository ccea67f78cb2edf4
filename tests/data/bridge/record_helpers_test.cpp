// The bridge's record helpers: skill and race-number finds over fixture tables, item-record
// tests and copies, the valets' default level block, shortcut pairs and their stored form, and
// the key-press edge of the input object.
#include "data/bridge/record_helpers.h"

#include <gtest/gtest.h>

#include "data/info/master_tables_fixture.h"
#include "support/input_object.h"

namespace {

using test_support::Fld1;
using test_support::FldRecord;
using tovrane::data::item_t;
using tovrane::info::unitinf_t;

// Writes both tables afresh for each test, after the base fixture has been set up. The finds under
// test then read these rows.
class RecordFinds : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    // The ids are stored out of order. A find that bisected the rows as written would look at 100
    // first, turn right and miss 300.
    WriteTable("btSkill", Fld1(88, {FldRecord(88).Set(0, 300), FldRecord(88).Set(0, 100), FldRecord(88).Set(0, 200)}));
    // {key part, unit id, race number}, ordered by unit id, then key part.
    const auto race = [](std::uint32_t part, std::uint32_t unit, std::int32_t number) {
      // Each row is 12 bytes: three 32-bit fields at offsets 0, 4 and 8.
      return FldRecord(12).Set(0, part).Set(4, unit).Set(8, number);
    };
    // The rows are written in exactly the reverse of the order named above, so a find cannot lean
    // on their order in the file.
    WriteTable("btRaceNo", Fld1(12, {race(0x10040, 7, 12), race(0x20040, 5, 13), race(0x10040, 5, 11)}));
  }
};

TEST_F(RecordFinds, ASkillIsFoundOnlyByItsOwnId) {
  ASSERT_NE(tovrane::data::find_skill_info2(300), nullptr);
  EXPECT_EQ(tovrane::data::find_skill_info2(300)->id(), 300);
  EXPECT_EQ(tovrane::data::find_skill_info2(100)->id(), 100);
  // The absent ids lie above the largest, below the smallest and between two stored ones, so a
  // find that returns the nearest row fails here.
  for (const std::int32_t absent : {301, 99, 150, 0}) EXPECT_EQ(tovrane::data::find_skill_info2(absent), nullptr) << absent;
}

TEST_F(RecordFinds, ARaceNumberAnswersOnlyAnExactPair) {
  struct PairCase {
    std::uint32_t key;
    std::uint32_t id;
    std::int32_t number;
  };
  // The first three pairs share a key part or a unit id with another row, so both halves have to
  // match. In {0x20040, 7} each half exists, but in different rows, and the answer is 0, which
  // stands for no match.
  for (const PairCase c : {PairCase{0x10040, 5, 11}, PairCase{0x10040, 7, 12}, PairCase{0x20040, 5, 13},
                           PairCase{0x20040, 7, 0}, PairCase{0x10040, 6, 0}, PairCase{0x30040, 5, 0},
                           PairCase{0x10040, 8, 0}, PairCase{0, 0, 0}}) {
    EXPECT_EQ(tovrane::data::find_remover_info(c.key, c.id), c.number) << c.key << " " << c.id;
  }
}

// Builds a zeroed master record and sets just what the helpers read: the code at offset 8, the
// kind at offset 12 and the flag byte at offset 68.
unitinf_t HelperMaster(const std::int32_t kind, const std::int32_t code = 0, const std::uint8_t flags = 0) {
  unitinf_t master{};
  master.set_field(8, code);
  master.set_field(12, kind);
  master.bytes[68] = flags;
  return master;
}

// The value goes into the first word, which the helpers read as the count of a stack or as the
// second half of an equipment shortcut. The item points to the master and does not own it, so the
// master must outlive the item.
item_t HelperItem(const unitinf_t* master, const std::uint32_t flags, const std::int32_t value) {
  item_t item;
  item.id = 0x200;
  item.info = master;
  item.flags = flags;
  item.words[0] = static_cast<std::uint32_t>(value);
  return item;
}

// The sword's first word is 10, but the equipment flag makes the answer 1. Without the flag the
// word itself is the count, 7 for the herb.
TEST(ItemRecordHelpers, HoldingFlagIsOneForEquipmentElseTheCount) {
  const unitinf_t sword = HelperMaster(7), herb = HelperMaster(6);
  EXPECT_EQ(tovrane::data::item_holding_flag(HelperItem(&sword, tovrane::data::item_equipment, 10)), 1);
  EXPECT_EQ(tovrane::data::item_holding_flag(HelperItem(&herb, 0, 7)), 7);
}

TEST(ItemRecordHelpers, CopyTakesEveryFieldAndASelfCopyChangesNothing) {
  const unitinf_t herb = HelperMaster(6);
  item_t from = HelperItem(&herb, 0x10, 3);
  from.words[3] = 9;
  item_t to;
  EXPECT_EQ(&tovrane::data::item_record_copy(to, from), &to);
  EXPECT_TRUE(tovrane::data::item_equal(to, from));
  // The words are compared on their own as well, so the 9 in the last one set is checked whatever
  // item_equal looks at.
  EXPECT_EQ(to.words, from.words);
  tovrane::data::item_record_copy(to, to);
  EXPECT_EQ(to.words, from.words);
}

// A limit of zero or more is an upper bound: 100 under 5 gives 5. A negative one is a lower bound
// of its magnitude: with -3, 1 is raised to 3 and 10 stays. For -128 the result 128 does not fit a
// signed byte, so the negation must happen in a wider type.
TEST(ItemRecordHelpers, SignedByteLimit) {
  struct LimitCase {
    std::int8_t limit;
    std::int32_t value;
    std::int32_t result;
  };
  for (const LimitCase c : {LimitCase{5, 100, 5}, LimitCase{0, 9, 0}, LimitCase{-3, 1, 3}, LimitCase{-3, 10, 10},
                            LimitCase{-128, 0, 128}}) {
    // The limit is widened to int because a stream would print a signed byte as a character.
    EXPECT_EQ(tovrane::data::signed_byte_limit(c.limit, c.value), c.result) << int{c.limit} << " " << c.value;
  }
}

// The two groups overlap without being equal. Kinds 6, 10 and 11 stack, while codes count for
// kinds 6 to 10, so 11 stacks but has no code and 7 to 9 have codes but do not stack.
TEST(ItemRecordHelpers, KindAndCodeTests) {
  for (std::int32_t kind = 5; kind <= 12; ++kind) {
    const bool stack = kind == 6 || kind == 10 || kind == 11;
    EXPECT_EQ(tovrane::data::is_stack_type(kind), stack) << kind;
    const unitinf_t code60 = HelperMaster(kind, 0x21000060), code61 = HelperMaster(kind, 0x21000061),
                    code63 = HelperMaster(kind, 0x21000063);
    const bool coded = kind >= 6 && kind <= 10;
    EXPECT_EQ(tovrane::data::item_has_code_60(HelperItem(&code60, 0, 1)), coded) << kind;
    EXPECT_EQ(tovrane::data::item_has_code_61(HelperItem(&code61, 0, 1)), coded) << kind;
    EXPECT_EQ(tovrane::data::item_has_code_63(HelperItem(&code63, 0, 1)), coded) << kind;
    EXPECT_FALSE(tovrane::data::item_has_code_60(HelperItem(&code61, 0, 1))) << kind;
    EXPECT_FALSE(tovrane::data::item_has_code_63(HelperItem(&code60, 0, 1))) << kind;
  }
  // An item without a master answers false instead of reading through the null pointer.
  EXPECT_FALSE(tovrane::data::item_has_code_60(HelperItem(nullptr, 0, 1)));
}

TEST(ItemRecordHelpers, UnusableRows) {
  const unitinf_t known = HelperMaster(6, 0, tovrane::data::master_identified), unknown = HelperMaster(6);
  struct RowCase {
    const char* name;
    item_t item;
    bool unusable;
  };
  // This item has flag 0x10, which would make it usable, so the case shows that an id of 0 is
  // decided first.
  item_t empty = HelperItem(&known, 0x10, 1);
  empty.id = 0;
  // The cases fix the order of the tests. After the id, 0x10 makes a row usable even beside 0x08;
  // 0x08 alone makes it unusable even with an identified master; with neither flag the master
  // decides, and a missing master means unusable.
  for (const RowCase& c : {RowCase{"no item", empty, true}, RowCase{"flag 0x08", HelperItem(&known, 0x08, 1), true},
                           RowCase{"flag 0x10", HelperItem(&unknown, 0x10, 1), false},
                           RowCase{"flags 0x18", HelperItem(&unknown, 0x18, 1), false},
                           RowCase{"master identified", HelperItem(&known, 0, 1), false},
                           RowCase{"master unidentified", HelperItem(&unknown, 0, 1), true},
                           RowCase{"no master", HelperItem(nullptr, 0, 1), true}}) {
    EXPECT_EQ(tovrane::data::item_row_unusable(c.item), c.unusable) << c.name;
  }
}

TEST(ItemRecordHelpers, ShortcutPairsAndTheirStoredForm) {
  const unitinf_t sword = HelperMaster(7), herb = HelperMaster(6);
  // For equipment the second half is the item's first word, here 10. For a stack it is 0, so the
  // shortcut does not change when the count of 4 does.
  EXPECT_EQ(tovrane::data::shortcut_pair(HelperItem(&sword, tovrane::data::item_equipment, 10)),
            (tovrane::data::shortcut_pair_t{0x200, 10}));
  EXPECT_EQ(tovrane::data::shortcut_pair(HelperItem(&herb, 0, 4)), (tovrane::data::shortcut_pair_t{0x200, 0}));
  // The first half fills the low 32 bits and the second the high 32. The low half must be packed
  // without sign extension: in {-1, 7} an extended -1 would overwrite the 7.
  EXPECT_EQ(tovrane::data::pack_shortcut({1, 0}), 1);
  EXPECT_EQ(tovrane::data::pack_shortcut({0, 1}), std::int64_t{1} << 32);
  for (const tovrane::data::shortcut_pair_t pair : {tovrane::data::shortcut_pair_t{-1, 7}, {0x10000050, -2}, {0, 0}}) {
    EXPECT_EQ(tovrane::data::unpack_shortcut(tovrane::data::pack_shortcut(pair)), pair);
  }
}

TEST(ValetLevelBlocks, TheDefaultIsLevelOneWithoutExperience) {
  const tovrane::data::level_state_t& block = tovrane::data::default_valet_level();
  EXPECT_EQ(block, (tovrane::data::level_state_t{1, 1, 0}));
  // Repeated calls return the same object, so callers share one block and may compare its address.
  EXPECT_EQ(&tovrane::data::default_valet_level(), &block);
  tovrane::data::valet_table_t table;
  table[7].level = {4, 6, 90};
  // The result refers to the level inside the table entry and is not a copy, so it lives only as
  // long as that entry.
  EXPECT_EQ(&tovrane::data::valet_level_of(*table.begin()), &table[7].level);
}

TEST(CounterReset, ZeroesThePointedCounterAndSkipsNull) {
  std::int32_t counter = 12;
  tovrane::data::counter_reset(&counter);
  EXPECT_EQ(counter, 0);
  tovrane::data::counter_reset(nullptr);
}

class KeyWentDown : public test_support::InputObjectTest {};

TEST_F(KeyWentDown, OnlyForACodeBelow128DownNowAndUpBefore) {
  // The arguments are the code, whether it is down now and whether it was down before. Of the
  // combinations tried, only down now and up before counts as a press.
  Key(65, true, false);
  EXPECT_TRUE(tovrane::data::key_went_down(65));
  Key(65, true, true);
  EXPECT_FALSE(tovrane::data::key_went_down(65)) << "held";
  Key(65, false, true);
  EXPECT_FALSE(tovrane::data::key_went_down(65)) << "released";
  // Code 160 has a genuine press edge, so only the bound of 128 can make this false. Codes -1 and
  // 1000 must be turned away before they index the key state.
  Key(160, true, false);
  EXPECT_FALSE(tovrane::data::key_went_down(160)) << "128 and above";
  EXPECT_FALSE(tovrane::data::key_went_down(-1));
  EXPECT_FALSE(tovrane::data::key_went_down(1000));
}

// This test runs without the input fixture, so a query made while no input object exists has to
// answer false instead of failing.
TEST(KeyWentDownWithoutInput, IsFalse) { EXPECT_FALSE(tovrane::data::key_went_down(65)); }

}  // namespace
