// The skill lookup by id and the small tests on a skill record.
#include "battle/logic/controllers/skill_lookup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/info/master_tables_fixture.h"

namespace skill_lookup_test {
namespace {

namespace logic = tovrane::battle::logic;
using test_support::FldRecord;
using tovrane::info::skillinf_t;

// Builds a zeroed record with just the fields under test: the linked id in bytes 16 to 19 and the
// flag bytes 80 and 84. memcpy writes the id without assuming alignment.
skillinf_t Skill(std::int32_t linked, std::uint8_t byte80 = 0, std::uint8_t byte84 = 0) {
  skillinf_t record{};
  std::memcpy(record.bytes + 16, &linked, sizeof linked);
  record.bytes[80] = byte80;
  record.bytes[84] = byte84;
  return record;
}

class SkillLookup : public test_support::MasterTablesTest {};

TEST_F(SkillLookup, AnIdGivesItsRunOfRecords) {
  // Rows with the same id stand next to each other, and the result is a half-open range over them.
  // Id 200 therefore gives last - first = 2, and 150, which lies between two ids, gives no range
  // instead of its neighbour's.
  WriteTable("btSkill", test_support::Fld1(88, {FldRecord(88).Set(0, 100), FldRecord(88).Set(0, 200).Set(24, 1),
                                                FldRecord(88).Set(0, 200).Set(24, 2), FldRecord(88).Set(0, 300)}));
  const logic::skill_info_range_t two = logic::find_skill_info(200);
  ASSERT_TRUE(two.known());
  EXPECT_EQ(two.last - two.first, 2);
  EXPECT_EQ(two.first->id(), 200);
  EXPECT_EQ(logic::find_skill_info(300).last - logic::find_skill_info(300).first, 1);
  EXPECT_FALSE(logic::find_skill_info(150).known());
  EXPECT_FALSE(logic::find_skill_info(0).known());
}

TEST(SkillTests, FlagsAndTheBaseId) {
  EXPECT_TRUE(logic::skill_is_special(Skill(0, 0, 0x80)));
  EXPECT_TRUE(logic::skill_is_special(Skill(0, 0x40, 0)));
  // 0xBF and 0x7F set every bit except the two that count, 0x40 in byte 80 and 0x80 in byte 84.
  EXPECT_FALSE(logic::skill_is_special(Skill(0, 0xBF, 0x7F)));
  EXPECT_EQ(logic::skill_mode_bits(Skill(0, 0, 0x20)), 2);
  EXPECT_EQ(logic::skill_mode_bits(Skill(0, 0, 0x10)), 1);
  // The mode is bits 4 and 5 of byte 84 moved down, so 0x20 gives 2. 0xCF has both clear and gives
  // 0.
  EXPECT_EQ(logic::skill_mode_bits(Skill(0, 0, 0xCF)), 0);
  EXPECT_FALSE(logic::skill_has_base_id(Skill(0)));
  EXPECT_TRUE(logic::skill_has_base_id(Skill(0x220000F5)));
  // These linked ids share the base 0x220000F0, while 0x220000F5 is its own base.
  for (const std::int32_t special : {0x220000F6, 0x220000F7, 0x220000FD}) {
    EXPECT_EQ(logic::skill_base_id(Skill(special)), 0x220000F0) << std::hex << special;
  }
  EXPECT_EQ(logic::skill_base_id(Skill(0x220000F5)), 0x220000F5);
}

// A first argument of 2 is the count itself, whatever the second says. A negative one sets a
// minimum: -3 with 5 gives 5, and -3 with 1 gives 3. The last case needs a type wider than a
// signed byte, which cannot hold 128.
TEST(SkillTests, ConsumeCount) {
  EXPECT_EQ(logic::consume_count(2, 7), 2);
  EXPECT_EQ(logic::consume_count(2, -1), 2);
  EXPECT_EQ(logic::consume_count(-3, 5), 5);
  EXPECT_EQ(logic::consume_count(-3, 1), 3);
  EXPECT_EQ(logic::consume_count(-128, 0), 128);
}

}  // namespace
}  // namespace skill_lookup_test
