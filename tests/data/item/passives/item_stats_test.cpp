// Item stat values on fixture items: the contribution groups, the types without values, and
// where base, passive bonus and level go.
#include "data/item/passives/item_stats.h"

#include <climits>

#include "data/item/item_fixture.h"

namespace item_test {
namespace {

using namespace tovrane::data;

// Only stat 1 has a factor other than 1, so a result there shows whether the scale was applied.
constexpr item_stats_t kScale{1.0, 2.0, 1.0, 1.0};

// Fixture for the three ways to read an item's stats: item_stat_values gives the parts separately,
// item_add_stats adds them to running totals, and item_stat_summary lines them up in a fixed
// order.
class ItemStats : public ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    // Each record has a weapon bonus followed by a protector bonus. The 9.0 is the one that must
    // not be used and would stand out in a total.
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kStatSword, 4, 0, 0, 1.5f, 9.0f),
                                                    Passive(kShield, 6, 0, 0, 9.0f, 0.25f)}));
  }
  // Starts at zero, so a part that is not written reads as 0.
  struct Values {
    double base = 0.0;
    item_stats_t stats{};
    double bonus = 0.0;
    double level = 0.0;
  };
  static Values Of(const item_t& item, bool skip_passives = false) {
    Values v;
    item_stat_values(item, v.base, v.stats, v.bonus, v.level, kScale, skip_passives);
    return v;
  }
};

TEST_F(ItemStats, AScaledGroupAddsTheScaledValue) {
  const Values herb = Of(Make(kHerb));
  EXPECT_EQ(herb.stats, (item_stats_t{0.0, 5.0, 0.0, 0.0})) << "group 0x0D, 2.5 x 2.0";
  EXPECT_EQ(herb.base, 1.0);
}

TEST_F(ItemStats, AnUnscaledGroupTruncates) {
  // 2.9 is cut to 2 and the factor 2.0 is left out.
  EXPECT_EQ(Of(Make(kBone)).stats, (item_stats_t{0.0, 2.0, 0.0, 0.0})) << "group 0x09, 2.9";
}

TEST_F(ItemStats, TypesTenAndElevenHaveNoValues) {
  const Values stone = Of(Make(kStone));
  const Values charm = Of(Make(kCharm));
  EXPECT_EQ(stone.stats, item_stats_t{});
  EXPECT_EQ(stone.base, 0.0);
  EXPECT_EQ(charm.stats, item_stats_t{});
}

TEST_F(ItemStats, AHugeContributionStaysDefined) {
  // A value too large for an int ends as INT_MIN, which is also what the x86 conversion gives.
  EXPECT_EQ(Of(Make(kHugeRing)).stats[0], static_cast<double>(INT_MIN));
}

TEST_F(ItemStats, BaseBonusAndLevelGoToTheTypesTotal) {
  item_t sword = Make(kStatSword);
  sword.set_level(2);
  item_stats_t totals{};
  item_add_stats(sword, totals, kScale, false);
  EXPECT_EQ(totals, (item_stats_t{0.0, 0.0, 0.0, 6.5})) << "class bit 4: stat 3; base 3, bonus 1.5, level 2";
  // Cleared each time because item_add_stats adds to what is already there.
  totals = {};
  item_add_stats(sword, totals, kScale, true);
  EXPECT_EQ(totals[3], 5.0) << "passives skipped";

  item_t shield = Make(kShield);
  shield.set_level(1);
  totals = {};
  item_add_stats(shield, totals, kScale, false);
  // Base 4, protector bonus 0.25 and level 1 make 5.25.
  EXPECT_EQ(totals, (item_stats_t{0.0, 0.0, 5.25, 0.0})) << "protector: stat 2 with its protector bonus";

  totals = {};
  item_add_stats(Make(kHerb), totals, kScale, false);
  // Base 1 is not scaled; only the contribution is, 2.5 x 2.0 = 5, which makes 6.
  EXPECT_EQ(totals, (item_stats_t{0.0, 6.0, 0.0, 0.0})) << "type 6: stat 1, base and contribution";

  totals = {};
  item_add_stats(Make(kRing), totals, kScale, false);
  EXPECT_EQ(totals, item_stats_t{});
}

TEST_F(ItemStats, Summary) {
  item_t sword = Make(kStatSword);
  sword.set_level(2);
  // The order is level, passive bonus, contribution, base, whatever the type; these positions are
  // not the stat numbers used in the totals.
  EXPECT_EQ(item_stat_summary(sword, kScale), (item_stats_t{2.0, 1.5, 0.0, 3.0}));
  EXPECT_EQ(item_stat_summary(Make(kHerb), kScale), (item_stats_t{0.0, 0.0, 5.0, 1.0}));
  EXPECT_EQ(item_stat_summary(Make(kRing), kScale), item_stats_t{});
}

}  // namespace

}  // namespace item_test
