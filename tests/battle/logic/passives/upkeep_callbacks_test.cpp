// The upkeep callbacks: the item supply's caps and interval, the granted conditions given once,
// the valet's action weight without records, the aura floor object, the forwarded floor scan and
// the marker update's log lines.
#include "battle/logic/passives/upkeep_callbacks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "battle/act/orders/orders.h"
#include "battle/logic/passives/passive_filters.h"
#include "battle/unit/lower.h"
#include "battle/unit/party_fixture.h"

namespace upkeep_callbacks_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using tovrane::info::passiveinf_t;

// Lays out interval, amount and cap as the first three parameters, starting at byte 16. The rest
// of the record stays zero.
passiveinf_t SupplyRecord(std::int32_t interval, std::int32_t amount, std::int32_t cap) {
  passiveinf_t record{};
  const std::array<std::int32_t, 3> params{interval, amount, cap};
  std::memcpy(record.bytes + 16, params.data(), sizeof params);
  return record;
}

// Starting from 4, the first record has room for 5 - 4 = 1 of its 3. The second has room for 8 - 5
// = 3 and adds them all. The added total runs across records, 1 + 3 = 4, and the interval keeps
// the smaller of 6 and 9. The filter answers false each time, with the results left in supply.
TEST(ItemSupply, TwoCapsFillUpToEachAndTheIntervalTakesTheSmallest) {
  logic::item_supply_t supply;
  supply.count = 4;
  const auto filter = logic::item_supply_filter(supply);
  EXPECT_FALSE(filter(SupplyRecord(6, 3, 5)));
  EXPECT_EQ(supply.count, 5);
  EXPECT_EQ(supply.added, 1);
  EXPECT_FALSE(filter(SupplyRecord(9, 3, 8)));
  EXPECT_EQ(supply.count, 8);
  EXPECT_EQ(supply.added, 4);
  EXPECT_EQ(supply.interval, 6);
}

// One starting count, one record's amount and cap, and in added the number of items expected to be
// supplied.
struct supply_case_t {
  std::int32_t count;
  std::int32_t amount;
  std::int32_t cap;
  std::int32_t added;
};

class ItemSupplyCaseTest : public testing::TestWithParam<supply_case_t> {};

// The count must grow by exactly what is reported as added. The interval drops to 3 even in the
// cases that add nothing, so a full supply still affects the timing.
TEST_P(ItemSupplyCaseTest, AddsWhatRoomAndAmountAllowAndAlwaysLowersTheInterval) {
  const supply_case_t& c = GetParam();
  logic::item_supply_t supply;
  supply.count = c.count;
  EXPECT_FALSE(logic::item_supply_filter(supply)(SupplyRecord(3, c.amount, c.cap)));
  EXPECT_EQ(supply.added, c.added);
  EXPECT_EQ(supply.count, c.count + c.added);
  EXPECT_EQ(supply.interval, 3);
}

// A count at or above its cap gains nothing and is not cut down to it, and an amount of zero or
// less never takes items away. In the last two rows cap minus count is 2147483649 and -2147483650,
// neither of which fits in 32 bits, so the room needs a wider type.
INSTANTIATE_TEST_SUITE_P(Cases, ItemSupplyCaseTest,
                         testing::Values(supply_case_t{5, 2, 5, 0}, supply_case_t{7, 2, 5, 0},
                                         supply_case_t{0, 0, 5, 0}, supply_case_t{0, -3, 5, 0},
                                         supply_case_t{1, 2, 5, 2},
                                         // Data far apart does not overflow the room.
                                         supply_case_t{-2, 5, std::numeric_limits<std::int32_t>::max(), 5},
                                         supply_case_t{2, 5, std::numeric_limits<std::int32_t>::min(), 0}));

class UpkeepUnitTest : public unit_test::PartyTest {};

TEST_F(UpkeepUnitTest, AGrantedConditionIsGivenOnceAndAnUnknownOneNotAtAll) {
  auto player = MakePlayer();
  passiveinf_t grant{};
  const std::int32_t far_sight = unit_test::kFarSight;
  // The first parameter, at byte 16, carries the id of the condition to grant.
  std::memcpy(grant.bytes + 16, &far_sight, sizeof far_sight);
  const auto filter = logic::granted_condition_filter(*player);
  const std::size_t before = player->copy_conditions().size();
  EXPECT_FALSE(filter(grant));
  EXPECT_TRUE(player->has_condition(unit_test::kFarSight));
  // The count is taken again after the first grant, so the test requires growth without fixing by
  // how much. The second pass must then leave exactly this number.
  const std::size_t once = player->copy_conditions().size();
  EXPECT_GT(once, before);
  EXPECT_FALSE(filter(grant));
  EXPECT_EQ(player->copy_conditions().size(), once);
  passiveinf_t unknown{};
  // An id with no condition behind it must be passed over quietly, leaving the unit's conditions
  // as they were.
  const std::int32_t missing = 0x24000fff;
  std::memcpy(unknown.bytes + 16, &missing, sizeof missing);
  EXPECT_FALSE(filter(unknown));
  EXPECT_EQ(player->copy_conditions().size(), once);
}

TEST_F(UpkeepUnitTest, AValetWithoutWeightRecordsWeighsNothing) {
  auto ally = MakeAlly(1);
  double weight = 0.0;
  // This filter answers false even for records it reads, so the false alone proves little. The
  // weight still being at its starting 0.0 shows that no rate raised it.
  EXPECT_FALSE(ally->test_passives(0x5b, logic::max_passive_rate(weight)));
  EXPECT_EQ(weight, 0.0);
}

TEST_F(UpkeepUnitTest, TheAuraObjectAndTheForwardedScan) {
  tovrane::info::unitinf_t aura_object{};
  const std::int32_t aura_id = 1014;
  // The id sits at the very start of a unit record, so writing these bytes is enough for the
  // predicate to recognise the object.
  std::memcpy(aura_object.bytes, &aura_id, sizeof aura_id);
  tovrane::info::unitinf_t other{};
  const std::int32_t other_id = 1015;
  std::memcpy(other.bytes, &other_id, sizeof other_id);
  unit::lower_creation_record_t record;
  record.system = &system;
  record.info = &aura_object;
  // The object keeps the info it was built with. The record is reused below with other infos, and
  // the scan at the end still finds this one's info set.
  unit::litem_t lying(record);
  EXPECT_TRUE(logic::aura_floor_predicate(lying));
  record.info = &other;
  EXPECT_FALSE(logic::aura_floor_predicate(unit::litem_t(record)));
  // An object without info has to be refused before its id is read.
  record.info = nullptr;
  EXPECT_FALSE(logic::aura_floor_predicate(unit::litem_t(record)));

  int seen = 0;
  const logic::lower_scan_t body = [&seen](unit::lower_t& object) {
    ++seen;
    return object.info != nullptr;
  };
  // The forwarding scan calls the body once per object and hands back the body's own answer.
  const logic::lower_scan_t forward = logic::lower_scan_forward(body);
  EXPECT_TRUE(forward(lying));
  EXPECT_EQ(seen, 1);
}

TEST_F(UpkeepUnitTest, MarkerLogLinesGoToTheUnitOrToBoth) {
  auto player = MakePlayer();
  auto ally = MakeAlly(1);
  logic::order_list orders;
  std::shared_ptr<unit::unit_t> none;
  std::shared_ptr<unit::unit_t> second = ally;
  // An empty second pointer makes the line belong to the player alone: unit is set and units stays
  // empty. With a second unit, both go into units instead.
  logic::marker_log_lambda(orders, *player, none)(tovrane::wstring_t(u"alone"));
  logic::marker_log_lambda(orders, *player, second)(tovrane::wstring_t(u"both"));
  ASSERT_EQ(orders.size(), 2u);
  // A cast to a reference throws when the order is of another type, so a wrong order fails the
  // test here rather than at the checks below.
  const auto& alone = dynamic_cast<const tovrane::battle::act::log_t&>(*orders[0]);
  const auto& both = dynamic_cast<const tovrane::battle::act::log_t&>(*orders[1]);
  EXPECT_EQ(alone.unit, player->id);
  EXPECT_TRUE(alone.units.empty());
  EXPECT_EQ(both.units.size(), 2u);
  EXPECT_EQ(std::u16string(both.text.c_str()), u"both");
}

}  // namespace
}  // namespace upkeep_callbacks_test
