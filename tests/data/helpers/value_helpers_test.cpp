// Clamped interpolation, four-value sums, truncation and the linear passive bonuses.
#include "data/helpers/value_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace value_helpers_test {

using namespace tovrane::data;

namespace {

struct LerpCase {
  std::string name;
  double x, x0, x1, y0, y1, expected;
};
class LerpClamped : public ::testing::TestWithParam<LerpCase> {};

TEST_P(LerpClamped, ClampsToTheRangeOfTheEnds) {
  const LerpCase& c = GetParam();
  EXPECT_DOUBLE_EQ(lerp_clamped(c.x, c.x0, c.x1, c.y0, c.y1), c.expected);
}

// Equal ends would divide by zero, so that case returns y1, here 8. Inside the range, x = 5 is
// halfway and gives 2 + 0.5 * 6 = 5. On the falling line, x = 20 is past the end and stops at y1 =
// 2.
INSTANTIATE_TEST_SUITE_P(Cases, LerpClamped,
                         ::testing::Values(LerpCase{"EqualEndsTakeTheFarEnd", 5, 0, 0, 2, 8, 8},
                                           LerpCase{"BelowTheRangeClampsLow", -3, 0, 10, 2, 8, 2},
                                           LerpCase{"Inside", 5, 0, 10, 2, 8, 5},
                                           LerpCase{"FallingLineAboveClampsLow", 20, 0, 10, 8, 2, 2},
                                           LerpCase{"FlatLine", 3, 0, 10, 4, 4, 4}),
                         [](const auto& info) { return info.param.name; });

TEST(ValueHelpers, SumsAndTruncationsAreDefinedForEveryValue) {
  EXPECT_EQ(add4({1, 2, 3, 4}, {0.5, -2, 0, 1}), (status4_t{1.5, 0, 3, 5}));
  // Fractions are cut toward zero, so -2.9 gives -2. For 3e10 and NaN a plain C++ cast to a 32-bit
  // integer is undefined, so the function has to handle them and gives INT32_MIN.
  const double values[] = {2.9, -2.9, 3e10, std::numeric_limits<double>::quiet_NaN()};
  std::int32_t out[4] = {};
  doubles_to_ints(std::begin(values), std::end(values), out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], -2);
  EXPECT_EQ(out[2], INT32_MIN);
  EXPECT_EQ(out[3], INT32_MIN);
}

// A kind-1 passive record of a statistic index with offset (first float) and scale (second).
tovrane::info::passiveinf_t Linear(std::int32_t index, float offset, float scale) {
  // The record starts zeroed, and only the fields that the linear bonus needs are filled: the
  // index at offset 4, the kind at 12 and the two floats at 32 and 36.
  tovrane::info::passiveinf_t record{};
  record.set_field<std::int32_t>(4, index);
  record.set_field<std::int32_t>(12, 1);
  record.set_field<float>(32, offset);
  record.set_field<float>(36, scale);
  return record;
}

TEST(ValueHelpers, LinearPassivesScaleTheInputAndAddTheirOffsetPerUnit) {
  const auto first = Linear(0, 2.0f, 0.5f);
  const auto second = Linear(2, 1.0f, 1.0f);
  const auto outside = Linear(7, 100.0f, 100.0f);
  passive_map map;
  map.insert(tovrane::info::passive{1}, {{0, 0, &first}, 2});
  map.insert(tovrane::info::passive{1}, {{0, 2, &second}, 1});
  map.insert(tovrane::info::passive{1}, {{0, 7, &outside}, 1});
  map.insert(tovrane::info::passive{2}, {{0, 0, &first}, 5});  // another kind
  // Only index 0 counts for the single value. Each of its two units adds 0.5 * 10 + 2 = 7 computed
  // from the original input, giving 24; feeding the first result into the second unit would give
  // 25.5.
  EXPECT_DOUBLE_EQ(passive_linear(10.0, map), 10.0 + (0.5 * 10.0 + 2.0) * 2);
  status4_t v{10, 10, 3, 10};
  // Each record changes the value at its own index: the first gains 14, the third gains 1 * 3 + 1
  // = 4. Index 7 lies outside the four values and is skipped, and so is the record stored under
  // passive kind 2.
  passive_linear4(v, map);
  EXPECT_EQ(v, (status4_t{10 + 14, 10, 3 + 4, 10}));
  // A null second argument means no passives, and the status comes back unchanged.
  EXPECT_EQ(status_with_passives({1, 2, 3, 4}, nullptr), (status4_t{1, 2, 3, 4}));
}

}  // namespace

}  // namespace value_helpers_test
