// The damage rule of a skill's effect record, type by type, with the condition record that
// decides type 4.
#include "data/rules/effect_flags.h"

#include <cstring>

#include "data/info/master_tables_fixture.h"

namespace effect_flags_test {

using test_support::FldRecord;

// The two condition records differ in bit 0 of byte 51 (0x03 against 0x02), so that bit alone
// accounts for their different answers.
constexpr std::int32_t kDamagingCondition = 300;
constexpr std::int32_t kHarmlessCondition = 301;

// The type and its three values lie as consecutive 32-bit numbers from byte 28 to 43; all other
// bytes stay 0. Copying with memcpy avoids writing integers through a byte array's pointer.
tovrane::info::skillinf_t Skill(std::int32_t type, std::int32_t value1 = 0, std::int32_t value2 = 0,
                                std::int32_t value3 = 0) {
  tovrane::info::skillinf_t skill{};
  const std::int32_t fields[] = {type, value1, value2, value3};
  std::memcpy(skill.bytes + 28, fields, sizeof fields);
  return skill;
}

class EffectFlags : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kDamagingCondition).Set(51, std::uint8_t{0x03}),
                                                      FldRecord(54).Set(0, kHarmlessCondition).Set(51, std::uint8_t{0x02})}));
  }
};

// The types expected to be false get negative values on purpose: those count for type 8 and must
// not leak into other types. Types 4 and 8 depend on more than the type and have their own tests.
TEST_F(EffectFlags, TheDamagingTypesAnswerTrueAndTheOthersFalse) {
  for (const std::int32_t type : {2, 9, 11, 18, 34}) EXPECT_TRUE(tovrane::data::effect_record_flag(Skill(type))) << type;
  for (const std::int32_t type : {0, 1, 3, 5, 10, 33, 35, -2}) EXPECT_FALSE(tovrane::data::effect_record_flag(Skill(type, -1, -1, -1))) << type;
}

// The first value is the id of the condition to look up; an id without a record gives false.
TEST_F(EffectFlags, TypeFourAsksItsConditionRecord) {
  EXPECT_TRUE(tovrane::data::effect_record_flag(Skill(4, kDamagingCondition)));
  EXPECT_FALSE(tovrane::data::effect_record_flag(Skill(4, kHarmlessCondition)));
  EXPECT_FALSE(tovrane::data::effect_record_flag(Skill(4, 999))) << "no such condition";
}

// One negative value among the three is enough, in any position, and 0 does not count as negative.
TEST_F(EffectFlags, TypeEightIsDamageWhenAnyValueIsNegative) {
  EXPECT_FALSE(tovrane::data::effect_record_flag(Skill(8, 1, 0, 5)));
  EXPECT_TRUE(tovrane::data::effect_record_flag(Skill(8, -1, 0, 0)));
  EXPECT_TRUE(tovrane::data::effect_record_flag(Skill(8, 0, -3, 0)));
  EXPECT_TRUE(tovrane::data::effect_record_flag(Skill(8, 0, 0, -7)));
}

}  // namespace effect_flags_test
