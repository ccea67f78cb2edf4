// Conditions moving between units, the ids and entries their passives add, and the shared
// resistance tables of computer-controlled units.
#include <gtest/gtest.h>

#include "battle/unit/unit_fixture.h"

namespace unit_test {
namespace {

// The ids are shared by a condition record and its passive records, so adding a condition brings
// in the passives of the same id.
enum : std::int32_t {
  kMovable5 = 0x24000080,  // byte 51 bit 5
  kMovable6 = 0x24000081,  // byte 51 bit 6
  kExtraIds = 0x24000082,  // kind 32: ids 9 and 7
  kEntries = 0x24000083,   // kind 95: id 12
  kExtraIds2 = 0x24000084, // kind 32: ids 0 and 7
  kEntries0 = 0x24000085,  // kind 95: id 0
};

// Tests add conditions from these two small tables to plain test units, whose container is an
// ordinary member, and look at what the shared unit code makes of them.
class UnitConditions : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {
        FldRecord(48).Set(0, kMovable5).Set(12, 50), FldRecord(48).Set(0, kMovable6).Set(12, 51),
        FldRecord(48).Set(0, kExtraIds).Set(12, 32).Set(16, 9).Set(20, 7),
        FldRecord(48).Set(0, kExtraIds2).Set(12, 32).Set(16, 0).Set(20, 7),
        FldRecord(48).Set(0, kEntries0).Set(12, 95).Set(16, 0), FldRecord(48).Set(0, kEntries).Set(12, 95).Set(16, 12)}));
    WriteTable("btCondition", test_support::Fld1(54, {
        FldRecord(54).Set(0, kMovable5).Set<std::uint8_t>(51, 0x20),
        FldRecord(54).Set(0, kMovable6).Set<std::uint8_t>(51, 0x40), FldRecord(54).Set(0, kExtraIds),
        FldRecord(54).Set(0, kEntries), FldRecord(54).Set(0, kExtraIds2), FldRecord(54).Set(0, kEntries0)}));
  }
  // The id must have a btCondition record, because the result of the lookup is dereferenced.
  void Add(TestUnit& unit, std::int32_t id) { unit.add_condition(*tovrane::info::conditioninf_find(id), 4); }
};

// The last flag asks for conditions with bit 6 of byte 51. With both flags false nothing moves,
// and with the last one set only kMovable6 is copied. `before` holds the receiver's conditions
// from before the change, here none.
TEST_F(UnitConditions, TakeConditionsCopiesThoseWithTheAskedBits) {
  const auto from = Make(kPlainUnit);
  const auto to = Make(kPlainUnit);
  Add(*from, kMovable5);
  Add(*from, kMovable6);
  EXPECT_FALSE(to->take_conditions(*from, false, false).changed);
  const tovrane::data::condition_change_t change = to->take_conditions(*from, false, true);
  EXPECT_TRUE(change.changed);
  EXPECT_TRUE(change.before.empty());
  EXPECT_TRUE(to->has_condition(kMovable6));
  EXPECT_FALSE(to->has_condition(kMovable5));
  EXPECT_TRUE(from->has_condition(kMovable6)) << "the other unit keeps them";
}

TEST_F(UnitConditions, ExtraIdsAreTheNonZeroValuesOfKind32) {
  const auto unit = Make(kPlainUnit);
  Add(*unit, kExtraIds);
  Add(*unit, kExtraIds2);
  std::vector<std::int32_t> ids;
  unit->extra_condition_ids(ids);
  // Zeros are dropped but repeats are kept: 9 and 7 from one condition and 7 from the other make
  // three. The sorted form below removes the repeat.
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(unit->extra_condition_ids_sorted(), (std::vector<std::int32_t>{7, 9}));
}

// An entry with id 0 is left out, so of the two conditions only the one naming 12 gives an entry.
// Its two factors are 1 for a plain unit.
TEST_F(UnitConditions, Kind95EntriesCarryTheFactors) {
  const auto unit = Make(kPlainUnit);
  EXPECT_TRUE(unit->kind95_entries().empty());
  Add(*unit, kEntries0);
  Add(*unit, kEntries);
  const std::vector<kind95_entry_t> entries = unit->kind95_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, 12);
  EXPECT_EQ(entries[0].first, 1.0f);
  EXPECT_EQ(entries[0].second, 1.0f);
}

TEST_F(UnitConditions, EndedConditionsGo) {
  const auto unit = Make(kPlainUnit);
  Add(*unit, kMovable5);
  // Put straight into the container, without condition or passive record and with 1.0 as its last
  // value, whereas Add passes 4. The cleanup removes this one, and `before` still counts both.
  unit->stored_conditions.insert(tovrane::info::passive{3}, {kMovable6, 0, nullptr, nullptr, 1.0});
  const tovrane::data::condition_cleanup_t cleanup = unit->remove_ended_conditions();
  EXPECT_TRUE(cleanup.removed);
  EXPECT_EQ(cleanup.before.size(), 2u);
  EXPECT_TRUE(unit->has_condition(kMovable5));
  EXPECT_FALSE(unit->has_condition(kMovable6));
}

// The tens digit of the master id picks the table: 123, 129 and 325 all have 2 there and get the
// very same object, not equal copies. Id 10 gets none.
TEST_F(UnitConditions, ResistTablesAreSharedByTheTensDigit) {
  WriteTable("btUnit", test_support::Fld1(76, {FldRecord(76).Set(0, kPlainUnit), FldRecord(76).Set(0, 123),
                                               FldRecord(76).Set(0, 129), FldRecord(76).Set(0, 325)}));
  // kPlainUnit has to be in the replaced btUnit table as well, since Make looks the master record
  // up there.
  EXPECT_EQ(Make(kPlainUnit)->complete_resist_passives(), nullptr);
  const auto a = Make(123);
  const auto b = Make(129);
  const auto c = Make(325);
  const auto table = a->complete_resist_passives();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->d, 2);
  EXPECT_EQ(b->complete_resist_passives(), table);
  EXPECT_EQ(c->complete_resist_passives()->d, 2);
  EXPECT_EQ(c->complete_resist_passives(), table) << "the same digit in the other range";
  EXPECT_EQ(table->entries.size(), 20u);
}

}  // namespace
}  // namespace unit_test
