// Youkon: the pool's clamp, the allotments' slot limits, sets and adds, and the price of a rise.
#include "data/progress/youkon.h"

#include <climits>

#include "data/progress/progress_fixture.h"
#include "data/state/tables/value_stores.h"

namespace youkon_test {

using namespace tovrane::data;

namespace {

using progress_test::ProgressTest;
using progress_test::Unit;

constexpr std::int32_t kYoukonValet = 3;

class Youkon : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteThreeLevels();
    WriteUnits({Unit(kYoukonValet, 1)});
    // 189 entries end at index 188, the ceiling. The price per point in entry 189 is therefore
    // absent unless a test writes it.
    WriteConfigEntries(189, {{188, 50}});
  }
  // A valet with allotments {7, 10, 20, 15}.
  static valet_record_t& Valet() {
    valet_table_emplace(kYoukonValet, 1);
    valet_record_t& record = *valet_record_mut(kYoukonValet);
    record.youkon = {7, 10, 20, 15};
    return record;
  }
};

TEST_F(Youkon, ThePoolIsClampedToTheLargestPool) {
  // No entry 187 exists here, so the largest pool falls back to 999.
  WriteConfigEntries(10, {});
  set_ivalue(4, 7);
  // The pool lives in value 4, and the result is the change made: 7 clamped down to 0 gives -7.
  EXPECT_EQ(set_youkon_pool(-5), -7);
  EXPECT_EQ(get_signed(4), 0);
  set_ivalue(4, 100);
  EXPECT_EQ(set_youkon_pool(5000), 999 - 100);
  EXPECT_EQ(get_signed(4), 999);
}

TEST_F(Youkon, ANegativeLargestPoolCountsAsZero) {
  WriteConfigEntries(188, {{187, -3}});
  EXPECT_EQ(set_youkon_pool(10), 0);
  EXPECT_EQ(get_signed(4), 0);
}

TEST_F(Youkon, SlotLimitsKeepTheSumWithinTheCeiling) {
  const valet_record_t& record = Valet();
  // A slot may hold what the other two leave of the ceiling: 50 - (20 + 15) = 15. The 7 at index 0
  // does not count, and slot 4, which stands for the sum, gets the whole ceiling.
  EXPECT_EQ(youkon_slot_limit(record, 1), 15);
  EXPECT_EQ(youkon_slot_limit(record, 2), 25);
  EXPECT_EQ(youkon_slot_limit(record, 3), 20);
  EXPECT_EQ(youkon_slot_limit(record, 4), 50);
  EXPECT_EQ(valet_youkon_slot_limit(kYoukonValet, 2), 25);
  EXPECT_EQ(valet_youkon_slot_limit(9, 2), 0);
}

TEST_F(Youkon, AllotmentsReadWithTheirSum) {
  Valet();
  EXPECT_EQ(valet_youkon(kYoukonValet, 2), 20);
  // Slot 4 reads as the sum of slots 1 to 3, 10 + 20 + 15, again without index 0.
  EXPECT_EQ(valet_youkon(kYoukonValet, 4), 45);
  EXPECT_EQ(valet_youkon(kYoukonValet, 5), 0);
  EXPECT_EQ(valet_youkon(9, 4), 0);
}

TEST_F(Youkon, SetsAndAddsStayWithinTheSlotLimit) {
  Valet();
  // The result is the change, not the new value: 100 is held to the limit of 15, and 15 - 10 = 5.
  EXPECT_EQ(set_valet_youkon(kYoukonValet, 1, 100), 5);
  EXPECT_EQ(valet_youkon(kYoukonValet, 1), 15);
  EXPECT_EQ(add_valet_youkon(kYoukonValet, 2, -30), -20);
  EXPECT_EQ(valet_youkon(kYoukonValet, 2), 0);
  EXPECT_EQ(add_valet_youkon(kYoukonValet, 3, 0), 0);
  // Slot 1 now holds 15 and slot 2 holds 0, so slot 3 may go up to 35 and the 5 points fit whole.
  EXPECT_EQ(add_valet_youkon(kYoukonValet, 3, 5), 5);
  EXPECT_EQ(valet_youkon(kYoukonValet, 4), 35);
  EXPECT_EQ(set_valet_youkon(9, 1, 5), 0);
  EXPECT_FALSE(valet_exists(9));
}

TEST_F(Youkon, ANegativeSlotLimitIsStoredAsItIs) {
  valet_record_t& record = Valet();
  record.youkon = {0, 40, 30, 0};
  // The other two slots already hold 70, 20 over the ceiling. The limit is applied after the floor
  // of 0, so setting 5 stores -20.
  EXPECT_EQ(youkon_slot_limit(record, 3), -20);
  EXPECT_EQ(set_valet_youkon(kYoukonValet, 3, 5), -20);
  EXPECT_EQ(valet_youkon(kYoukonValet, 3), -20);
}

TEST_F(Youkon, ARiseCostsNothingWithoutAPricePerPoint) {
  const valet_record_t& record = Valet();
  EXPECT_EQ(youkon_set_cost(record, 1, INT_MAX), 0);
  EXPECT_EQ(youkon_add_cost(kYoukonValet, 1, 5), 0);
}

TEST_F(Youkon, ARiseCostsThePricePerPoint) {
  WriteConfigEntries(190, {{188, 50}, {189, 7}});
  const valet_record_t& record = Valet();
  // The price applies to the points gained: from 10 to 13 is 3 x 7 = 21. A request of 100 is held
  // to 15 first, so 5 points are charged.
  EXPECT_EQ(youkon_set_cost(record, 1, 13), 21);
  EXPECT_EQ(youkon_set_cost(record, 1, 100), 35) << "up to the slot limit";
  EXPECT_EQ(youkon_set_cost(record, 1, 4), 0) << "a lowering";
  EXPECT_EQ(youkon_add_cost(kYoukonValet, 3, 2), 14);
  EXPECT_EQ(youkon_add_cost(kYoukonValet, 3, 0), 0);
  EXPECT_EQ(youkon_add_cost(9, 3, 2), 0);
}

TEST_F(Youkon, AllotmentsFromASaveSaturate) {
  WriteConfigEntries(190, {{188, INT_MAX}, {189, INT_MAX}});
  valet_record_t& record = Valet();
  // Sums and differences of these values do not fit in 32 bits, so each result must stop at the
  // nearest end of the range instead of wrapping round to the other sign.
  record.youkon = {0, INT_MIN, INT_MIN, 0};
  EXPECT_EQ(valet_youkon(kYoukonValet, 4), INT_MIN);
  EXPECT_EQ(youkon_slot_limit(record, 3), INT_MAX);
  // Slot 3 rises by 1000 points at a price of INT_MAX each, so the product is held at INT_MAX.
  EXPECT_EQ(youkon_set_cost(record, 3, 1000), INT_MAX);
  EXPECT_EQ(set_valet_youkon(kYoukonValet, 1, INT_MAX), INT_MAX) << "new - old saturates";
}

}  // namespace

}  // namespace youkon_test
