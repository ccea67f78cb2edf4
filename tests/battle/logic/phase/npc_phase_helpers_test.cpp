// The phase's helpers: the phase flush of nothing and of the blind switch, the scope order of a
// unit's turn in both forms, the passive filter's side and self scopes, and the small callbacks.
#include "battle/logic/phase/npc_phase_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/view/view_batch.h"
#include "battle/logic/view/view_fixture.h"
#include "battle/unit/lower.h"

namespace npc_phase_helpers_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;
using tovrane::gameid::UNIT_ID;

// Runs the phase flush, the scope orders, the passive filter and some small callbacks on a player
// made by the view fixture, then compares stored state and dumped orders. A flush takes a batch
// opened on the player's blind record, turns what is pending into orders for the two actors and
// writes the new mode back into that record. Blind() lets a test set that record up and read it
// back. Meddling scopes are shared state, so TearDown resets them before the base fixture goes.
class NpcPhaseHelpersTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    player_ = MakePlayer({3, 4});
  }
  void TearDown() override {
    logic::test::reset_meddling_scopes();
    ViewTest::TearDown();
  }
  logic::pc_t::blind_record_t& Blind() { return logic::get_pc(*player_).blind; }

  std::shared_ptr<unit::player_unit_t> player_;
  const logic::actor_ids actors_{UNIT_ID{21}, UNIT_ID{22}};
};

TEST_F(NpcPhaseHelpersTest, NothingPendingOnlyClearsTheCurrentMarkers) {
  Blind() = {0, {4, 5}};
  logic::order_list orders;
  logic::scoped_t batch(Blind());
  // The last argument forces the markers, yet an empty set yields no order; the remembered ids 4
  // and 5 are dropped all the same.
  logic::flush_phase_scope_orders(batch, orders, actors_, true, 0, true);
  EXPECT_TRUE(orders.empty());
  EXPECT_TRUE(Blind().ids.empty());
  EXPECT_EQ(Blind().mode, 0);
}

TEST_F(NpcPhaseHelpersTest, SeeingSwitchesBlindOffAndABlindModeOfZeroIsOnlyStored) {
  logic::order_list orders;
  const bool after_all = true;
  const bool force = false;
  std::uint8_t blind_flag = 0;
  // One callback serves both flushes below and reads blind_flag when it is called, so the flag has
  // to outlive it: 0 stores mode 2, and after the change to 1 the same callback stores mode 1.
  const logic::scope_finish_t flush = logic::phase_scope_flush_lambda(orders, actors_, after_all, blind_flag, force);
  flush(logic::scoped_t(Blind()));
  EXPECT_EQ(Blind().mode, 2);
  EXPECT_EQ(order_dump::dump_orders(orders), "marker_blind_t 0 [21,22] 1 0 0 0\n");
  blind_flag = 1;
  flush(logic::scoped_t(Blind()));
  EXPECT_EQ(Blind().mode, 1);
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_TRUE(dynamic_cast<const act::marker_blind_t&>(*orders[1]).blind);
  orders.clear();
  logic::scoped_t batch(Blind());
  logic::flush_phase_scope_orders(batch, orders, actors_, false, 0, false);
  EXPECT_EQ(Blind().mode, 0);
  EXPECT_TRUE(orders.empty());
}

TEST_F(NpcPhaseHelpersTest, AChainedScopeShowsAtOnceAndAnotherRunsOnItsOwn) {
  logic::order_list orders;
  auto token = std::make_shared<unsigned int>(2u);
  logic::phase_scope_unit_lambda(orders)(*player_, 2, token, true);
  // The closing flag changes two fields of the dump: true gave detached 0 and immediate 1 above,
  // false gives detached 1 and immediate 0.
  logic::push_scope_order(orders, *player_, 3, token, false);
  const std::string id = std::to_string(player_->id);
  EXPECT_EQ(order_dump::dump_orders(orders), "scope_t " + id + " [] 0 0 0 2 set 1\nscope_t " + id + " [] 0 1 0 3 set 0\n");
  // Both orders still exist here, so a count of 1 shows that they hold the token weakly.
  EXPECT_EQ(token.use_count(), 1);
}

// Builds a blank record with four 32-bit values laid end to end from byte 16: the scope mask at 16
// and the triggers at 20, 24 and 28.
tovrane::info::passiveinf_t ScopedPassive(std::int32_t scope, std::array<std::int32_t, 3> triggers) {
  tovrane::info::passiveinf_t record{};
  const std::array<std::int32_t, 4> params{scope, triggers[0], triggers[1], triggers[2]};
  std::memcpy(record.bytes + 16, params.data(), sizeof params);
  return record;
}

// One filter row. Scope bit 0x2 asks for a unit of the other side and 0x4 for the player itself;
// 0x3 falls back to the same side. Party byte 0 is the other side of the player's 1, while 2 is
// the same side.
struct filter_case_t {
  const char* name;
  std::int32_t scope;
  std::vector<logic::phase_unit_entry_t> entries;  // beside the player (party byte 1)
  std::int32_t phase;
  bool answer;
};

class PhasePassiveFilterTest : public NpcPhaseHelpersTest, public testing::WithParamInterface<filter_case_t> {};

TEST_P(PhasePassiveFilterTest, TheFirstScopeFoundAnswersTheTriggerTest) {
  const filter_case_t& c = GetParam();
  std::vector<logic::phase_unit_entry_t> entries = c.entries;
  for (auto& entry : entries) {
    // The rows are built before SetUp has made a player, so -1 marks where its id belongs.
    if (entry.unit_id == -1) entry.unit_id = player_->id;
  }
  const auto filter = logic::npc_phase_passive_filter(entries, c.phase, *player_);
  // The passing rows ask for phases 8, 9 and 7, so each trigger slot is matched once; phase 6
  // matches none.
  EXPECT_EQ(filter(ScopedPassive(c.scope, {7, 8, 9})), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Scopes, PhasePassiveFilterTest,
    testing::Values(filter_case_t{"BothSidesFallThroughToTheSameSide", 0x3, {{40, 2}}, 8, true},
                    filter_case_t{"BothSidesFallThroughPhaseMisses", 0x3, {{40, 2}}, 6, false},
                    filter_case_t{"OtherSideOnlyWithoutOne", 0x2, {{40, 2}}, 8, false},
                    filter_case_t{"OtherSideFound", 0x2, {{41, 0}}, 9, true},
                    filter_case_t{"SelfFound", 0x4, {{40, 0}, {-1, 1}}, 7, true},
                    filter_case_t{"SelfMissing", 0x4, {{40, 1}}, 7, false},
                    filter_case_t{"NoScope", 0x0, {{40, 1}, {41, 0}}, 7, false}),
    [](const testing::TestParamInfo<filter_case_t>& info) { return std::string(info.param.name); });

TEST_F(NpcPhaseHelpersTest, TheSmallCallbacks) {
  unit::lower_creation_record_t record;
  record.system = &system;
  // Trap and item are built from the same record, so the answer depends on the object's type
  // alone.
  EXPECT_TRUE(logic::is_trap_lambda()(unit::ltrap_t(record)));
  EXPECT_FALSE(logic::is_trap_lambda()(unit::litem_t(record)));
  bool answer = false;
  const auto store = logic::store_flag_lambda(answer);
  store(true);
  EXPECT_TRUE(answer);
  store(false);
  EXPECT_FALSE(answer);

  std::shared_ptr<logic::meddling_scope_t> result;
  using tovrane::stratum::grid_no;
  const std::vector<grid_no> cells{grid_no{12}, grid_no{13}};
  // Fills the empty pointer with a cell scope and makes that same object current; the address
  // comparison below would fail for a copy.
  logic::check_meddling_cells(result, cells);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->first, logic::IS_MEDDLING_UNIT::ON_CELLS);
  EXPECT_EQ(result->second, (std::deque<grid_no>{grid_no{12}, grid_no{13}}));
  EXPECT_EQ(&logic::current_meddling_scope(), result.get());
}

}  // namespace
}  // namespace npc_phase_helpers_test
