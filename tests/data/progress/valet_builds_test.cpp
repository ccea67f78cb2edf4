// Imported builds applied to valets: by race number of this game, allotments within the
// ceiling in order, side maps replaced, the consumed build gone from the next save.
#include "data/progress/valet_builds.h"

#include "data/progress/progress_fixture.h"
#include "data/progress/youriki.h"
#include "support/test_names.h"

namespace {

using namespace tovrane::data;
using data_test::Stored;
using progress_test::ProgressTest;
using progress_test::Unit;
using test_support::FldRecord;
using test_support::TaggedDocument;

constexpr std::int32_t kRaced = 3;     // race number 30
constexpr std::int32_t kValetTwin = 4;      // race number 30 too
constexpr std::int32_t kOther = 5;     // race number 50
constexpr std::int32_t kUnraced = 6;   // a race number only for another game part

// The fields sit at byte offsets 0, 2, 4 and 8 of a 12-byte row, the row size that SetUp hands to
// Fld1 for btRaceNo.
FldRecord Race(std::uint16_t code, std::uint16_t version, std::uint32_t unit, std::int32_t race) {
  return FldRecord(12).Set(0, code).Set(2, version).Set(4, unit).Set(8, race);
}

// The array holds the three allotments from index 0. They land in slots 1 to 3 of a valet's
// youkon, so {10, 5, 1} is read back as {0, 10, 5, 1}.
build_entry_t Entry(std::int32_t youriki, std::int32_t rank, std::array<std::int32_t, 3> youkon,
                    std::int32_t best_exp) {
  build_entry_t entry;
  entry.youriki = youriki;
  entry.youriki_rank = rank;
  entry.youkon1 = youkon[0];
  entry.youkon2 = youkon[1];
  entry.youkon3 = youkon[2];
  entry.best_exp = best_exp;
  return entry;
}

class ValetBuilds : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteThreeLevels();
    WriteUnits({Unit(kRaced, 1), Unit(kValetTwin, 1), Unit(kOther, 1), Unit(kUnraced, 1)});
    // The first three rows share code 0x40 and version 1. The row of kUnraced differs in its
    // version, and that alone keeps race number 60 from counting for it.
    WriteTable("btRaceNo", test_support::Fld1(12, {Race(0x40, 1, kRaced, 30), Race(0x40, 1, kValetTwin, 30),
                                                   Race(0x40, 1, kOther, 50), Race(0x40, 2, kUnraced, 60)}));
    // Entry 188 is the ceiling on the sum of a valet's three allotments, which the BuildAllotments
    // cases below run into.
    WriteConfigEntries(199, {{188, 50}, {198, 3}});
  }
  static const int_map& Map(int_map_holder& holder) { return valet_youriki_map(holder); }
};

TEST_F(ValetBuilds, AJoiningValetTakesItsBuildAndTheNextSaveNoLongerHoldsIt) {
  // Two builds are waiting, but the valet with race number 50 does not join, so its build must
  // outlive the one for 30.
  lazy_change(build_table_holder()) = {{30, Entry(7, 2, {10, 5, 1}, 25)}, {50, Entry(1, 0, {0, 0, 0}, 0)}};
  const std::string before = Stored(build_table_holder());

  // Making the valet is enough to apply its build; no call to install_imported_builds is needed on
  // this path.
  valet_table_emplace(kRaced, 1);

  const valet_record_t& record = *valet_record(kRaced);
  EXPECT_EQ(record.youkon, (std::array<std::int32_t, 4>{0, 10, 5, 1}));
  EXPECT_EQ(Map(game_tables().valet_youriki).at(kRaced), 7);
  EXPECT_EQ(Map(game_tables().valet_youriki_rank).at(kRaced), 2);
  EXPECT_EQ(valet_best_exp(kRaced), 25);
  EXPECT_FALSE(build_table().contains(30));
  // A valid of 0 marks the stored bytes as stale. Without it the next save would write the old
  // bytes again and the consumed build would come back on load.
  EXPECT_EQ(build_table_holder().valid, 0);
  EXPECT_EQ(game_tables().valet_youriki.valid, 0);
  EXPECT_EQ(game_tables().valet_youriki_rank.valid, 0);
  TaggedDocument expected = TaggedDocument::Object();
  // What remains is the build of race number 50: a key with an array of six numbers, youriki 1
  // followed by five zeros.
  expected.Key("50").OpenArray().Signed(1).Signed(0).Signed(0).Signed(0).Signed(0).Signed(0).Close();
  EXPECT_NE(Stored(build_table_holder()), before);
  EXPECT_EQ(Stored(build_table_holder()), expected.Bytes());
}

TEST_F(ValetBuilds, AUnitWithoutARaceNumberOfThisGameNeverTakesOne) {
  lazy_change(build_table_holder()) = {{60, Entry(7, 2, {10, 5, 1}, 25)}};
  build_table_holder().valid = 1;  // as saved
  // Both ways of taking a build are tried, joining and installing. The install is handed the held
  // table itself, and the build for 60 is still in it afterwards because no valet claims it.
  valet_table_emplace(kUnraced, 1);
  install_imported_builds(build_table());
  EXPECT_EQ(valet_record(kUnraced)->youkon, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(valet_best_exp(kUnraced), 0);
  EXPECT_TRUE(build_table().contains(60));
}

TEST_F(ValetBuilds, ABestExperienceOf0ErasesTheValetsAndOthersReplace) {
  valet_table_emplace(kRaced, 1);
  // The stored values start above those of the build, 500 against 0 and 40 against 3, so a rule
  // that kept the larger value would fail here.
  raise_unit_best_exp(kRaced, 500);
  lazy_change(game_tables().valet_youriki)[kRaced] = 40;
  install_imported_builds({{30, Entry(3, 0, {0, 0, 0}, 0)}});
  EXPECT_EQ(valet_best_exp(kRaced), 0);
  EXPECT_FALSE(Map(game_tables().valet_best_exp).contains(kRaced));
  EXPECT_EQ(Map(game_tables().valet_youriki).at(kRaced), 3) << "replaced, not raised";
  // A rank of 0 leaves no entry in the map, just as a best experience of 0 does, rather than an
  // entry holding 0.
  EXPECT_FALSE(Map(game_tables().valet_youriki_rank).contains(kRaced));
}

TEST_F(ValetBuilds, InstallingAppliesBuildsToPresentValetsInIdOrder) {
  // The valets are made from the highest id to the lowest, so the outcome cannot come from the
  // order of joining. Ids 3 and 4 share race number 30, and the build is used up by id 3 before id
  // 4 is reached.
  valet_table_emplace(kOther, 1);
  valet_table_emplace(kValetTwin, 1);
  valet_table_emplace(kRaced, 1);
  install_imported_builds({{30, Entry(9, 0, {1, 2, 3}, 0)}, {50, Entry(4, 0, {0, 0, 7}, 0)}, {70, Entry(1, 0, {}, 0)}});
  EXPECT_EQ(valet_record(kRaced)->youkon, (std::array<std::int32_t, 4>{0, 1, 2, 3})) << "the lower id takes it";
  EXPECT_EQ(valet_record(kValetTwin)->youkon, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(valet_record(kOther)->youkon, (std::array<std::int32_t, 4>{0, 0, 0, 7}));
  // No present valet has race number 70, so that build is held for one that may join later.
  EXPECT_EQ(build_table(), (build_table_t{{70, Entry(1, 0, {}, 0)}}));
  EXPECT_EQ(valet_table_holder().valid, 0);
}

struct AllotmentCase {
  std::string name;
  std::array<std::int32_t, 3> build;
  std::array<std::int32_t, 4> expected;
};

class BuildAllotments : public ValetBuilds, public ::testing::WithParamInterface<AllotmentCase> {};

TEST_P(BuildAllotments, StayWithinTheCeilingInOrder) {
  lazy_change(build_table_holder()) = {{30, Entry(0, 0, GetParam().build, 0)}};
  valet_table_emplace(kRaced, 1);
  EXPECT_EQ(valet_record(kRaced)->youkon, GetParam().expected);
}

// Earlier slots are served first. For {30, 30, 30} under the ceiling of 50, slot 1 takes 30, slot
// 2 gets the remaining 20 and slot 3 gets 0. A negative allotment becomes 0 and the slots after it
// are still filled.
INSTANTIATE_TEST_SUITE_P(Builds, BuildAllotments,
                         ::testing::Values(AllotmentCase{"one over the ceiling", {60, 0, 0}, {0, 50, 0, 0}},
                                           AllotmentCase{"three of 30", {30, 30, 30}, {0, 30, 20, 0}},
                                           AllotmentCase{"negative", {-4, 10, 0}, {0, 0, 10, 0}}),
                         test_support::ByName());

}  // namespace
