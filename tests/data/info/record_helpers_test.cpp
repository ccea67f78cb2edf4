// The item-kind test of a unit master record and the value slot of a record.
#include "data/info/record_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_names.h"

namespace {

using tovrane::info::unitinf_t;

// Checks a yes-or-no rule on a unit record's type and one bit of its byte 24, and a setter that
// writes the type field and returns what it wrote. Both work on records built in memory from
// zeros, so no tables are needed.
unitinf_t Master(std::int32_t type, std::uint8_t byte24) {
  unitinf_t master{};
  master.set_field(12, type);
  master.bytes[24] = byte24;
  return master;
}

struct KindCase {
  std::string name;
  std::int32_t type;
  std::uint8_t byte24;
  bool expected;
};
class MasterKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(MasterKindTest, HoldsForType6AndWeaponsWithoutBit4) {
  EXPECT_EQ(tovrane::info::master_kind_test(Master(GetParam().type, GetParam().byte24)), GetParam().expected);
}

// Type 6 passes even with bit 4 set, as the bit matters for type 7 alone. 0xEF sets the other
// seven bits, so a test of the wrong bit would fail there. Types 8 and 10 fail although their bit
// is clear.
INSTANTIATE_TEST_SUITE_P(Types, MasterKindTest,
                         ::testing::Values(KindCase{"type_6", 6, 0x10, true}, KindCase{"weapon_bit_4_clear", 7, 0xEF, true},
                                           KindCase{"weapon_bit_4_set", 7, 0x10, false},
                                           KindCase{"protector", 8, 0, false}, KindCase{"type_10", 10, 0, false}),
                         test_support::ByName());

TEST(SetValueSlot, StoresTheFourthFieldAndGivesTheValueBack) {
  unitinf_t record = Master(7, 0);
  EXPECT_EQ(tovrane::info::set_value_slot(record, -42), -42);
  // Reading the type back shows that the slot is the field at offset 12.
  EXPECT_EQ(record.type(), -42);
  EXPECT_EQ(record.id(), 0) << "no other field changes";
}

}  // namespace
