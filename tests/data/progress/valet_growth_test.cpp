// A valet's learning rows by level and rank, the passives its rows and youkon allotments give,
// its stats with their kind-1 bonuses, and the level its experience reaches.
#include "data/progress/valet_growth.h"

#include <array>

#include "data/progress/progress_fixture.h"
#include "data/progress/valet_levels.h"
#include "data/progress/youkon.h"

namespace valet_growth_test {

using namespace tovrane::data;

namespace {

using progress_test::FldRecord;
using progress_test::ProgressTest;

constexpr std::int32_t kGrowingValet = 0x10000005;
constexpr std::int32_t kLevelSkill = 0x13000001;
constexpr std::int32_t kLateSkill = 0x13000002;
constexpr std::int32_t kRankSkill = 0x13000003;

// A kind-1 passive (stat bonus) of a grant: stat index, flat amount and rate.
FldRecord StatBonus(std::int32_t grant, std::int32_t stat, float flat, float rate) {
  return FldRecord(48).Set<std::int32_t>(0, grant).Set<std::int32_t>(12, 1).Set<std::int32_t>(16, stat)
      .Set<float>(32, flat)
      .Set<float>(36, rate);
}

// A valet whose master teaches one skill at level 1, one at level 5 and one at youriki rank 2;
// base stats 100, 20, 10, 5 without growth.
class ValetGrowth : public ProgressTest {
 protected:
  // The tables have to be written before add_valet, which makes nothing for a unit without a
  // master record. If it returns null, the fatal assertion in SetUp keeps the test body from
  // running.
  void SetUp() override {
    ProgressTest::SetUp();
    FldRecord unit = progress_test::Unit(kGrowingValet, 1);
    unit.Set<float>(44, 100.0f).Set<float>(48, 20.0f).Set<float>(52, 10.0f).Set<float>(56, 5.0f);
    WriteUnits({unit});
    // Each entry is a skill, a level and a rank, and either condition opens it. The values 99 and
    // 32767 put the other condition out of reach of these tests, so a skill opens by level or by
    // rank but not by both. The entry with skill 0 is the empty one that must be skipped.
    WriteTable("btMaster", test_support::Fld1(128, {progress_test::LearningMaster(kGrowingValet, {{kLevelSkill, 1, 99},
                                                                                 {0, 1, 99},
                                                                                 {kLateSkill, 5, 99},
                                                                                 {kRankSkill, 32767, 2}})}));
    WritePassives();
    // The position is the level and the value is the experience at which it starts: level 2 at 10,
    // level 3 at 30, level 4 at 60.
    WriteLevels({0, 0, 10, 30, 60, 100, 150});
    ASSERT_NE(add_valet(kGrowingValet, 1).first, nullptr);
  }
  void WritePassives() const {
    // kLateSkill has no passive here, so its row must add nothing. In the youkon grants the last
    // byte is the point and the one before it the slot: two points in slot 1 give 0x2C010101 and
    // 0x2C010102, one point in slot 2 gives 0x2C010201.
    WriteTable("btPassive", test_support::Fld1(48, {StatBonus(kLevelSkill, 1, 5.0f, 0.5f),
                                                    StatBonus(kRankSkill, 3, 2.0f, 0.0f),
                                                    StatBonus(0x2C010101, 0, 10.0f, 0.0f),
                                                    StatBonus(0x2C010102, 0, 10.0f, 0.0f),
                                                    StatBonus(0x2C010201, 7, 99.0f, 0.0f)}));
  }
  static const tovrane::info::unitinf_t& UnitRecord() { return *tovrane::info::unitinf_find(kGrowingValet); }
};

TEST_F(ValetGrowth, RowsFollowTheLevelAndTheRankAndSkipEmptyEntries) {
  // A row opened by level reports rank 0, not the 99 of the master entry, while the row opened by
  // rank keeps its level of 32767.
  EXPECT_EQ(level_rows_in_range(kGrowingValet, 1, 0), (std::vector<level_row_t>{{kLevelSkill, 1, 0}}));
  EXPECT_EQ(level_rows_in_range(kGrowingValet, 5, 2),
            (std::vector<level_row_t>{{kLevelSkill, 1, 0}, {kLateSkill, 5, 0}, {kRankSkill, 32767, 2}}));
  EXPECT_TRUE(level_rows_in_range(kGrowingValet, 0, 1).empty());
  EXPECT_TRUE(level_rows_in_range(0, 99, 99).empty());
  EXPECT_TRUE(level_rows_in_range(0x10000099, 99, 99).empty());
}

TEST_F(ValetGrowth, PassivesComeFromTheRowsAndTheYoukonGrantsOncePerSource) {
  set_valet_youkon(kGrowingValet, 1, 2);
  set_valet_youkon(kGrowingValet, 2, 1);
  const valet_passive_map set = valet_passive_set(level_rows_in_range(kGrowingValet, 5, 2), UnitRecord());
  std::vector<std::int32_t> grants;
  for (const auto& [record, count] : set) {
    grants.push_back(record->grant_id());
    EXPECT_EQ(count, 1u);
  }
  // The grants come out in ascending order, rows and allotments in one sequence. The level 5 skill
  // is among the rows but has no passive, so it is missing here.
  EXPECT_EQ(grants, (std::vector<std::int32_t>{kLevelSkill, kRankSkill, 0x2C010101, 0x2C010102, 0x2C010201}));
}

TEST_F(ValetGrowth, StatsAddTheKindOneBonusesOfRowsAndAllotments) {
  // The rate applies to the base stat and the flat amount is added after it: 20 + 0.5 x 20 + 5 =
  // 35.
  EXPECT_EQ(valet_stats(level_rows_in_range(kGrowingValet, 1, 0), UnitRecord(), 1),
            (std::array<double, 4>{100.0, 20.0 + 0.5 * 20.0 + 5.0, 10.0, 5.0}));
  set_valet_youkon(kGrowingValet, 1, 2);
  // A bonus naming stat 7 changes nothing.
  set_valet_youkon(kGrowingValet, 2, 1);
  // The two points in slot 1 add 10 each to the first stat, 100 + 20 = 120, and the rank skill
  // adds 2 to the last one, 5 + 2 = 7. Level 5 itself adds nothing, as the unit has no growth.
  EXPECT_EQ(valet_stats(level_rows_in_range(kGrowingValet, 5, 2), UnitRecord(), 5),
            (std::array<double, 4>{120.0, 35.0, 10.0, 7.0}));
}

TEST_F(ValetGrowth, TheLevelOfARecordFollowsItsExperienceUpToThePlayerCap) {
  // A copy is changed, so the table's own valet keeps its experience. The level is worked out from
  // the experience, not read from the record: 35 lies between 30 and 60, which is level 3.
  valet_record_t record = *valet_record(kGrowingValet);
  record.level.exp = 35;
  EXPECT_EQ(valet_level_of(record), 3);
  WriteConfigEntries(7, {{6, 2}});
  // The configuration read earlier has to be dropped, or the new cap of 2 in entry 6 would not be
  // seen.
  tovrane::btconfig_unload();
  EXPECT_EQ(valet_level_of(record), 2);
}

}  // namespace
}  // namespace valet_growth_test
