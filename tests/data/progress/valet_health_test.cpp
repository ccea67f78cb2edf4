// Valets' HP: the stored HP kept between battles (full without an entry, alive from 1.0) and the
// maximum HP of the unit at the valet's level.
#include "data/progress/valet_health.h"

#include <cfloat>
#include <climits>

#include "data/progress/progress_fixture.h"
#include "data/state/tables/status_store.h"

namespace valet_health_test {

using namespace tovrane::data;

namespace {

using data_test::Load;
using progress_test::Columns;
using progress_test::ProgressTest;
using progress_test::Unit;

class ValetHealth : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteThreeLevels();
  }
};

TEST_F(ValetHealth, StoredHpFullWithoutEntryAliveFromOne) {
  EXPECT_EQ(valet_stored_hp(0), 0.0);
  // DBL_MAX stands for full HP, so a valet without an entry needs no maximum worked out when it is
  // read.
  EXPECT_EQ(valet_stored_hp(3), DBL_MAX);
  EXPECT_EQ(find_status_store(), nullptr) << "a read creates no store";
  // This makes the store without an entry for valet 3. The read that follows must still answer
  // full and leave the valet map empty.
  player_status_for_change(status_store());
  EXPECT_EQ(valet_stored_hp(3), DBL_MAX);
  EXPECT_TRUE(player_status(*find_status_store()).valets.empty()) << "nor an entry";
  EXPECT_FALSE(set_valet_stored_hp(0, 5.0));
  // The store is marked as saved first, so that the 0 checked below can come only from the write.
  // The valet's own entry carries a separate flag, and it must be stale too.
  status_store().valid = 1;
  ASSERT_TRUE(set_valet_stored_hp(3, 0.5));
  EXPECT_EQ(status_store().valid, 0);
  EXPECT_EQ(player_status(status_store()).valets.at(3).valid, 0);
  EXPECT_LT(valet_stored_hp(3), 1.0) << "dead";
  set_valet_stored_hp(3, DBL_MAX);
  EXPECT_GE(valet_stored_hp(3), 1.0) << "alive again";
}

TEST_F(ValetHealth, MaxHpAtTheValetsLevelOrTheDefaultLevel) {
  test_support::FldRecord unit = Unit(6, 2);
  // The number at offset 40 picks the btGrow row with key 9, and offset 44 holds the base HP.
  unit.Set<std::int32_t>(40, 9).Set<float>(44, 10.0f);
  WriteUnits({unit, Unit(7, 1)});
  // HP grows by half the base plus 2 x level from level 2 on.
  WriteTable("btGrow", test_support::Fld1(72, {test_support::FldRecord(72)
                                                   .Set<std::int32_t>(0, 9)
                                                   .Set<double>(8, 0.5)
                                                   .Set<double>(40, 2.0)}));
  EXPECT_DOUBLE_EQ(valet_max_hp(6), 19.0) << "default level 2: 10 + 5 + 4";
  // The requested 99 is held to the default level 2, so the level is then set to 3 to make it
  // differ from the default.
  valet_table_emplace(6, 99);
  set_valet_record_level(*valet_record_mut(6), 3, false);
  EXPECT_DOUBLE_EQ(valet_max_hp(6), 30.0) << "level 3: 19 + 5 + 6";
  EXPECT_DOUBLE_EQ(valet_max_hp(7), 1.0) << "base 0: at least 1";
  // Growth is added from level 2 on, so level 1 gives the bare base, and level 0 gives the same.
  EXPECT_DOUBLE_EQ(level_stats(*tovrane::info::unitinf_find(6), 1), 10.0);
  EXPECT_DOUBLE_EQ(level_stats(*tovrane::info::unitinf_find(6), 0), 10.0);
}

TEST_F(ValetHealth, AHugeStoredLevelIsHeldToTheHighestLevelForItsHp) {
  test_support::FldRecord unit = Unit(6, 2);
  unit.Set<std::int32_t>(40, 9).Set<float>(44, 10.0f);
  WriteUnits({unit});
  WriteTable("btGrow", test_support::Fld1(72, {test_support::FldRecord(72).Set<std::int32_t>(0, 9).Set<double>(40, 1.0)}));
  // Loading stores the level without bounding it, so valet_level still answers INT_MAX. The bound
  // of 0x7FFF is applied when the HP is worked out.
  Load(valet_table_holder(), Columns({{6}, {INT_MAX}}));
  EXPECT_EQ(valet_level(6), INT_MAX);
  EXPECT_DOUBLE_EQ(valet_max_hp(6), level_stats(*tovrane::info::unitinf_find(6), 0x7FFF));
  // With a growth of 1 x level, the HP is the base plus the sum of 2 to 32767. That is 32766
  // terms, or 10 + 536854527.
  EXPECT_DOUBLE_EQ(level_stats(*tovrane::info::unitinf_find(6), 0x7FFF), 10.0 + (2.0 + 32767.0) * 32766.0 / 2.0);
}

}  // namespace

}  // namespace valet_health_test
