// The skill range overlay of the player's attack answered by the real target evaluation: the
// overlay lists the cells and the units the evaluation gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/bridge/bridge_fixture.h"
#include "battle/bridge/range_overlay.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/targets/target_queries.h"

namespace battle_test {
namespace {

using tovrane::horizontal_t;
using overlay_cells_t = std::vector<horizontal_t<int>>;

// The attack summary of the player leads to this skill, whose row is the single one written in
// SetUp. The request then passes from the bridge to EvaluatingLogic, which notes it and returns
// the real evaluation, and the overlay is built from that.
constexpr std::int32_t kAttackStandIn = 0x22000720;  // byte 84: the attack stands for it, foes
constexpr std::int32_t kPlainAttackRange = 0x220000F1;

// The recording logic whose range answers come from the target evaluation.
class EvaluatingLogic : public RecordingLogic {
 public:
  using RecordingLogic::RecordingLogic;
  target_evaluation_t evaluate_targets(tovrane::battle::unit::unit_t& unit, const target_query_t& query) override {
    // Called for its record of the query; its scripted answer is dropped in favour of the real
    // evaluation.
    RecordingLogic::evaluate_targets(unit, query);
    return tovrane::battle::logic::answer_target_query(unit, query);
  }
  target_evaluation_t evaluate_throw_reach(tovrane::battle::unit::unit_t& unit, std::int32_t facing,
                                           const tovrane::info::skillinf_t* effect) override {
    RecordingLogic::evaluate_throw_reach(unit, facing, effect);
    return tovrane::battle::logic::answer_throw_reach(unit, facing, effect);
  }
};

class OverlayWithLogic : public BridgeTest {
 protected:
  // The tables and the range document are in place before the player is made, and the logic is
  // exchanged before a test makes its bridge.
  void SetUp() override {
    BridgeTest::SetUp();
    WriteTable("btSkill", test_support::Fld1(88, {FldRecord(88).Set(0, kAttackStandIn).Set<std::uint8_t>(84, 0xA0)}));
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(doc, kPlainAttackRange).Facings(1, 0, {0, -1, 0, -2}, {1, -1, 2, -2}); }
    // Puts the range in a table that outlives this test, hence the reset in TearDown.
    range_test::UseDocument(doc);
    system.logic = &evaluating;
    player = MakePlayer({3, 4});
    player->dir = 4;  // down: the reach is (3, 5) and (3, 6)
  }
  // The range table is reset before the base class takes down its part, so that a later test does
  // not find this test's range.
  void TearDown() override {
    tovrane::battle::logic::test::reset_range_table();
    BridgeTest::TearDown();
  }

  std::shared_ptr<tovrane::battle::unit::unit_t> EnemyOn(horizontal_t<int> at) {
    auto enemy = MakeEnemy(1);
    // The right and lower edges are exclusive: a unit on (3, 5) has the area 3, 5, 4, 6 and covers
    // one cell.
    enemy->has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1};
    return enemy;
  }
  // Every cell the overlay marks as reach or aim, in row order.
  static overlay_cells_t Marked(const std::shared_ptr<const overlay_bundle_t>& bundle) {
    // Either list may be absent. Joining and sorting them lets a test name the marked cells
    // without knowing how they are split between reach and aim.
    overlay_cells_t cells;
    if (bundle->reach) cells.insert(cells.end(), bundle->reach->cells.begin(), bundle->reach->cells.end());
    if (bundle->aim) cells.insert(cells.end(), bundle->aim->cells.begin(), bundle->aim->cells.end());
    std::sort(cells.begin(), cells.end(), cell_order{});
    return cells;
  }
  std::shared_ptr<const overlay_bundle_t> Overlay() {
    tovrane::camp::overlay_t out;
    MakeBridge()->skill_range_overlay(&out, tovrane::info::skillinf_find(kAttackStandIn));
    // The token has no type of its own, so it is cast back. The returned pointer keeps the bundle
    // alive after the local overlay is gone.
    return std::static_pointer_cast<const overlay_bundle_t>(out.token);
  }

  EvaluatingLogic evaluating{system};
  std::shared_ptr<tovrane::battle::unit::player_unit_t> player;
};

// Asks the evaluation directly first and then through the overlay, so that a difference shows
// which side caused it.
TEST_F(OverlayWithLogic, TheAttackOverlayShowsTheEvaluatedCellsAndUnits) {
  const auto foe = EnemyOn({3, 5});
  const tovrane::battle::unit::attack_summary_t summary = player->attack_summary();
  // Built by hand to match what the bridge asks for the attack: facing 4 and no flag.
  const target_query_t query{&summary, tovrane::info::skillinf_find(kAttackStandIn), 4, false, {}};
  const target_evaluation_t evaluation = tovrane::battle::logic::answer_target_query(*player, query);
  ASSERT_EQ(evaluation.candidates.size(), 1u);
  // The range covers (3, 5) and (3, 6), but the candidate ends at the cell where the foe stands.
  EXPECT_EQ(evaluation.candidates[0].cells, (overlay_cells_t{{3, 5}}));
  ASSERT_EQ(evaluation.candidates[0].units.size(), 1u);
  EXPECT_EQ(evaluation.candidates[0].units[0], foe);

  const auto bundle = Overlay();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(Marked(bundle), (overlay_cells_t{{3, 5}}));
  ASSERT_NE(bundle->targets, nullptr);
  EXPECT_EQ(bundle->targets->cells, (overlay_cells_t{{3, 5}}));
  // The direct call above bypasses the recorder, so this one query is the overlay's.
  ASSERT_EQ(evaluating.queries.size(), 1u);
  EXPECT_TRUE(evaluating.queries[0].attack);
  EXPECT_EQ(evaluating.queries[0].skill, kAttackStandIn);
}

// The foe stands two columns beside the reached line, so the overlay must not box it, yet still
// marks where the attack would go.
TEST_F(OverlayWithLogic, AFoeOutOfReachIsNoTarget) {
  EnemyOn({5, 5});
  const auto bundle = Overlay();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->targets, nullptr);
  // Aim anyway: the evaluation's one candidate is the nearest reach cell, holding no unit.
  EXPECT_EQ(Marked(bundle), (overlay_cells_t{{3, 5}}));
}

}  // namespace
}  // namespace battle_test
