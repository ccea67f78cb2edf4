// Picking the lowest-scored entry and the nearest point: the first of equals, an empty range and
// NaN scores.
#include "battle/system/best_scored.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "battle/stratum/grid_types.h"

namespace battle_test {
namespace {

using tovrane::battle::best_scored;
using tovrane::battle::nearest_point;

TEST(BestScored, TheLowestScoreWinsAndTheFirstOfEqualsBeforeTheOthers) {
  struct case_t {
    std::vector<double> scores;
    std::ptrdiff_t expected;  // the index, or the size for the end
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const case_t cases[] = {
      {{}, 0},           {{3.0}, 0},           {{3.0, 1.0, 2.0}, 1}, {{2.0, 1.0, 1.0}, 1},
      {{nan, 5.0}, 1},   {{5.0, nan, 1.0}, 2}, {{nan, nan}, 2},      {{-0.0, 0.0}, 0},
  };
  for (const case_t& c : cases) {
    const auto found = best_scored(c.scores.begin(), c.scores.end(), [](const double score) { return score; });
    EXPECT_EQ(found - c.scores.begin(), c.expected) << c.scores.size();
  }
}

TEST(NearestPoint, TheFirstOfEquallyNearPointsWins) {
  const std::vector<tovrane::horizontal_t<int>> cells = {{5, 5}, {2, 3}, {4, 1}, {2, 1}};
  // (2, 3) and (4, 1) are both 2 away from (3, 2) squared; (2, 1) too: the first listed wins.
  EXPECT_EQ(nearest_point(cells.begin(), cells.end(), tovrane::horizontal_t<int>{3, 2}) - cells.begin(), 1);
  EXPECT_EQ(nearest_point(cells.begin(), cells.end(), tovrane::horizontal_t<int>{6, 6}) - cells.begin(), 0);
  const std::vector<tovrane::horizontal_t<int>> none;
  EXPECT_EQ(nearest_point(none.begin(), none.end(), tovrane::horizontal_t<int>{0, 0}), none.end());
  // Coordinates far apart do not overflow.
  const std::vector<tovrane::horizontal_t<int>> far = {{-2000000000, 0}, {2000000000, 0}};
  EXPECT_EQ(nearest_point(far.begin(), far.end(), tovrane::horizontal_t<int>{1999999999, 0}) - far.begin(), 1);
  const std::vector<tovrane::stratum::grid_fpoint> points = {{1.5f, 1.5f}, {0.5f, 0.25f}};
  EXPECT_EQ(nearest_point(points.begin(), points.end(), tovrane::stratum::grid_fpoint{0.0f, 0.0f}) - points.begin(), 1);
}

}  // namespace
}  // namespace battle_test
