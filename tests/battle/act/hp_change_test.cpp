// The number an HP change shows: the real change, at least the amount asked for when the change
// empties or fills the HP or the record asks for it.
#include "battle/act/hp_change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace hp_change_test {

namespace act = tovrane::battle::act;

// Each row of the table at the end becomes one test. The test passes the row to hp_change_clamp
// twice, as an hp_ex record and as an hp_shown_t built in place, and both must give the same whole
// number. Rows are filled by position, so reordering these fields silently changes what every row
// means. A negative change is a blow and a positive one a heal.
struct shown_change_case_t {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  double before, after, max, change;
  bool show_requested;
  std::int32_t shown;
};

class HpChangeClamp : public ::testing::TestWithParam<shown_change_case_t> {};

TEST_P(HpChangeClamp, ShowsTheRealChangeOrAtLeastTheAmountAskedFor) {
  const shown_change_case_t& c = GetParam();
  act::hp_ex record;
  record.before = c.before;
  record.after = c.after;
  record.max = c.max;
  record.change = c.change;
  record.show_requested = c.show_requested;
  EXPECT_EQ(act::hp_change_clamp(record), c.shown);
  EXPECT_EQ(act::hp_change_clamp(act::hp_shown_t{c.before, c.after, c.max, c.change, c.show_requested}), c.shown);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// With show_requested the floor is all that was left or missing: 10 to 5 with -5 shows -10, and 50
// to 60 of 100 with 10 shows 50. In the last row the difference exceeds 32 bits even between ends
// already cut to that range, so the result has to saturate too.
INSTANTIATE_TEST_SUITE_P(
    Cases, HpChangeClamp,
    ::testing::Values(
        shown_change_case_t{"BlowThatEmptiesShowsTheFullBlow", 30, 0, 100, -50, false, -50},
        shown_change_case_t{"BlowWithHpLeftShowsTheRealChange", 80, 30, 100, -50, false, -50},
        shown_change_case_t{"SmallBlowThatEmptiesShowsTheHpLeft", 10, 0, 100, -5, false, -10},
        shown_change_case_t{"HealThatFillsShowsTheFullHeal", 90, 100, 100, 40, false, 40},
        shown_change_case_t{"HealBelowTheMaximumShowsTheRealGain", 40, 80, 100, 40, false, 40},
        shown_change_case_t{"HealBelowTheMaximumWithAReducedGain", 40, 70, 100, 40, false, 30},
        shown_change_case_t{"SmallHealThatFillsShowsWhatWasMissing", 95, 100, 100, 2, false, 5},
        shown_change_case_t{"RequestedBlowShowsAtLeastTheHpLeft", 10, 5, 100, -5, true, -10},
        shown_change_case_t{"RequestedBlowLargerThanTheHpShowsTheBlow", 10, 5, 100, -30, true, -30},
        shown_change_case_t{"RequestedHealShowsAtLeastWhatWasMissing", 50, 60, 100, 10, true, 50},
        shown_change_case_t{"NoChangeShowsAfterLessBefore", 50, 45, 100, 0, false, -5},
        shown_change_case_t{"RequestedWithoutChangeShowsAfterLessBefore", 50, 55, 100, 0, true, 5},
        shown_change_case_t{"FractionsAreTruncatedFirst", 30.9, 10.9, 100.9, -20.9, false, -20},
        shown_change_case_t{"NaNBeforeCountsAsZero", kNaN, 0, 100, -50, false, -50},
        shown_change_case_t{"HugeValuesSaturate", -3e9, 3e9, 3e9, 1, false, std::numeric_limits<std::int32_t>::max()}),
    [](const ::testing::TestParamInfo<shown_change_case_t>& info) { return std::string(info.param.name); });

}  // namespace hp_change_test
