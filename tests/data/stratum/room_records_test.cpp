// The room table's selection by floor key and the field table's lookup by stage name.
#include "data/stratum/room_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/random/xorshift128_draws.h"
#include "support/fld_writer.h"
#include "support/program_folder.h"
#include "support/test_names.h"

namespace {

using test_support::Fld1;
using test_support::FldRecord;
using tovrane::stratum::fieldinf_t;
using tovrane::stratum::roominf_t;

FldRecord Room(std::uint32_t key, std::int32_t block_w = 5) { return FldRecord(68).Set(0, key).Set(4, block_w); }

FldRecord Field(std::int32_t key, const char* name, double pair, std::int32_t flags = 0) {
  FldRecord record(44);
  record.Set(0, key).Set(20, pair).Set(40, flags);
  // The name has 16 bytes, from offset 4 up to the pair at 20. Copying stops at the terminator or
  // when those bytes are full.
  for (std::size_t i = 0; name[i] && i < 16; ++i) record.Set(4 + i, name[i]);
  return record;
}

// The tables and the field default are kept in memory between tests, so they are dropped before
// and after each one. Otherwise a test could read the records of the one before.
class StratumTables : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    ProgramFolderTest::TearDown();
  }
  static void Reset() {
    tovrane::master_table<roominf_t>().reset();
    tovrane::master_table<fieldinf_t>().reset();
    // The default is remembered apart from the field table and outlives a reset of it, so it needs
    // its own.
    tovrane::stratum::reset_field_default();
  }
  // This writes just the file. A table that has already been read must be reset before it shows
  // the new records.
  void WriteTable(const std::string& name, const test_support::FldFile& file) const {
    WriteLoose("data/" + name + ".dat", file.Bytes());
  }
};

struct SelectCase {
  std::string name;
  std::int32_t key;
  std::int64_t selected;  // -1: none
};
// GoogleTest calls this to show a parameter, which gives the case name in a failure message
// instead of raw bytes.
void PrintTo(const SelectCase& c, std::ostream* out) { *out << c.name; }

class RoomSelection : public StratumTables, public testing::WithParamInterface<SelectCase> {};

TEST_P(RoomSelection, PicksByRangeOrExactKey) {
  const SelectCase& c = GetParam();
  // The records are out of order, so the choice cannot rest on their position. Below 1000 the
  // smallest key not under the floor wins: floor 4 takes 6. Past the last one the deepest is
  // taken, so floor 20 gives 10 and not 1500. From 1000 on the key must match exactly.
  WriteTable("btRoom", Fld1(68, {Room(1500), Room(10), Room(3), Room(6)}));
  xorshift128_t state{1, 2, 3, 4};
  const roominf_t* const record = tovrane::stratum::select_roominf(c.key, state);
  EXPECT_EQ(record ? std::int64_t{record->key()} : -1, c.selected);
  EXPECT_EQ(state.x, 1u);  // single records take no draw
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomSelection,
                         testing::Values(SelectCase{"floor 1 selects 3", 1, 3}, SelectCase{"floor 4 selects 6", 4, 6},
                                         SelectCase{"floor 6 selects 6", 6, 6},
                                         SelectCase{"floor 20 selects the deepest", 20, 10},
                                         SelectCase{"exact 1500", 1500, 1500}, SelectCase{"exact 1400 none", 1400, -1}),
                         test_support::ByName());

TEST_F(StratumTables, EqualFloorKeysFollowTheSeed) {
  WriteTable("btRoom", Fld1(68, {Room(5, 11), Room(5, 12), Room(5, 13), Room(9, 20)}));
  for (const xorshift128_t seed : {xorshift128_t{1, 2, 3, 4}, xorshift128_t{7, 7, 7, 7}, xorshift128_t{9, 1, 4, 2}}) {
    xorshift128_t state = seed, expected = seed;
    // The same draw is made on a copy of the seed, which tells which of the three equal keys to
    // expect: a pick of 2 means the record with block_w 13. Key 9 must not enter the choice.
    const std::int32_t pick = tovrane::random_range_on(0, 2, expected);
    const roominf_t* const record = tovrane::stratum::select_roominf(5, state);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layout().block_w, 11 + pick);
    EXPECT_EQ(state.w, expected.w);  // one draw
  }
}

TEST_F(StratumTables, NoRecordsBelow1000GiveNone) {
  WriteTable("btRoom", Fld1(68, {Room(2000)}));
  xorshift128_t state{1, 2, 3, 4};
  // A floor has no deepest record to fall back on here, because keys from 1000 on do not count for
  // it. The same record is found when its exact key is asked for.
  EXPECT_EQ(tovrane::stratum::select_roominf(3, state), nullptr);
  EXPECT_NE(tovrane::stratum::select_roominf(2000, state), nullptr);
}

TEST_F(StratumTables, FieldNamesAreUpperCasedAndFoundWithoutRegardToCase) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Record 2 has no name and so serves as the default, with the pair 7.0 that the NaN in record 3
  // is replaced by.
  WriteTable("btField", Fld1(44, {Field(1, "Cave\\Stage1", 2.5, 0x10), Field(2, "", 7.0), Field(3, "lake\\s2", nan),
                                  Field(fieldinf_t::colon_key, "anything", 1.0)}));
  const fieldinf_t cave = tovrane::stratum::field_record_for("cave\\stage1");
  EXPECT_EQ(cave.field_key(), 1);
  EXPECT_EQ(cave.name_view(), "CAVE\\STAGE1");
  EXPECT_EQ(cave.pair(), 2.5);
  const fieldinf_t lake = tovrane::stratum::field_record_for("Lake\\S2");
  EXPECT_EQ(lake.field_key(), 3);
  EXPECT_EQ(lake.pair(), 7.0);  // a NaN pair takes the default record's bytes
  // The colon is found by its special key, as the name in that record is "anything".
  EXPECT_EQ(tovrane::stratum::field_record_for(":").field_key(), fieldinf_t::colon_key);
  // An unknown name and an empty one both give the unnamed record.
  EXPECT_EQ(tovrane::stratum::field_record_for("nowhere").field_key(), 2);
  EXPECT_EQ(tovrane::stratum::field_record_for("").field_key(), 2);
}

TEST_F(StratumTables, WithoutAnUnnamedRecordTheDefaultIsZeros) {
  WriteTable("btField", Fld1(44, {Field(1, "A", 2.5)}));
  const fieldinf_t fallback = tovrane::stratum::field_record_for("B");
  EXPECT_EQ(fallback.field_key(), 0);
  EXPECT_EQ(fallback.pair(), 0.0);
  // The remembered default stays until it is reset.
  WriteTable("btField", Fld1(44, {Field(1, "A", 2.5), Field(4, "", 1.0)}));
  // Resetting the table alone makes the new file count, yet the lookup still gives key 0, because
  // the zero default was remembered at the first lookup. Once that is reset too, record 4 is
  // found.
  tovrane::master_table<fieldinf_t>().reset();
  EXPECT_EQ(tovrane::stratum::field_record_for("B").field_key(), 0);
  tovrane::stratum::reset_field_default();
  EXPECT_EQ(tovrane::stratum::field_record_for("B").field_key(), 4);
}

}  // namespace
