// The level-price table: the default progression, a rebuild after the game-data reset and
// configuration values far outside the usual range.
#include "data/progress/level_prices.h"

#include <climits>
#include <cmath>

#include "data/progress/progress_fixture.h"
#include "data/state/reset/game_data_reset.h"

namespace level_prices_test {

using namespace tovrane::data;

namespace {

using progress_test::ProgressTest;

using LevelPrices = ProgressTest;

// Ten entries are ids 0 to 9, so the price settings at 10 to 13 are absent and the defaults apply.
// The table is filled downwards from the top price: 999999 + 100 is cut to 1000090, and 1000090 +
// 100 gives 1000190, so lower levels cost more here.
TEST_F(LevelPrices, TheDefaultTableHasAHundredLevelsUpToTheTopPrice) {
  WriteConfigEntries(10, {});
  const std::vector<std::int32_t>& table = level_price_table();
  ASSERT_EQ(table.size(), 100u);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[99], 999999);
  EXPECT_EQ(table[98], 1000090) << "trunc((999999 + 100) / 10) x 10, above the top price";
  EXPECT_EQ(table[97], 1000190);
}

TEST_F(LevelPrices, TheGameDataResetRebuildsFromTheNewConfiguration) {
  WriteConfigEntries(10, {});
  EXPECT_EQ(level_price_table().size(), 100u);
  WriteRealConfig(14, {{10, 3}, {11, 1000}, {12, 2.0}, {13, 5}});
  // This drops the loaded configuration only. The built price table is a separate cache, which
  // discard_game_data clears.
  tovrane::btconfig_unload();
  EXPECT_EQ(level_price_table().size(), 100u) << "kept until the reset";
  discard_game_data();
  // Downwards from 1000 the factor 2 gives 2000 and 4000. The added 5 leaves no trace because
  // prices are cut to tens.
  EXPECT_EQ(level_price_table(), (std::vector<std::int32_t>{0, 4000, 2000, 1000}));
}

// 150 x 0.5 = 75 is cut to 70, then 35 to 30 and 15 to 10. The cut prices are the ones carried on
// to the next level down.
TEST_F(LevelPrices, TheFactorAppliesInRealsBeforeTheTruncation) {
  WriteRealConfig(14, {{10, 6}, {11, 600}, {12, 0.5}, {13, 0}});
  EXPECT_EQ(level_price_table(), (std::vector<std::int32_t>{0, 10, 30, 70, 150, 300, 600}));
}

struct HostileCase {
  std::string name;
  double levels, factor;
  std::size_t size;
  std::int32_t below_top;
};

// The size is the level count plus row 0: 4 levels give 5 rows. Counts of 0 and -5 still give one
// level, and a huge count stops at the limit. Prices out of range are held at INT_MIN or INT_MAX,
// and a NaN becomes 0.
class LevelPricesHostile : public ProgressTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(LevelPricesHostile, StaysBoundedAndInRange) {
  const HostileCase& c = GetParam();
  WriteRealConfig(14, {{10, c.levels}, {11, 2000000000}, {12, c.factor}, {13, 100}});
  const std::vector<std::int32_t>& table = level_price_table();
  ASSERT_EQ(table.size(), c.size);
  EXPECT_EQ(table.front(), 0);
  EXPECT_EQ(table.back(), 2000000000);
  // With two rows the one below the top is row 0, already checked through front().
  if (table.size() > 2) {
    EXPECT_EQ(table[table.size() - 2], c.below_top);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, LevelPricesHostile,
    ::testing::Values(HostileCase{"HugeLevelCount", 2147483647.0, 1.0, level_price_level_limit + 1u, 2000000100},
                      HostileCase{"HugeFactor", 4, 1e300, 5, INT_MAX},
                      HostileCase{"NegativeHugeFactor", 4, -1e300, 5, INT_MIN},
                      HostileCase{"NanFactor", 4, std::nan(""), 5, 0},
                      HostileCase{"NoLevels", 0, 1.0, 2, 0},
                      HostileCase{"NegativeLevels", -5, 1.0, 2, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace level_prices_test
