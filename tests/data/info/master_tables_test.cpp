// Loading the master-data tables: order, post-load steps and reloading.
#include <gtest/gtest.h>

#include <vector>

#include "data/info/master_tables_fixture.h"
#include "support/test_names.h"

namespace master_tables_test {

using namespace tovrane::info;

namespace {

using test_support::FldRecord;
using tovrane::master_table;

// Checks what happens to a master table between its file and the first lookup: rows are numbered
// in file order, sorted by id where the table is searched by id, and floor weights are rebalanced
// from configuration values. A table is read at its first use and then kept, so a test must write
// its files before asking, and reset the table to see a new file. Most floor tests also write a
// configuration, because loading floors consults it.
FldRecord MasterUnit(std::int32_t id, std::uint32_t stored_order = 999) {
  return FldRecord(76).Set(0, id).Set(64, stored_order);
}

class MasterTables : public test_support::MasterTablesTest {};

// The type values 1 and 2 mark the two rows with id 5, so the test can see that sorting moves id 2
// to the front without swapping the equal rows.
TEST_F(MasterTables, DuplicateIdsKeepFileOrderAndFindGivesTheFirst) {
  WriteTable("btUnit", test_support::Fld1(76, {MasterUnit(5).Set(12, 1), MasterUnit(2), MasterUnit(5).Set(12, 2)}));
  auto& table = master_table<unitinf_t>();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.begin()[0].id(), 2);
  EXPECT_EQ(table.begin()[1].type(), 1);
  EXPECT_EQ(table.begin()[2].type(), 2);
  EXPECT_EQ(unitinf_find(5)->type(), 1);
}

TEST_F(MasterTables, RecordOrderOverwritesTheStoredValue) {
  WriteTable("btUnit", test_support::Fld1(76, {MasterUnit(9, 77), MasterUnit(3, 77), MasterUnit(6, 77)}));
  WriteTable("btSkill", test_support::Fld1(88, {FldRecord(88).Set(0, 40).Set(24, -1), FldRecord(88).Set(0, 10)}));
  // The numbers follow the file, not the sorted table: id 9 is stored first and gets 0, though it
  // ends up last after sorting. They must therefore be taken from the file order.
  EXPECT_EQ(unitinf_find(9)->record_order(), 0u);
  EXPECT_EQ(unitinf_find(3)->record_order(), 1u);
  EXPECT_EQ(unitinf_find(6)->record_order(), 2u);
  EXPECT_EQ(skillinf_find(40)->record_order(), 0);
  EXPECT_EQ(skillinf_find(10)->record_order(), 1);
}

TEST_F(MasterTables, LevelAndExpansionTablesKeepFileOrder) {
  // The first field of a level row is a real, so the rows' keys are not ascending.
  WriteTable("btLevel", test_support::Fld1(12, {FldRecord(12).Set(0, 9.0).Set(8, 0), FldRecord(12).Set(0, 1.0).Set(8, 10),
                                                FldRecord(12).Set(0, 5.0).Set(8, 7)}));
  WriteTable("btExpansion", test_support::Fld1(4, {FldRecord(4).Set(0, 300), FldRecord(4).Set(0, 100)}));
  // Row 1 holds 10 and row 2 holds 7. Levels are row numbers here, so sorting by the leading field
  // would hand out another level's experience.
  EXPECT_EQ(level_table_exp(1), 10);
  EXPECT_EQ(level_table_exp(2), 7);
  EXPECT_EQ(expansion_price(0), 300);
  EXPECT_EQ(expansion_price(1u << 12), 100);
}

TEST_F(MasterTables, ResetReadsTheFileAgain) {
  WriteTable("btUnit", test_support::Fld1(76, {MasterUnit(1).Set(12, 6)}));
  EXPECT_EQ(unitinf_find(1)->type(), 6);
  WriteTable("btUnit", test_support::Fld1(76, {MasterUnit(1).Set(12, 7)}));
  // The second file is already on disk, yet the loaded table still answers; the new type shows up
  // after the reset.
  EXPECT_EQ(unitinf_find(1)->type(), 6);
  master_table<unitinf_t>().reset();
  EXPECT_EQ(unitinf_find(1)->type(), 7);
}

// Weights start at offset 92 and the flag byte sits at 156, which leaves room for 16 floats; those
// not given stay zero.
FldRecord Floor(std::int32_t serial, std::uint8_t flags, std::vector<float> weights) {
  FldRecord floor(160);
  floor.Set(0, serial).Set(156, flags);
  for (std::size_t i = 0; i < weights.size(); ++i) floor.Set(92 + 4 * i, weights[i]);
  return floor;
}

struct ModifyCase {
  std::string name;
  int n;  // configuration value 98
  std::vector<float> capped_by_b;   // weights of the record with flag bit 1 after loading
  std::vector<float> capped_by_a;   // weights of the record with flag bit 0
  std::vector<float> not_flagged;   // weights of the record without a flag
};
void PrintTo(const ModifyCase& c, std::ostream* out) { *out << c.name; }

class FloorWeights : public test_support::MasterTablesTest, public testing::WithParamInterface<ModifyCase> {};

TEST_P(FloorWeights, AreRebalancedByTheConfiguration) {
  const ModifyCase& c = GetParam();
  // Entry 98 picks the weight to cap, counted from 1. Entries 99 and 100 are the caps for flag
  // bits 0 and 1, written as a double and a single so that both encodings are read.
  WriteConfig(101, [&c](test_support::TaggedDocument& doc, int id) {
    if (id == 98) {
      doc.Signed(c.n);
    } else if (id == 99) {
      doc.Double(0.4);
    } else if (id == 100) {
      doc.Single(0.2f);
    } else {
      doc.Signed(0);
    }
  });
  // The first record has both flags and ends up with the lower cap of 0.2, so bit 1 takes
  // precedence over bit 0.
  WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(1, 0x03, {0.5f, 0.3f, 0.6f}), Floor(2, 0x01, {0.5f, 0.3f, 0.6f}),
                                                     Floor(3, 0x00, {0.5f, 0.3f, 0.6f})}));
  const auto weights = [](std::int32_t serial) {
    const floorinf_t* floor = floorinf_find(serial);
    return std::vector<float>{floor->weight(0), floor->weight(1), floor->weight(2), floor->weight(3)};
  };
  const auto expect_near = [](const std::vector<float>& actual, const std::vector<float>& expected) {
    // The expected list sets the number of comparisons, so it must not be longer than the four
    // weights read.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "weight " << i;
  };
  expect_near(weights(1), c.capped_by_b);
  expect_near(weights(2), c.capped_by_a);
  expect_near(weights(3), c.not_flagged);
}

// What is cut from the capped weight is shared equally by the other positive ones. Capping 0.6 at
// 0.2 frees 0.4, so 0.5 and 0.3 become 0.7 and 0.5, while the fourth weight stays 0. In the second
// case 0.3 exceeds 0.2 but not 0.4, so just one record changes. Seventeen is one past the 16
// weights.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloorWeights,
    testing::Values(ModifyCase{"third weight capped", 3, {0.7f, 0.5f, 0.2f, 0}, {0.6f, 0.4f, 0.4f, 0}, {0.5f, 0.3f, 0.6f, 0}},
                    ModifyCase{"second weight above one cap and below the other", 2, {0.55f, 0.2f, 0.65f, 0},
                               {0.5f, 0.3f, 0.6f, 0}, {0.5f, 0.3f, 0.6f, 0}},
                    ModifyCase{"zero changes nothing", 0, {0.5f, 0.3f, 0.6f, 0}, {0.5f, 0.3f, 0.6f, 0}, {0.5f, 0.3f, 0.6f, 0}},
                    ModifyCase{"seventeen changes nothing", 17, {0.5f, 0.3f, 0.6f, 0}, {0.5f, 0.3f, 0.6f, 0},
                               {0.5f, 0.3f, 0.6f, 0}}),
    test_support::ByName());

TEST_F(MasterTables, FloorWeightsStayWithoutEntry98) {
  // A count of 98 writes the entries 0 to 97, so the configuration ends just before the one that
  // picks the weight.
  WriteConfig(98, [](test_support::TaggedDocument& doc, int) { doc.Signed(0); });
  WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(1, 0x03, {0.5f, 0.3f, 0.6f})}));
  EXPECT_FLOAT_EQ(floorinf_find(1)->weight(2), 0.6f);
}

TEST_F(MasterTables, ASingleFlaggedWeightIsNotCapped) {
  // With one positive weight there is nowhere to move the excess.
  WriteConfig(101, [](test_support::TaggedDocument& doc, int id) {
    if (id == 98) {
      doc.Signed(1);
    } else {
      // Flag bit 1 selects entry 100, so 0.9 is well above its cap of 0.25 and would be cut if
      // another weight could take the rest.
      doc.Double(id == 100 ? 0.25 : 0.0);
    }
  });
  WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(1, 0x02, {0.9f})}));
  EXPECT_FLOAT_EQ(floorinf_find(1)->weight(0), 0.9f);
}

}  // namespace

TEST_F(MasterTables, FloorLookupFindsOnlyExistingIds) {
  WriteConfig(101, [](test_support::TaggedDocument& doc, int) { doc.Signed(0); });
  WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(20, 0, {}), Floor(5, 0, {}), Floor(9, 0, {})}));
  for (const std::int32_t id : {5, 9, 20}) {
    ASSERT_NE(floorinf_find(id), nullptr) << id;
    EXPECT_EQ(floorinf_find(id)->serial(), id);
  }
  // The ids lie below, between and above the stored ones, and the smallest 32-bit number checks
  // the extreme of the signed comparison.
  for (const std::int32_t id : {4, 7, 21, -5, INT32_MIN}) EXPECT_EQ(floorinf_find(id), nullptr) << id;
}

}  // namespace master_tables_test
