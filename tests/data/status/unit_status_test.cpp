// The status formulas: stats at a level with the level shift and the HP gain, the sum of
// matching passive values, and the fold of one equipment item into a unit's totals.
#include "data/status/unit_status.h"

#include "data/passive/passive_fixture.h"
#include "support/test_names.h"

namespace unit_status_test {

using namespace tovrane::data;

namespace {

using passive_test::PassiveTest;
using test_support::FldRecord;

// The unit whose growth is tested. Its record has 7 at offset 40, the same number as the key of
// the single btGrow record.
constexpr std::int32_t kGrown = 20;

class UnitStatus : public PassiveTest {
 protected:
  void SetUp() override {
    PassiveTest::SetUp();
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, kGrown).Set(12, 1).Set(40, 7).Set(44, 100.0f).Set(48, 10.0f).Set(52, 20.0f).Set(56, 30.0f),
        item_test::Master(item_test::kSword, 7, 0x02, 0), item_test::Master(item_test::kShield, 8, 0, 0).Set(44, 4.0f),
        item_test::Master(item_test::kRing, 9, 0, 0)}));
    FldRecord grow(72);
    grow.Set(0, 7);
    // Four growth pairs of doubles: the first halves, 0.1 to 0.4, lie at offsets 8 to 32 and the
    // second halves, 1 to 4, at 40 to 64, which fills the 72 bytes.
    for (std::size_t i = 0; i < 4; ++i) grow.Set(8 + 8 * i, 0.1 * (i + 1)).Set(40 + 8 * i, 1.0 * (i + 1));
    WriteTable("btGrow", test_support::Fld1(72, {grow}));
  }
  // Entries up to 121: 119 the level shift (none: absent), 121 the HP gain.
  void WriteShift(std::optional<std::int32_t> shift, double gain = 1.0) const {
    // Without a shift the entries end at 118, so the gain at 121 is absent too. The shift is
    // dereferenced at id 119, which is reached just when one was given.
    WriteConfig(shift ? 122 : 119, [&](test_support::TaggedDocument& doc, int id) {
      if (id == 119) {
        doc.Signed(*shift);
      } else if (id == 121) {
        doc.Double(gain);
      } else {
        doc.Signed(0);
      }
    });
  }
  static const tovrane::info::unitinf_t& Grown() { return *tovrane::info::unitinf_find(kGrown); }
  // The expected stats are the plain growth at a level with the first stat, the HP, scaled. The
  // level and the factor are passed apart because a shift can move one without the other.
  static unit_stats_t At(std::int32_t level, double hp_factor) {
    unit_stats_t stats = tovrane::info::status_at_level(Grown(), level);
    stats[0] *= hp_factor;
    return stats;
  }
};

TEST_F(UnitStatus, WithoutShiftOrAdjustmentTheGrowthAtTheLevel) {
  WriteShift(5);
  // The shift-down flag has no effect unless the stats are adjusted: level 10 stays 10 and the HP
  // factor 1.
  EXPECT_EQ(stats_at_level(Grown(), 10, false, false, true), At(10, 1.0));
}

TEST_F(UnitStatus, AdjustedWithoutAShiftScalesTheHpByTheLevel) {
  WriteShift(std::nullopt);
  // The factor is 20 / 100 * 1 + 1 = 1.2, so an absent gain counts as 1.
  EXPECT_EQ(stats_at_level(Grown(), 20, false, true, false), At(20, 20 / 100.0 * 1.0 + 1.0));
}

TEST_F(UnitStatus, ShiftUpTakesTheGrowthOfTheShiftedLevel) {
  WriteShift(5);
  // The growth is taken at 10 + 5 = 15, but the HP factor still uses level 10: 10 / 100 + 1 = 1.1.
  EXPECT_EQ(stats_at_level(Grown(), 10, true, false, false), At(15, 1.1));
  WriteShift(5, 0.5);
  // The first call has already loaded the config, so without the unload the new gain of 0.5 would
  // not be seen.
  tovrane::btconfig_unload();
  EXPECT_EQ(stats_at_level(Grown(), 10, true, false, false), At(15, 10 / 100.0 * 0.5 + 1.0));
}

TEST_F(UnitStatus, AdjustedWithShiftDownLowersTheHpLevel) {
  WriteShift(5);
  // Shifting down lowers the level in the HP factor alone, to 10 - 5 = 5, giving 1.05, while the
  // growth stays at level 10.
  EXPECT_EQ(stats_at_level(Grown(), 10, false, true, true), At(10, 5 / 100.0 + 1.0));
  EXPECT_EQ(stats_at_level(Grown(), 10, false, true, false), At(15, 1.1)) << "adjusted alone shifts up";
}

TEST_F(UnitStatus, PassiveValuesSumOverTheMatchingPatterns) {
  WriteTable("btPassive", test_support::Fld1(48, {
      item_test::Passive(600, 70, 5, 0, 2.0f, 0.5f), item_test::Passive(600, 70, 6, 0, 100.0f, 1.0f),
      item_test::Passive(600, 71, 0, 0, 1000.0f, 0.0f)}));
  passive_map map;
  fld_table_select(600, map, 2);
  const append_conditions_t extra{{passive_test::passive{70}, &tovrane::info::passiveinf_run(600)[0]}};
  // Each match gives 0.5 * 4 + 2 = 4. The map counts it twice and the extra list once, so the sum
  // is 12. The third record is of kind 71 and is not asked for.
  EXPECT_EQ(passive_value_sum(passive_test::passive{70}, map, nullptr, &extra, {5, 8, 0}, 4.0),
            (unit_stats_t{0.0, (0.5 * 4.0 + 2.0) * 3, 0.0, 0.0}))
      << "the second record's pattern requires id 6";
}

TEST_F(UnitStatus, FoldingEquipmentFillsTheSlotsByTypeAndHandsOnKind60) {
  const item_stats_t scale{1.0, 1.0, 1.0, 1.0};
  item_stats_t totals{};
  item_stats_t expected{};
  std::array<std::int32_t, 3> slots{};
  std::vector<std::int32_t> sunk;
  const passive_sink sink = [&sunk](const passive_t& entry, unsigned count) {
    // Kind and count are packed into one number, so 601 means kind 60 handed on once.
    sunk.push_back(entry.record->passive_kind() * 10 + static_cast<std::int32_t>(count));
  };
  for (const std::int32_t id : {item_test::kShield, item_test::kSword, item_test::kRing}) {
    const item_t item = item_test::Make(id, 2);
    fold_equipment(item, totals, scale, sink, slots);
    item_add_stats(item, expected, scale, false);
  }
  // The items went in as shield, sword, ring but come out as sword, shield, ring: the type picks
  // the slot, not the order of folding.
  EXPECT_EQ(slots, (std::array<std::int32_t, 3>{item_test::kSword, item_test::kShield, item_test::kRing}));
  EXPECT_EQ(sunk, (std::vector<std::int32_t>{601})) << "the sword's kind-60 passive, not its kind 7";
  EXPECT_EQ(totals, expected);
}

}  // namespace

}  // namespace unit_status_test
