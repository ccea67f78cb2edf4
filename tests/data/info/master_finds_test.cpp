// The camp's master finds: the master record by bisection (none below, between or past the
// ids), the passive run of an id and the sorted searches over given records.
#include "data/info/master_finds.h"

#include <gtest/gtest.h>

#include "data/info/master_tables_fixture.h"

namespace master_finds_test {

using test_support::Fld1;
using test_support::FldRecord;
using namespace tovrane::info;

// Checks how master and passive records are found by their leading id, first through tables loaded
// from files and then through the bare searches on arrays. The fixture writes its rows unsorted,
// so the lookups depend on the sort done at load. The array tests need no files, but their ids
// must already ascend, because the searches bisect.
class MasterFinds : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    // Stored out of order: the table sorts itself on load.
    WriteTable("btMaster", Fld1(128, {FldRecord(128).Set(0, 30), FldRecord(128).Set(0, 10).Set(8, 7),
                                      FldRecord(128).Set(0, 20)}));
    // The row with id 9 splits the two rows with id 5, so a run of two exists only after sorting.
    WriteTable("btPassive", Fld1(48, {FldRecord(48).Set(0, 5).Set(12, 1), FldRecord(48).Set(0, 9).Set(12, 2),
                                      FldRecord(48).Set(0, 5).Set(12, 3)}));
  }
};

TEST_F(MasterFinds, TheMasterRecordOfAnExactIdOnly) {
  ASSERT_NE(find_master_info(10), nullptr);
  EXPECT_EQ(find_master_info(10)->learn(0).skill_id, 7);
  EXPECT_EQ(find_master_info(30)->id(), 30);
  // The absent ids lie below the smallest, in both gaps, past the largest and below zero; a
  // bisection that returned its landing place unchecked would give a neighbour's record.
  for (const std::int32_t absent : {9, 15, 25, 31, -1}) EXPECT_EQ(find_master_info(absent), nullptr) << absent;
}

TEST_F(MasterFinds, ThePassiveRunOfAnIdInTableOrder) {
  const auto [first, last] = find_passive_info_range(5);
  ASSERT_EQ(last - first, 2);
  // Kinds 1 and 3 come out in the order they were written, so the sort must be stable for equal
  // ids.
  EXPECT_EQ(first[0].passive_kind(), 1);
  EXPECT_EQ(first[1].passive_kind(), 3);
  const auto [none, none_end] = find_passive_info_range(7);
  EXPECT_EQ(none, none_end);
}

TEST(MasterSearches, RangeAndLowerBoundByTheLeadingId) {
  passiveinf_t passives_storage[4]{};
  const passiveinf_t* const passives = passives_storage;
  const std::int32_t passive_ids[4] = {1, 3, 3, 8};
  for (int i = 0; i < 4; ++i) passives_storage[i].set_field(0, passive_ids[i]);
  EXPECT_EQ(equal_range_48(passives, passives + 4, 3), std::make_pair(passives + 1, passives + 3));
  // A missing id gives an empty range at its insertion place: 4 belongs between 3 and 8, hence
  // index 3 twice.
  EXPECT_EQ(equal_range_48(passives, passives + 4, 4), std::make_pair(passives + 3, passives + 3));
  skillinf_t skills_storage[3]{};
  const skillinf_t* const skills = skills_storage;
  const std::int32_t skill_ids[3] = {-5, 2, 9};
  for (int i = 0; i < 3; ++i) skills_storage[i].set_field(0, skill_ids[i]);
  EXPECT_EQ(lower_bound_88(skills, skills + 3, 2), skills + 1);
  EXPECT_EQ(lower_bound_88(skills, skills + 3, 3), skills + 2);
  // A key past the last id gives the end pointer, which must not be read; -9 gives the first
  // record because ids compare as signed numbers.
  EXPECT_EQ(lower_bound_88(skills, skills + 3, 10), skills + 3);
  EXPECT_EQ(lower_bound_88(skills, skills + 3, -9), skills);
}

}  // namespace master_finds_test
