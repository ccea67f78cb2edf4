// The presentation's master tables: the record layouts at their offsets, lookups between and
// past the ids, repeated ids, a missing file and NaN fields.
#include "battle/presentation/tables/presentation_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fld_writer.h"
#include "support/program_folder.h"

namespace {

using test_support::Fld1;
using test_support::FldRecord;
using tovrane::Interface::actorinf_t;
using tovrane::Interface::effectinf_t;
using tovrane::Interface::singlyinf_t;

// Writes small master tables byte by byte into a program folder and reads them back through the
// lookup functions. Each record is filled by offset and checked through its accessors, so a field
// that moves by even one byte shows up as a wrong value. The tables are shared by the whole
// program and outlive a single test, which is why the fixture resets them on both sides; files
// have to be written before a test's first lookup.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

class PresentationTables : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    ProgramFolderTest::TearDown();
  }
  // A table loaded by one test would otherwise still answer in the next, with records from a
  // folder that is no longer the current one. A new table type used in these tests needs its own
  // reset here.
  static void Reset() {
    tovrane::master_table<actorinf_t>().reset();
    tovrane::master_table<singlyinf_t>().reset();
    tovrane::master_table<effectinf_t>().reset();
  }
  void WriteTable(const std::string& name, const test_support::FldFile& file) const {
    WriteLoose("data/" + name + ".dat", file.Bytes());
  }
};

FldRecord Actor(std::int32_t id, float width) {
  FldRecord record(132);
  record.Set(0, id).Set(4, std::int32_t{'M'}).Set(8, std::int32_t{12}).Set(84, width).Set(88, 2.5f);
  record.Set(112, 0.25f).Set(124, 0.75f).Set(128, std::uint8_t{0x85}).Set(129, std::uint8_t{0x10});
  const char name[] = "..\\OBJ\\crate_of_thirty_two_chars!";  // fills its 32 bytes without a NUL
  // The literal has 33 characters and the loop copies the first 32, so the exclamation mark is
  // dropped and the name fills its field from offset 12 to 43. The reader has to stop at 32
  // characters by itself, as no NUL ends the name.
  for (std::size_t i = 0; i < 32; ++i) record.Set(12 + i, name[i]);
  const char anime[] = "IDLE";
  for (std::size_t i = 0; i < sizeof anime; ++i) record.Set(44 + i, anime[i]);
  record.Set(56, 0x7A7A7A7A);  // the field after the start animation's 12 bytes
  return record;
}

TEST_F(PresentationTables, ActorRecordsAreReadAtTheirOffsets) {
  // The ids are out of order and 20 appears twice, with widths 1.5 and 9.0. The lookup has to work
  // whatever the order in the file and still prefer the earlier of the two equal ids.
  WriteTable("btActor", Fld1(132, {Actor(20, 1.5f), Actor(10, 3.0f), Actor(20, 9.0f)}));
  const actorinf_t* const actor = tovrane::Interface::find_actorinf(20);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->width(), 1.5f);  // the first of the repeated id, in file order
  EXPECT_EQ(actor->shape(), 'M');
  EXPECT_EQ(actor->picture(), 12);
  EXPECT_EQ(actor->height(), 2.5f);
  EXPECT_EQ(actor->model_name(), "..\\OBJ\\crate_of_thirty_two_chars");
  EXPECT_EQ(actor->start_anime(), "IDLE");
  EXPECT_EQ(actor->anchor_x(), 0.25f);
  EXPECT_EQ(actor->popup_scale(), 0.75f);
  EXPECT_EQ(actor->flags(), 0x85);
  EXPECT_EQ(actor->flags2(), 0x10);
  EXPECT_EQ(tovrane::Interface::find_actorinf(10)->width(), 3.0f);
  // The ids asked for here lie between the two stored ones, past the last and before the first. A
  // search that settles for the nearest record would answer one of them.
  EXPECT_EQ(tovrane::Interface::find_actorinf(15), nullptr);
  EXPECT_EQ(tovrane::Interface::find_actorinf(21), nullptr);
  EXPECT_EQ(tovrane::Interface::find_actorinf(0), nullptr);
}

TEST_F(PresentationTables, SinglyRecordsKeepTheirUnsetFieldsAsNan) {
  WriteTable("btSingly", Fld1(32, {FldRecord(32).Set(0, 3).Set(4, 65536).Set(8, nan_f).Set(12, nan_f).Set(16, nan_f)
                                       .Set(20, 2.0f).Set(24, 0.5f).Set(28, std::uint8_t{2}),
                                   FldRecord(32).Set(0, 7).Set(4, 100)}));
  const singlyinf_t* const singly = tovrane::Interface::find_singly(3);
  ASSERT_NE(singly, nullptr);
  EXPECT_EQ(singly->effect(), 65536);
  // NaN is not equal to anything, itself included, so these fields need isnan where the others use
  // a plain comparison.
  EXPECT_TRUE(std::isnan(singly->height()));
  EXPECT_TRUE(std::isnan(singly->scale()));
  EXPECT_TRUE(std::isnan(singly->height_rate()));
  EXPECT_EQ(singly->scale_rate(), 2.0f);
  EXPECT_EQ(singly->extent2(), 0.5f);
  EXPECT_EQ(singly->sound_mode(), 2);
  EXPECT_EQ(tovrane::Interface::find_singly(5), nullptr);
  EXPECT_EQ(tovrane::Interface::find_singly(8), nullptr);
}

TEST_F(PresentationTables, EffectRecordsReadTheirUnalignedDoubles) {
  FldRecord record(92);
  record.Set(0, 40).Set(4, 65538).Set(8, std::uint8_t{0x09}).Set(9, std::uint8_t{0x80}).Set(10, std::uint8_t{0x21});
  record.Set(12, 1.25f).Set(24, 2.0f).Set(44, -1.0f).Set(52, 7.0f).Set(56, nan_f);
  // The four doubles begin at 60, 68, 76 and 84, each 4 bytes past a multiple of 8, and the last
  // ends at 92, the record size. A structure with natural alignment would put the first at 64 and
  // shift the rest, so the fields must be read at their exact byte offsets.
  record.Set(60, 0.125).Set(68, 0.5).Set(76, std::numeric_limits<double>::quiet_NaN()).Set(84, 3.75);
  WriteTable("btEffect", Fld1(92, {record}));
  const effectinf_t* const effect = tovrane::Interface::find_effect(40);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->effect(), 65538);
  EXPECT_EQ(effect->flags0(), 0x09);
  EXPECT_EQ(effect->flags1(), 0x80);
  EXPECT_EQ(effect->flags2(), 0x21);
  EXPECT_EQ(effect->scale(), 1.25f);
  EXPECT_EQ(effect->start_offset(), 2.0f);
  EXPECT_EQ(effect->end_height(), -1.0f);
  EXPECT_EQ(effect->value1(), 7.0f);
  EXPECT_TRUE(std::isnan(effect->value2()));
  EXPECT_EQ(effect->delay(), 0.125);
  EXPECT_EQ(effect->time1(), 0.5);
  EXPECT_TRUE(std::isnan(effect->time2()));
  EXPECT_EQ(effect->time3(), 3.75);
  EXPECT_EQ(tovrane::Interface::find_effect(41), nullptr);
}

TEST_F(PresentationTables, MissingFilesAnswerNullEverywhere) {
  EXPECT_EQ(tovrane::Interface::find_actorinf(1), nullptr);
  EXPECT_EQ(tovrane::Interface::find_singly(1), nullptr);
  EXPECT_EQ(tovrane::Interface::find_effect(1), nullptr);
}

TEST_F(PresentationTables, AFileOfAnotherRecordSizeIsRefused) {
  // The file is well formed and holds id 1, but its records are 36 bytes long where this table
  // expects 32. The lookup must give null rather than read fields at shifted places.
  WriteTable("btSingly", Fld1(36, {FldRecord(36).Set(0, 1)}));
  EXPECT_EQ(tovrane::Interface::find_singly(1), nullptr);
}

}  // namespace
