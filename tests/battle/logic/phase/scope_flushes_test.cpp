// The scope flushes on the player's remembered marker state: nothing pending gives nothing, the
// chaining of each flush (a reference dump), the blind switch, the marker rules and the callbacks
// the turn-scope engine is handed.
#include "battle/logic/phase/scope_flushes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/phase/npc_phase_helpers.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/view/view_batch.h"
#include "battle/logic/view/view_fixture.h"

namespace scope_flushes_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;

// Checks the flushes that turn a pending batch into hide, marker and blind orders, the makers of
// scope orders and the callbacks that wrap them. A batch is opened on the player's blind record; a
// flush compares markers and mode with that record, appends orders, stores the mode and empties
// the batch. The record carries over from one flush to the next, so tests set it wherever the
// starting state matters. The steps in phase_steps() are shared state and can hold references to a
// test's locals, so TearDown clears them.
class ScopeFlushesTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    player_ = MakePlayer({3, 4});
  }
  void TearDown() override {
    logic::phase_steps() = {};
    ViewTest::TearDown();
  }
  logic::pc_t::blind_record_t& Blind() { return logic::get_pc(*player_).blind; }
  // A batch with one hidden figure, one object to let go and markers 7 and 9.
  logic::scoped_t Pending() {
    // The batch refers to the live record rather than a copy: the phase flush is given no unit,
    // yet the mode it stores turns up in Blind().
    logic::scoped_t batch(Blind());
    batch.hide_list.emplace_back(tovrane::gameid::UNIT_ID{5}, 0.25, figure_);
    batch.show_list.push_back(object_);
    batch.marker_ids = {7, 9};
    return batch;
  }
  static const act::toppable_t& Order(const logic::order_list& orders, std::size_t i) {
    return dynamic_cast<const act::toppable_t&>(*orders.at(i));
  }

  std::shared_ptr<unit::player_unit_t> player_;
  std::shared_ptr<int> figure_ = std::make_shared<int>(1);
  std::shared_ptr<int> object_ = std::make_shared<int>(2);
};

TEST_F(ScopeFlushesTest, NothingPendingAndTheSameBlindModeGiveNoOrder) {
  Blind().mode = 2;
  logic::order_list orders;
  logic::scoped_t batch(Blind());
  logic::flush_scope_orders(orders, batch, *player_, true, 2, false);
  // The turn end and the phase flush below both aim at mode 0, so starting from 0 keeps this half
  // free of a mode change too.
  Blind().mode = 0;
  logic::flush_turn_end_orders(orders, batch, *player_, true);
  logic::flush_phase_scope_orders(batch, orders, {}, false, 0, false);
  EXPECT_TRUE(orders.empty());
  EXPECT_FALSE(batch.marker_dirty);
}

// One reference text for every flush and both chaining forms.
TEST_F(ScopeFlushesTest, EachFlushChainsItsOrdersAsItsFormSays) {
  std::string dump;
  const logic::actor_ids actors{tovrane::gameid::UNIT_ID{11}, tovrane::gameid::UNIT_ID{12}};
  for (const bool after_all : {false, true}) {
    const std::string form = after_all ? " after all\n" : " on its own\n";
    logic::order_list orders;
    // A fresh record makes both parts of the scope flush count: mode 0 to 1 is a switch, and
    // markers 7 and 9 differ from the empty remembered set.
    Blind() = {};
    logic::scoped_t scope = Pending();
    logic::flush_scope_orders(orders, scope, *player_, after_all, 1, false);
    dump += "# flush_scope_orders" + form + order_dump::dump_orders(orders);
    orders.clear();
    // Starting in mode 1 gives the turn end something to undo; from 0 the check below would pass
    // even if nothing were stored.
    Blind() = {1, {}};
    logic::scoped_t turn_end = Pending();
    logic::flush_turn_end_orders(orders, turn_end, *player_, after_all);
    EXPECT_EQ(Blind().mode, 0);
    dump += "# flush_turn_end_orders" + form + order_dump::dump_orders(orders);
    orders.clear();
    Blind() = {};
    logic::scoped_t phase = Pending();
    logic::flush_phase_scope_orders(phase, orders, actors, after_all, 2, false);
    dump += "# flush_phase_scope_orders" + form + order_dump::dump_orders(orders);
    // A flush has to leave its batch drained in either form, or flushing it again would send the
    // same hides and markers twice.
    for (logic::scoped_t* batch : {&scope, &turn_end, &phase}) {
      EXPECT_TRUE(batch->hide_list.empty());
      EXPECT_TRUE(batch->show_list.empty());
      EXPECT_TRUE(batch->marker_ids.empty());
      EXPECT_FALSE(batch->marker_dirty);
    }
  }
  const std::string golden_path = std::string(ZERIN_TEST_DATA) + "/battle/logic/phase/scope_flushes.txt";
  // With ZERIN_UPDATE_GOLDEN set to 1 the reference is rewritten first and then read back, so such
  // a run compares the dump with itself and shows no change in the output.
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    // The stream is a temporary that closes at the end of this statement, so the read below finds
    // the whole text. Binary mode keeps the line ends byte for byte the same.
    std::ofstream(golden_path, std::ios::binary) << dump;
  }
  std::ifstream golden(golden_path, std::ios::binary);
  ASSERT_TRUE(golden.good()) << golden_path;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()), dump);
}

TEST_F(ScopeFlushesTest, AfterAllTheScopeHidesChainAndTheTurnEndHidesDoNot) {
  logic::order_list orders;
  logic::scoped_t scope = Pending();
  logic::flush_scope_orders(orders, scope, *player_, true, 0, false);
  const auto& hides = dynamic_cast<const act::hides_t&>(*orders.at(0));
  EXPECT_TRUE(hides.serial);
  EXPECT_FALSE(hides.detached);
  EXPECT_TRUE(hides.timing);
  orders.clear();
  logic::scoped_t turn_end = Pending();
  // Given the same after_all as the scope flush above, the turn end leaves serial off, so its
  // hides do not wait in the chain. The two flushes must not share one chaining rule for hides.
  logic::flush_turn_end_orders(orders, turn_end, *player_, true);
  const auto& ended = dynamic_cast<const act::hides_t&>(*orders.at(0));
  EXPECT_FALSE(ended.serial);
  EXPECT_FALSE(ended.detached);
  EXPECT_TRUE(ended.timing);
  ASSERT_EQ(ended.entries.size(), 1u);
  EXPECT_EQ(ended.entries[0].figure, 5);
  EXPECT_EQ(ended.entries[0].opacity, 0.25);
  // The entry refers to its figure through a weak pointer, so figure_ has to stay alive in the
  // fixture for lock() to return it.
  EXPECT_EQ(ended.entries[0].owner.lock(), figure_);
}

TEST_F(ScopeFlushesTest, SeeingAfterBlindIsStoredAndSwitchedOff) {
  Blind().mode = 1;
  logic::order_list orders;
  logic::scoped_t batch(Blind());
  logic::flush_scope_orders(orders, batch, *player_, false, 2, false);
  EXPECT_EQ(Blind().mode, 2);
  ASSERT_EQ(orders.size(), 1u);
  // Without after_all the order is dumped with serial 0 and detached 1; the last 0 means seeing.
  EXPECT_EQ(order_dump::dump_orders(orders), "marker_blind_t " + std::to_string(player_->id) + " [] 0 1 0 0\n");
}

// One marker rule. The remembered set changes in the rows with an empty scope alone, where it is
// cleared: sending {3, 5} over {3, 4} leaves {3, 4} in the record.
struct marker_case_t {
  const char* name;
  std::set<std::int32_t> remembered;
  std::set<std::int32_t> scope;
  // The batch's dirty mark before the flush. It makes even an empty set go out, which force by
  // itself does not.
  bool arrived_dirty;
  bool force;
  bool marker_order;
  std::set<std::int32_t> remembered_after;
};

class MarkerRuleTest : public ScopeFlushesTest, public testing::WithParamInterface<marker_case_t> {};

TEST_P(MarkerRuleTest, MarkersAreSentWhenForcedChangedOrAlreadyDirty) {
  const marker_case_t& c = GetParam();
  Blind().ids = c.remembered;
  logic::order_list orders;
  logic::scoped_t batch(Blind());
  batch.marker_ids = c.scope;
  batch.marker_dirty = c.arrived_dirty;
  // Mode 0 adds no switch order, so whatever ends up in the list is the marker order.
  logic::flush_scope_orders(orders, batch, *player_, false, 0, c.force);
  // This has to stop the test on a mismatch, since the block below reads orders[0].
  ASSERT_EQ(orders.size(), c.marker_order ? 1u : 0u) << order_dump::dump_orders(orders);
  if (c.marker_order) {
    std::set<std::int32_t> sent;
    for (const auto id : dynamic_cast<const act::marker_t&>(*orders[0]).marker) sent.insert(id);
    EXPECT_EQ(sent, c.scope);
  }
  EXPECT_EQ(Blind().ids, c.remembered_after);
  EXPECT_TRUE(batch.marker_ids.empty());
  EXPECT_FALSE(batch.marker_dirty);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MarkerRuleTest,
    testing::Values(marker_case_t{"EmptyForced", {3}, {}, false, true, false, {}},
                    marker_case_t{"EmptyArrivedDirty", {3}, {}, true, false, true, {}},
                    marker_case_t{"Same", {3, 4}, {3, 4}, false, false, false, {3, 4}},
                    marker_case_t{"SameForced", {3, 4}, {3, 4}, false, true, true, {3, 4}},
                    marker_case_t{"Changed", {3, 4}, {3, 5}, false, false, true, {3, 4}}),
    [](const testing::TestParamInfo<marker_case_t>& info) { return std::string(info.param.name); });

TEST(MarkerSets, EqualKeysAreEqualAndASizeOrKeyDifferenceDiffers) {
  EXPECT_FALSE(logic::marker_sets_differ({}, {}));
  EXPECT_FALSE(logic::marker_sets_differ({1, 5, 9}, {9, 5, 1}));
  // The first set is contained in the second, so size decides here; the next pair has equal sizes
  // and differs in 5 against 6.
  EXPECT_TRUE(logic::marker_sets_differ({1, 5}, {1, 5, 9}));
  EXPECT_TRUE(logic::marker_sets_differ({1, 5, 9}, {1, 6, 9}));
}

TEST_F(ScopeFlushesTest, TheTurnEndSendsMarkersOnlyWhenTheyChanged) {
  Blind() = {1, {3}};
  logic::order_list orders;
  logic::scoped_t batch(Blind());
  batch.marker_ids = {3};
  // Going from mode 1 to 0 is stored without an order, and marker 3 equals the remembered one, so
  // nothing is sent.
  logic::flush_turn_end_orders(orders, batch, *player_, false);
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(Blind().mode, 0);
  // The flush emptied the batch, so it can be filled again; 4 is not what the record remembers and
  // is sent without force.
  batch.marker_ids = {4};
  logic::flush_turn_end_orders(orders, batch, *player_, false);
  EXPECT_EQ(order_dump::dump_orders(orders), "marker_t " + std::to_string(player_->id) + " [] 0 1 0 1 4\n");
}

TEST_F(ScopeFlushesTest, TheScopeMakersKeepTheTokenWeakly) {
  auto token = std::make_shared<unsigned int>(3u);
  const std::unique_ptr<act::scope_t> order = logic::make_scope(*player_, 3, token, true);
  EXPECT_EQ(order->unit, player_->id);
  // The maker leaves both chaining flags off; placing the order in a chain is left to its caller.
  EXPECT_FALSE(order->serial);
  EXPECT_FALSE(order->detached);
  EXPECT_EQ(order->size_level, 3);
  EXPECT_TRUE(order->immediate);
  const std::unique_ptr<act::scope_so> suborder = logic::make_scope_so(3, token, false);
  // The order and the suborder both exist by now, so a count of 1 means that neither owns the
  // token. Its creator has to keep it alive for as long as they are to reach it.
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(suborder->target.lock(), token);
  token.reset();
  EXPECT_TRUE(order->token.expired());
  EXPECT_TRUE(suborder->target.expired());
}

TEST_F(ScopeFlushesTest, TheEngineCallbacksReachTheirFlushesAndSteps) {
  std::vector<std::string> calls;
  // The recorder takes the place of the real step, so the scope callback adds a line to calls and
  // no order to the list.
  logic::phase_steps().push_scope = [&calls](logic::order_list&, unit::unit_t& unit, std::int32_t id,
                                             const std::shared_ptr<unsigned int>&, bool flag) {
    calls.push_back("scope " + std::to_string(unit.id) + " " + std::to_string(id) + " " + std::to_string(flag));
  };
  logic::phase_steps().push_change_aura = [&calls](logic::order_list&, unit::unit_t&, bool on, std::uint8_t flag) {
    calls.push_back("aura " + std::to_string(on) + " " + std::to_string(flag));
  };
  logic::order_list orders;
  auto token = std::make_shared<unsigned int>(6u);
  logic::scope_unit_lambda(orders)(*player_, 6, token, true);
  const std::uint8_t aura_flag = 4;
  logic::aura_refresh_lambda(orders, *player_, aura_flag)(true);
  // This callback is given no flag and passes 1 to the step, whereas the refresh above hands on
  // the 4 it received.
  logic::wake_aura_lambda(orders, *player_)(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"scope " + std::to_string(player_->id) + " 6 1", "aura 1 4", "aura 0 1"}));

  // The request's blind flag decides the mode the flush stores: 1 blind, 2 seeing.
  const bool after_all = false;
  const bool force = false;
  logic::scope_request_t request{6, true};
  logic::scope_flush_lambda(orders, *player_, after_all, request, force)(logic::scoped_t(Blind()));
  EXPECT_EQ(Blind().mode, 1);
  act::action_t action;
  request.blind = false;
  logic::scope_so_unit_lambda(action)(*player_, 6, token, false);
  // The action forms write suborders to the action, so the order list still holds just the blind
  // order of the earlier flush. Mode 1 to 2 is a change, hence the second suborder.
  logic::scope_so_flush_lambda(action, after_all, request, force)(logic::scoped_t(Blind()));
  EXPECT_EQ(Blind().mode, 2);
  EXPECT_EQ(order_dump::dump_suborders(action), "scope_so 6 set 0\nmarker_blind_so 0\n");
  EXPECT_EQ(order_dump::dump_orders(orders), "marker_blind_t " + std::to_string(player_->id) + " [] 0 1 0 1\n");
  // The turn end puts the remembered mode back to 0 without a switch.
  orders.clear();
  logic::turn_end_flush_lambda(orders, *player_, after_all)(logic::scoped_t(Blind()));
  EXPECT_EQ(Blind().mode, 0);
  EXPECT_TRUE(orders.empty());
}

}  // namespace
}  // namespace scope_flushes_test
