// The scripts' table of lots: the sum of the weights and where a draw falls, weight 0 never drawn,
// negative weights counted, a draw beyond every running total without a lot, and sums beyond 32 bits.
#include "script/utility/lot_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lot_table_test {

using tovrane::script::LotTable;

namespace {

TEST(LotTable, DrawsFallOnTheRunningTotalsAndPassWeightZeroOver) {
  LotTable table;
  table.add(10, 1);
  table.add(20, 0);
  table.add(30, 3);
  EXPECT_EQ(table.total(), 4);
  EXPECT_EQ(table.pick(0), 10);
  for (const std::int64_t draw : {1, 2, 3}) EXPECT_EQ(table.pick(draw), 30) << draw;
  table.clear();
  EXPECT_EQ(table.total(), 0);
  EXPECT_EQ(table.pick(0), -1);
}

TEST(LotTable, EqualValuesStayTwoEntries) {
  LotTable table;
  table.add(7, 2);
  table.add(7, 5);
  ASSERT_EQ(table.lots().size(), 2u);
  EXPECT_EQ(table.total(), 7);
  EXPECT_EQ(table.pick(6), 7);
}

TEST(LotTable, NegativeWeightsCountInTheTotalsAndADrawBeyondThemFindsNoLot) {
  LotTable table;
  table.add(1, 5);
  table.add(2, -3);
  table.add(3, 1);
  EXPECT_EQ(table.total(), 3);
  for (const std::int64_t draw : {0, 1, 2}) EXPECT_EQ(table.pick(draw), 1) << draw;
  EXPECT_EQ(table.pick(5), -1);
}

TEST(LotTable, LargeWeightsSumBeyondThirtyTwoBits) {
  LotTable table;
  table.add(1, 2147483647);
  table.add(2, 2147483647);
  EXPECT_EQ(table.total(), 4294967294);
  EXPECT_EQ(table.pick(2147483646), 1);
  EXPECT_EQ(table.pick(2147483647), 2);
}

}  // namespace

}  // namespace lot_table_test
