// The passive-walk visitors: sums count every unit of multiplicity, the collector each record once.
#include "data/helpers/passive_visitors.h"

#include <gtest/gtest.h>

namespace passive_visitors_test {

using namespace tovrane::data;

namespace {

TEST(PassiveVisitors, MultiplicityTwoCountsTwiceInASumAndOnceInTheSet) {
  tovrane::info::passiveinf_t record{};
  // Offset 32 holds the first value and offset 36 the second, which the two sum visitors read.
  record.set_field<float>(32, 1.5f);
  record.set_field<float>(36, 4.0f);
  passive_map map;
  map.insert(tovrane::info::passive{9}, {{0, 0, &record}, 2});
  double first = 1.0;
  double second = 0.0;
  passive_record_set records;
  // The false result means that no visitor stops the walk early. The sums add to what the variable
  // already holds: 1.0 + 2 * 1.5 = 4 and 0 + 2 * 4 = 8.
  EXPECT_FALSE(any_passive(tovrane::info::passive{9}, map, first_value_sum(&first)));
  EXPECT_FALSE(any_passive(tovrane::info::passive{9}, map, second_value_sum(&second)));
  EXPECT_FALSE(any_passive(tovrane::info::passive{9}, map, record_collector(&records)));
  EXPECT_DOUBLE_EQ(first, 1.0 + 3.0);
  EXPECT_DOUBLE_EQ(second, 8.0);
  EXPECT_EQ(records, passive_record_set{&record});
  // A kind without entries leaves the sum at 4.
  EXPECT_FALSE(any_passive(tovrane::info::passive{8}, map, first_value_sum(&first)));
  EXPECT_DOUBLE_EQ(first, 4.0);
}

}  // namespace

}  // namespace passive_visitors_test
