// The filters handed to a unit's passive query.
#include "battle/logic/passives/passive_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/logic/registry/registry_fixture.h"

namespace passive_filters_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using tovrane::horizontal_t;
using tovrane::info::passiveinf_t;
// The lowest 32-bit value. It has no positive counterpart, so negating it overflows. Below it
// stands for an unset number, both as a record parameter and as an argument to the match.
constexpr std::int32_t kUnset = std::numeric_limits<std::int32_t>::min();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds a zeroed record and copies the four parameters in at byte 16 and the four rates at byte
// 32, the places the filters read. Leaving the rates out makes all four NaN, but a shorter list
// fills its tail with 0.0: {2.5f} gives 2.5, 0, 0, 0. Write kNaN out where a later rate has to be
// NaN.
passiveinf_t PassiveRecord(std::array<std::int32_t, 4> params, std::array<float, 4> rates = {kNaN, kNaN, kNaN, kNaN}) {
  passiveinf_t record{};
  std::memcpy(record.bytes + 16, params.data(), sizeof params);
  std::memcpy(record.bytes + 32, rates.data(), sizeof rates);
  return record;
}

// Each filter answers false whatever it finds, and its result gathers in the variable handed over
// by reference, which therefore has to outlive the filter.
TEST(PassiveFilters, CollectingFiltersVisitEveryRecord) {
  std::vector<std::int32_t> ids;
  double maximum = 0.0;
  std::int32_t mask = 0;
  const auto collect = logic::collect_passive_ids(ids);
  const auto rate = logic::max_passive_rate(maximum);
  const auto bits = logic::or_passive_bits(mask);
  // The middle record must leave no trace: its parameter 0 is not listed as an id, and its NaN
  // rate does not displace 2.5. The last record's 1.5 does not lower the maximum either, and the
  // bits join as 0x10 | 0x21 = 0x31.
  for (const passiveinf_t& record : {PassiveRecord({0x10, 0, 0, 0}, {2.5f}), PassiveRecord({0, 0, 0, 0}, {kNaN}),
                                     PassiveRecord({0x21, 0, 0, 0}, {1.5f})}) {
    EXPECT_FALSE(collect(record));
    EXPECT_FALSE(rate(record));
    EXPECT_FALSE(bits(record));
  }
  EXPECT_EQ(ids, (std::vector<std::int32_t>{0x10, 0x21}));
  EXPECT_DOUBLE_EQ(maximum, 2.5);
  EXPECT_EQ(mask, 0x31);
}

TEST(PassiveFilters, ByteBitsAndAllowedMasks) {
  // Byte 0 is the lowest byte of the first parameter, so byte 1 bit 0 is 0x0100 and byte 0 bit 1
  // is 0x0002. The refused records set the same bit in the other byte.
  EXPECT_TRUE(logic::passive25_byte1_bit0()(PassiveRecord({0x0100, 0, 0, 0})));
  EXPECT_FALSE(logic::passive25_byte1_bit0()(PassiveRecord({0x0001, 0, 0, 0})));
  EXPECT_TRUE(logic::passive25_byte0_bit1()(PassiveRecord({0x0002, 0, 0, 0})));
  EXPECT_FALSE(logic::passive25_byte0_bit1()(PassiveRecord({0x0200, 0, 0, 0})));
  std::array<std::uint8_t, 2> a{0xFF, 0xFF};
  std::array<std::uint8_t, 2> b{0xFF, 0xFF};
  // With all sixteen low bits set, every bit a filter is able to clear gets cleared, so what
  // remains in the arrays shows the bits it never touches.
  const passiveinf_t every = PassiveRecord({0xFFFF, 0, 0, 0});
  EXPECT_FALSE(logic::clear_allowed_bits_a(a)(every));
  EXPECT_FALSE(logic::clear_allowed_bits_b(b)(every));
  // The first bytes end as 0xC5 for a and 0xC7 for b, so the two filters differ only in bit 0x02.
  // In the second byte both clear the low half. They answer false even though they changed the
  // array.
  EXPECT_EQ(a, (std::array<std::uint8_t, 2>{0xFF & ~0x3A, 0xF0}));
  EXPECT_EQ(b, (std::array<std::uint8_t, 2>{0xFF & ~0x38, 0xF0}));
}

TEST(PassiveFilters, RangeCellsFollowTheMatchPattern) {
  std::vector<logic::skill_rng_t> asked;
  // Notes each skill it is asked about and answers with the cell one step in x from the origin, so
  // both the calls and the origin passed on can be checked.
  const logic::passive_range_lister lister = [&](const logic::skill_rng_t& skill, horizontal_t<int> origin) {
    asked.push_back(skill);
    return std::vector<horizontal_t<int>>{{origin.x + 1, origin.y}};
  };
  std::vector<horizontal_t<int>> cells;
  // The first three parameters are matched against the three numbers given to the filter. A 0
  // accepts any number, a positive one needs the same number, and -5 accepts anything but 5. So
  // {7, 5, 1} is refused and {7, 4, 1} passes. The fourth parameter yields the skill for the
  // lister.
  const passiveinf_t record = PassiveRecord({0, -5, 0, 0x22000001});
  EXPECT_FALSE(logic::add_passive_range_cells({7, 5, 1}, {2, 2}, cells, lister)(record));
  // A refused record must not reach the lister at all.
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(logic::add_passive_range_cells({7, 4, 1}, {2, 2}, cells, lister)(record));
  EXPECT_EQ(cells, (std::vector<horizontal_t<int>>{{3, 2}}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], logic::xorshift64_init(0x22000001));
  EXPECT_TRUE(logic::add_passive_range_cells({7, 4, 1}, {5, 5}, cells, lister)(PassiveRecord({7, 0, 1, 0})));
  // New cells join those already in the list: (2, 2) gave (3, 2), and (5, 5) now adds (6, 5).
  EXPECT_EQ(cells, (std::vector<horizontal_t<int>>{{3, 2}, {6, 5}}));
  EXPECT_EQ(asked[1].skill, 0);
  const logic::passive_range_lister none = [](const logic::skill_rng_t&, horizontal_t<int>) {
    return std::vector<horizontal_t<int>>{};
  };
  // A matching record still answers false when the lister returns no cells, and the list keeps its
  // two.
  EXPECT_FALSE(logic::add_passive_range_cells({7, 4, 1}, {5, 5}, cells, none)(record));
  EXPECT_EQ(cells.size(), 2u);
  EXPECT_TRUE(logic::passive_params_match(PassiveRecord({0, 0, 0, 0}), {kUnset, -9, 9}));
  EXPECT_TRUE(logic::passive_params_match(PassiveRecord({kUnset, 0, 0, 0}), {0, 0, 0}));  // no overflow of -p
}

TEST(PassiveFilters, ValueSearchesAndForwarding) {
  std::int32_t value = 0;
  bool flag = true;
  // The first parameter is the key and the second the value. A record with another key changes
  // nothing.
  EXPECT_FALSE(logic::find_passive_value_clear(9, value, flag)(PassiveRecord({8, 1, 0, 0})));
  EXPECT_TRUE(logic::find_passive_value_clear(9, value, flag)(PassiveRecord({9, 42, 0, 0})));
  EXPECT_EQ(value, 42);
  // Both searches copy the value out in the same way and differ in the flag: it is still true
  // after this one and false after the next.
  EXPECT_TRUE(flag);
  EXPECT_TRUE(logic::find_passive_value_set(9, value, flag)(PassiveRecord({9, 43, 0, 0})));
  EXPECT_EQ(value, 43);
  EXPECT_FALSE(flag);
  std::vector<std::int32_t> forwarded;
  const logic::passive_handler handler = [&](const passiveinf_t& r, std::int32_t v) {
    forwarded.push_back(r.param(0) + v);
  };
  // The handler receives the record together with the number fixed when the filter was made, here
  // 5 + 100 = 105. The filter answers false after forwarding.
  EXPECT_FALSE(logic::forward_passive(handler, 100)(PassiveRecord({5, 0, 0, 0})));
  EXPECT_EQ(forwarded, (std::vector<std::int32_t>{105}));
}

using UnitFilters = registry_test::RegistryTest;

TEST_F(UnitFilters, TheEnemyTurnFilterTakesItsThreeSteps) {
  const auto follower = MakeEnemy(3, unit_test::kEnemy, 0x100);
  const auto leader = MakeEnemy(3, unit_test::kEnemy, 0x100 | unit::type_bits::leader);
  const passiveinf_t open = PassiveRecord({0, 0, 0, 0});
  const passiveinf_t gated = PassiveRecord({1, 0, 0, 0});
  EXPECT_TRUE(logic::enemy_turn_filter(*leader)(open));           // 1: no first parameter
  EXPECT_TRUE(logic::enemy_turn_filter(*follower)(gated));        // 2: not leading, a level
  EXPECT_FALSE(logic::enemy_turn_filter(*leader)(gated));         // 3: no stock
  // Having a stock is not enough, its amount counts too: -4 is still refused and 2 passes.
  leader->stored_for_change().has_take_stock = true;
  leader->stored_for_change().take_stock = -4;
  EXPECT_FALSE(logic::enemy_turn_filter(*leader)(gated));
  leader->stored_for_change().take_stock = 2;
  EXPECT_TRUE(logic::enemy_turn_filter(*leader)(gated));
  // At level 0 the second step no longer accepts the follower, and the third refuses it because it
  // was given no stock.
  follower->stored_for_change().levels.level = 0;
  EXPECT_FALSE(logic::enemy_turn_filter(*follower)(gated));
}

TEST_F(UnitFilters, TheConditionSwitchAsksForPresenceOrAbsence) {
  const auto unit = Registered(1);
  Give(*unit, registry_test::kMarker);
  // The parameters are the condition, a number to fit the filter's own, and 1 for presence or 0
  // for absence. The unit has the marker, but 4 does not fit 3, so the answer is false.
  EXPECT_FALSE(logic::condition_switch_filter(3, *unit)(PassiveRecord({registry_test::kMarker, 4, 1, 0})));
  EXPECT_TRUE(logic::condition_switch_filter(3, *unit)(PassiveRecord({registry_test::kMarker, 3, 1, 0})));
  EXPECT_FALSE(logic::condition_switch_filter(3, *unit)(PassiveRecord({registry_test::kMarker, 3, 0, 0})));
  // Absence is asked for and the unit was never given this condition, so the record passes.
  EXPECT_TRUE(logic::condition_switch_filter(3, *unit)(PassiveRecord({registry_test::kWarpBlockA, 3, 0, 0})));
}

TEST_F(UnitFilters, NamesValueMatchesTheUnitRecordIdAmongParametersAndRates) {
  const auto unit = Registered(1);
  const std::int32_t id = unit->info->id();
  bool named = false;
  // The id is among the parameters, but the first one is 5 where the filter wants 6. The key is
  // tested first, and named stays untouched.
  EXPECT_FALSE(logic::passive_names_value(6, *unit, named)(PassiveRecord({5, id, 0, 0})));
  EXPECT_FALSE(named);
  EXPECT_TRUE(logic::passive_names_value(5, *unit, named)(PassiveRecord({5, 1, 2, id})));
  EXPECT_TRUE(named);
  named = false;
  // Rates are compared as whole numbers with the fraction dropped, so id + 0.75 still names the
  // unit.
  EXPECT_TRUE(logic::passive_names_value(5, *unit, named)(PassiveRecord({5, 1, 2, 3}, {1.0f, static_cast<float>(id) + 0.75f})));
  EXPECT_TRUE(named);
  named = false;
  // Converting NaN or a float beyond the 32-bit range to an integer is undefined in C++, so such
  // rates need handling before any conversion. None of them may count as a match.
  EXPECT_FALSE(logic::passive_names_value(5, *unit, named)(PassiveRecord({5, 1, 2, 3}, {1e20f, kNaN, -1e20f})));
  EXPECT_FALSE(named);

  // This record's id is 0, so from here on a slot that reads as 0 names the unit.
  const tovrane::info::unitinf_t zero_record{};
  unit->info = &zero_record;
  EXPECT_TRUE(logic::passive_names_value(5, *unit, named)(PassiveRecord({5, 7, kUnset, 9})));  // unset reads 0
  named = false;
  EXPECT_TRUE(logic::passive_names_value(5, *unit, named)(PassiveRecord({5, 7, 8, 9}, {3.0f, kNaN})));  // NaN reads 0
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace passive_filters_test
