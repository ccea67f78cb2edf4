// The three clean-up passes over a fixture conditions store.
#include "data/helpers/condition_cleanup.h"

#include <gtest/gtest.h>

#include <vector>

namespace condition_cleanup_test {

using namespace tovrane::data;

namespace {

class ConditionCleanup : public ::testing::Test {
 protected:
  // Each entry holds a condition id, a passive record, a condition record and its turns. Bit 0x01
  // at offset 44 of the passive marks an ended condition, and bit 0x02 at offset 50 of the
  // condition marks a kept one. The last entry has no passive record, which makes every pass drop
  // it.
  ConditionCleanup() {
    ended.set_field<std::int32_t>(0, 0x24000002);
    ended.set_field<std::uint32_t>(44, 0x01);
    poison.set_field<std::int32_t>(0, 0x24000001);
    kept.set_field<std::int32_t>(0, 0x24000003);
    kept_condition.set_field<std::uint8_t>(50, 0x02);
    store.insert(tovrane::info::passive{30}, {0x24000001, 0, &poison, &plain_condition, 0.95});
    store.insert(tovrane::info::passive{31}, {0x24000001, 0, &poison, &plain_condition, 0.0});
    store.insert(tovrane::info::passive{30}, {0x24000002, 0, &ended, nullptr, 5.0});
    store.insert(tovrane::info::passive{32}, {0x24000003, 0, &kept, &kept_condition, 5.0});
    store.insert(tovrane::info::passive{33}, {0x24000009, 0, nullptr, &kept_condition, 5.0});
  }
  // Ids come out group by group, so the two entries of kind 30 stand together although they were
  // not inserted one after the other.
  std::vector<std::int32_t> Ids() const {
    std::vector<std::int32_t> ids;
    for (const auto& [kind, entries] : store.groups()) {
      for (const auto& entry : entries) ids.push_back(entry.condition_id);
    }
    return ids;
  }

  // The store refers to these records by pointer. They are declared before it and so are destroyed
  // after it.
  tovrane::info::passiveinf_t poison{}, ended{}, kept{};
  tovrane::info::conditioninf_t plain_condition{}, kept_condition{};
  condition_passive_map store;
};

// Both entries of the ticked id lose one turn: 0.95 becomes -0.05 and stays, while 0.0 becomes -1
// and goes. The entry without a passive record goes too, whatever its id, and the other ids keep
// their 5.0 turns.
TEST_F(ConditionCleanup, TickCountsTheIdDownAndDropsExpiredAndRecordlessEntries) {
  const condition_cleanup_t result = tick_conditions(store, 0x24000001);
  EXPECT_TRUE(result.removed);
  // The before list holds all five entries as they were ahead of the removal.
  EXPECT_EQ(result.before.size(), 5u);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0x24000001, 0x24000002, 0x24000003}));
  EXPECT_DOUBLE_EQ(store.equal_range(tovrane::info::passive{30})[0].turns, 0.95 - 1.0);
  EXPECT_DOUBLE_EQ(store.equal_range(tovrane::info::passive{30})[1].turns, 5.0);
  EXPECT_FALSE(tick_conditions(store, 0x24000007).removed);
}

// Turns play no part here: the poison entry with 0.0 turns stays. The flagged 0x24000002 and the
// recordless 0x24000009 go. A second pass finds nothing to remove and leaves its before list
// empty.
TEST_F(ConditionCleanup, EndedConditionsGoByTheirRecordsFlag) {
  const condition_cleanup_t result = remove_ended_conditions(store);
  EXPECT_TRUE(result.removed);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0x24000001, 0x24000001, 0x24000003}));
  EXPECT_FALSE(remove_ended_conditions(store).removed);
  EXPECT_TRUE(remove_ended_conditions(store).before.empty());
}

// Staying takes both a passive record and the kept bit. Poison lacks the bit, 0x24000002 has no
// condition record, and 0x24000009 has the bit but no passive record.
TEST_F(ConditionCleanup, OnlyKeptConditionsStay) {
  EXPECT_TRUE(remove_unkept_conditions(store).removed);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{0x24000003}));
}

}  // namespace

}  // namespace condition_cleanup_test
