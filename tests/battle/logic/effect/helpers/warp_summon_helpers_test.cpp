// The warp's widening and order of its targets, and the summons' helpers: candidate cells and
// their shuffle on the summon stream, the angle-ordered ring, the kinds' shuffle on a copy of the
// controller's generator, the ready allies, the weight sum, the cell difference and the valet
// record of a called ally.
#include "battle/logic/effect/helpers/warp_summon_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

#include "battle/logic/effect/helpers/effect_helpers_fixture.h"
#include "battle/stratum/grid.h"
#include "data/progress/valet_table.h"

namespace warp_summon_helpers_test {
namespace {

using effect_helpers_test::EffectHelpersTest;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
using logic::candidate_cell_t;
using tovrane::horizontal_t;
using Rect = tovrane::h_rect_t<int>;

// ---- The warp ----

class WarpTargets : public EffectHelpersTest {
 protected:
  void Target(const std::shared_ptr<unit::unit_t>& u) { targets.push_back(std::make_unique<logic::status_snapshot_t>(u)); }
  std::vector<unit::unit_t*> Units() const {
    std::vector<unit::unit_t*> units;
    for (const auto& target : targets) units.push_back(target->unit.get());
    return units;
  }
  logic::snapshot_list_t targets;
};

TEST_F(WarpTargets, TargetsWithoutAPartySideByteKeepTheirListAndOrder) {
  const auto a = Registered(1);
  const auto b = Registered(2);
  Registered(3);  // a living unit that is not a target is not added either
  Target(b);
  Target(a);
  logic::widen_and_order_targets(targets, system);
  EXPECT_EQ(Units(), (std::vector<unit::unit_t*>{b.get(), a.get()}));
}

TEST_F(WarpTargets, AWideningThatFindsNobodyNewLeavesTheOldOrder) {
  const auto a = Registered(1);
  const auto party = RegisteredParty(2);
  Target(party);
  Target(a);  // against registry order, yet left so
  logic::widen_and_order_targets(targets, system);
  EXPECT_EQ(Units(), (std::vector<unit::unit_t*>{party.get(), a.get()}));
}

TEST_F(WarpTargets, ThePlayerComesFirstAndIsNeverAddedTwice) {
  const auto player = MakePlayer();
  const auto b = Registered(2);
  const auto a = Registered(1);
  const auto party = RegisteredParty(3);
  Target(party);
  Target(player);
  logic::widen_and_order_targets(targets, system);
  EXPECT_EQ(Units(), (std::vector<unit::unit_t*>{player.get(), a.get(), b.get(), party.get()}));
}

TEST_F(WarpTargets, AWideningAddsThePlayerAndPutsItFirst) {
  const auto party = RegisteredParty(1);
  const auto player = MakePlayer();  // not on the registry: numbered 1 before the walk
  Target(party);
  logic::widen_and_order_targets(targets, system);
  EXPECT_EQ(Units(), (std::vector<unit::unit_t*>{player.get(), party.get()}));
}

TEST_F(WarpTargets, WithoutAPlayerTheFirstRegistryUnitComesFirst) {
  const auto party = RegisteredParty(2);
  const auto first = Registered(1);
  const auto last = Registered(3);
  Target(party);
  logic::widen_and_order_targets(targets, system);
  EXPECT_EQ(Units(), (std::vector<unit::unit_t*>{first.get(), party.get(), last.get()}));
}

TEST_F(WarpTargets, TargetsWithoutANumberGoLastAndKeepTheirOrder) {
  auto unlisted_a = Make(unit_test::kAlly, 0x02);  // not on the registry: no number
  auto unlisted_b = Make(unit_test::kAlly);
  const auto party = RegisteredParty(1);
  const auto other = Registered(2);
  Target(unlisted_b);
  Target(unlisted_a);
  Target(party);
  logic::widen_and_order_targets(targets, system);
  EXPECT_EQ(Units(), (std::vector<unit::unit_t*>{party.get(), other.get(), unlisted_b.get(), unlisted_a.get()}));
}

TEST_F(WarpTargets, AUnitBelowOneHpIsNotAdded) {
  const auto party = RegisteredParty(1);
  Registered(2, {3, 4}, 0.5);
  const auto whole = Registered(3, {3, 4}, 1.0);
  Target(party);
  logic::widen_and_order_targets(targets, system);
  EXPECT_EQ(Units(), (std::vector<unit::unit_t*>{party.get(), whole.get()}));
}

// ---- The summons' candidate cells ----

class SummonCandidates : public EffectHelpersTest {
 protected:
  static std::vector<std::shared_ptr<unit::unit_t>> Anchors(std::initializer_list<std::shared_ptr<unit::unit_t>> units) {
    return {units};
  }
};

TEST(CellFacingOrder, RowThenColumnThenFacingSigned) {
  EXPECT_TRUE(logic::cell_facing_less({5, -1, 7}, {0, 0, 0}));
  EXPECT_TRUE(logic::cell_facing_less({-2, 3, 7}, {1, 3, 0}));
  EXPECT_TRUE(logic::cell_facing_less({1, 3, -1}, {1, 3, 0}));
  EXPECT_FALSE(logic::cell_facing_less({1, 3, 2}, {1, 3, 2}));
}

TEST_F(SummonCandidates, SideBySideUnitsGiveEachTripleOnceAndACellWithTwoFacingsTwice) {
  const auto left = Registered(1, {3, 4});
  const auto right = Registered(2, {4, 4});
  const auto cells = logic::e_summon_candidates(Anchors({left, right}), 1, 0, {}, Rect{}, data::summon_stream());
  std::set<std::tuple<int, int, int>> expected;
  for (const auto& anchor : {left, right}) {
    const Rect area = anchor->area();
    for (int d = 0; d < 8; ++d) {
      const auto step = tovrane::stratum::dir_offset(d);
      for (int distance : {1, 2}) {
        expected.insert({area.left + step.dx * distance, area.top + step.dy * distance, (d + 4) % 8});
      }
    }
  }
  std::multiset<std::tuple<int, int, int>> got;
  for (const candidate_cell_t& c : cells) got.insert({c.x, c.y, c.facing});
  EXPECT_EQ(got.size(), expected.size());
  const std::set<std::tuple<int, int, int>> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct, expected);
  EXPECT_EQ(got.count({5, 4, 6}), 1u);  // two steps right of the left unit, one of the right unit
  EXPECT_EQ(got.count({4, 3, 4}), 1u);  // above the right unit, facing down
  EXPECT_EQ(got.count({4, 3, 5}), 1u);  // up-right of the left unit, facing down-left
}

TEST_F(SummonCandidates, OnlyPlaceableCellsAreShuffledAndCopiesFillUpToTheUnitCount) {
  const auto anchor = Registered(1, {3, 4});
  const auto placeable = [](const candidate_cell_t& c) { return c.y == 4; };  // the two row neighbours each side
  const auto cells = logic::e_summon_candidates(Anchors({anchor}), 1, 9, placeable, Rect{}, data::summon_stream());
  ASSERT_EQ(cells.size(), 12u);  // three shuffled copies of the four cells
  for (std::size_t copy = 0; copy < 3; ++copy) {
    std::vector<candidate_cell_t> part(cells.begin() + 4 * copy, cells.begin() + 4 * copy + 4);
    std::ranges::sort(part, logic::cell_facing_less);
    EXPECT_EQ(part, (std::vector<candidate_cell_t>{{1, 4, 2}, {2, 4, 2}, {4, 4, 6}, {5, 4, 6}})) << "copy " << copy;
  }
}

TEST_F(SummonCandidates, TheShuffleReplaysFromTheSummonStreamAndMovesOnlyIt) {
  const auto a = Registered(1, {3, 4});
  const auto b = Registered(2, {9, 9});
  Seed(data::floor_stream::summon, 0x12345678u);
  const std::uint32_t placement = StateOf(data::floor_stream::placement);
  data::floor_state_stored(data::battle_state());  // the stored form is current
  const auto first = logic::e_summon_candidates(Anchors({a, b}), 2, 40, {}, Rect{}, data::summon_stream());
  EXPECT_EQ(data::battle_state().valid, 0);  // the battle state was marked changed
  const std::uint32_t after = StateOf(data::floor_stream::summon);

  Seed(data::floor_stream::summon, 0x12345678u);
  EXPECT_EQ(logic::e_summon_candidates(Anchors({a, b}), 2, 40, {}, Rect{}, data::summon_stream()), first);
  EXPECT_EQ(StateOf(data::floor_stream::summon), after);
  EXPECT_EQ(StateOf(data::floor_stream::placement), placement);

  // The stream took the draws of two shuffles of 32 cells, and no more.
  tovrane::Xorshift::xorshift_t<32> replay(0x12345678u);
  std::vector<int> probe(32);
  logic::shuffle_cells(probe, replay);
  logic::shuffle_cells(probe, replay);
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(replay.state(), after);
}

TEST_F(SummonCandidates, WithoutAPlaceableCellAllAreKeptAndWithoutAnchorsTheOwnAreaFacesDown) {
  const auto anchor = Registered(1, {3, 4});
  const auto none = [](const candidate_cell_t&) { return false; };
  EXPECT_EQ(logic::e_summon_candidates(Anchors({anchor}), 1, 5, none, Rect{}, data::summon_stream()).size(), 16u);
  auto own = logic::e_summon_candidates({}, 1, 2, none, Rect{7, 8, 9, 9}, data::summon_stream());
  std::ranges::sort(own, logic::cell_facing_less);
  EXPECT_EQ(own, (std::vector<candidate_cell_t>{{7, 8, 4}, {8, 8, 4}}));
  Seed(data::floor_stream::summon, 99u);
  EXPECT_TRUE(logic::e_summon_candidates({}, 1, 5, {}, Rect{}, data::summon_stream()).empty());
  EXPECT_EQ(StateOf(data::floor_stream::summon), 99u);
}

TEST_F(SummonCandidates, CellsPastTheIntegerRangeAreNeverMade) {
  const auto anchor = Registered(1, {3, 4});
  static_cast<unit::has_area_t&>(*anchor).area = Rect{2147483620, 4, 2147483621, 5};
  const auto cells = logic::e_summon_candidates(Anchors({anchor}), 40, 0, {}, Rect{}, data::summon_stream());
  // Rightward cells at 40 and 41 steps leave the range; the rest stay.
  EXPECT_EQ(cells.size(), 10u);
  for (const candidate_cell_t& c : cells) EXPECT_LE(c.x, 2147483620);
}

// ---- The ring and its angles ----

TEST(AngleDelta, WrapsTheDifferenceIntoHalfAPeriodEachSide) {
  constexpr float turn = 2.0f * std::numbers::pi_v<float>;
  EXPECT_NEAR(logic::angle_delta(0.1f, 6.2f, turn), 0.1831853f, 1e-5f);
  EXPECT_NEAR(logic::angle_delta(6.2f, 0.1f, turn), -0.1831853f, 1e-5f);
  EXPECT_NEAR(logic::angle_delta(1.0f, 1.0f + turn, turn), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(logic::angle_delta(0.0f, std::numbers::pi_v<float>, turn), -std::numbers::pi_v<float>);
  EXPECT_EQ(logic::angle_delta(1.0f, 2.0f, 0.0f), 0.0f);
  EXPECT_EQ(logic::angle_delta(1.0f, 2.0f, -3.0f), 0.0f);
  EXPECT_EQ(logic::angle_delta(1.0f, 2.0f, std::nanf("")), 0.0f);
}

TEST(SummonRing, AOneCellUnitFacingUpOrdersItsRingInClassesZeroToFour) {
  const auto ring = logic::ring_cells_by_angle(Rect{5, 5, 6, 6}, 0);
  std::vector<horizontal_t<int>> order;
  std::vector<std::int32_t> classes;
  for (const auto& [key, cell] : ring) {
    order.push_back(cell);
    classes.push_back(tovrane::stratum::angle_to_direction(key));
  }
  // Up, up-left, up-right, left, right, down-left, down-right, down.
  EXPECT_EQ(order, (std::vector<horizontal_t<int>>{{5, 4}, {4, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {6, 6}, {5, 6}}));
  EXPECT_EQ(classes, (std::vector<std::int32_t>{0, 1, 1, 2, 2, 3, 3, 4}));
}

TEST(SummonRing, AOneCellUnitFacingRightStartsInFrontAndPutsTheNegativeSideFirst) {
  const auto ring = logic::ring_cells_by_angle(Rect{5, 5, 6, 6}, 2);
  std::vector<horizontal_t<int>> order;
  for (const auto& [key, cell] : ring) order.push_back(cell);
  // At a quarter and three eighths of a turn both sides lie at exactly the same distance, and
  // the negative side comes first; at an eighth, single precision puts the lower cell (6, 6) a
  // rounding step nearer than the upper one, and the keys keep that.
  EXPECT_EQ(order, (std::vector<horizontal_t<int>>{{6, 5}, {6, 6}, {6, 4}, {5, 4}, {5, 6}, {4, 4}, {4, 6}, {4, 5}}));
  std::vector<float> keys;
  for (const auto& [key, cell] : ring) keys.push_back(key);
  const auto two_steps_up = [](float key) { return std::nextafter(std::nextafter(key, 4.0f), 4.0f); };
  EXPECT_EQ(two_steps_up(keys[3]), keys[4]);  // |d| one step down and one step up
  EXPECT_EQ(two_steps_up(keys[5]), keys[6]);
  EXPECT_GT(ring.begin()->first, 0.0f);  // d = 0 is keyed one step above 0
}

TEST(SummonRing, TheRingOfALargerUnitHoldsEveryOutsideNeighbourOnce) {
  const auto ring = logic::ring_cells_by_angle(Rect{2, 2, 4, 5}, 0);  // 2 x 3 cells
  EXPECT_EQ(ring.size(), 14u);
  std::set<std::pair<int, int>> cells;
  for (const auto& [key, cell] : ring) {
    const bool inside = cell.x >= 2 && cell.x < 4 && cell.y >= 2 && cell.y < 5;
    EXPECT_FALSE(inside);
    cells.insert({cell.x, cell.y});
  }
  EXPECT_EQ(cells.size(), 14u);
  // Facing up, the two cells straight above the centre share the smallest distance: the left one
  // lies to the negative side.
  auto it = ring.begin();
  EXPECT_EQ(it->second, (horizontal_t<int>{2, 1}));
  EXPECT_EQ((++it)->second, (horizontal_t<int>{3, 1}));
}

TEST(SummonRing, AUnitWithoutAFacingKeepsTheScanOrderUnderNanKeys) {
  const auto ring = logic::ring_cells_by_angle(Rect{5, 5, 6, 6}, 8);
  std::vector<horizontal_t<int>> order;
  for (const auto& [key, cell] : ring) {
    EXPECT_TRUE(std::isnan(key));
    order.push_back(cell);
  }
  EXPECT_EQ(order, (std::vector<horizontal_t<int>>{{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}));
}

TEST(SummonRing, AnAreaOffTheFloorHasNoRing) {
  EXPECT_TRUE(logic::ring_cells_by_angle(tovrane::stratum::unset_rect, 2).empty());
}

// ---- The kinds' shuffle ----

TEST_F(EffectHelpersTest, TheKindsShuffleMovesTheControllerExactlyOneStepForAnyLength) {
  WriteMasters({ItemMaster(50, 1, 0), ItemMaster(51, 1, 0), ItemMaster(52, 1, 0), ItemMaster(53, 1, 0),
                ItemMaster(54, 1, 0)});
  for (const std::size_t length : {0u, 1u, 2u, 5u}) {
    std::vector<const tovrane::info::unitinf_t*> kinds;
    for (std::int32_t id = 54; id > 54 - static_cast<std::int32_t>(length); --id) kinds.push_back(tovrane::info::unitinf_find(id));
    tovrane::Xorshift::xorshift_t<64> controller(0x0123456789ABCDEFull);
    tovrane::Xorshift::xorshift_t<64> expected_controller = controller;
    expected_controller.discard(1);

    // The same shuffle by hand: sorted by id, then shuffled on the unmoved state.
    std::vector<const tovrane::info::unitinf_t*> expected = kinds;
    std::ranges::sort(expected, logic::unit_record_less);
    tovrane::Xorshift::xorshift_t<64> draws = controller;
    logic::shuffle_ids(expected, draws);

    const tovrane::Xorshift::xorshift_t<64> left = logic::shuffle_summon_records(kinds, controller);
    EXPECT_EQ(controller, expected_controller) << "length " << length;
    EXPECT_EQ(kinds, expected) << "length " << length;
    EXPECT_EQ(left, draws) << "length " << length;
  }
}

// ---- Allies, weights, cell sets, valet records ----

TEST_F(EffectHelpersTest, OnlyTheLastReadyAllyIsCompactedToTheFront) {
  const auto plain = Registered(1);
  const auto fallen = Registered(2, {3, 4}, 0.5);
  Give(*fallen, registry_test::kReady);  // passive 0x86 but below 1 HP
  const auto ready = Registered(3);
  Give(*ready, registry_test::kReady);
  logic::unit_ref_list allies{plain, fallen, nullptr, ready};
  const auto end = logic::remove_unready_allies(allies.begin(), allies.end());
  ASSERT_EQ(end - allies.begin(), 1);
  EXPECT_EQ(allies.front(), ready);
}

TEST_F(EffectHelpersTest, AnAllyOfAJoiningKindIsReadyWithoutThePassive) {
  const auto temp = RegisteredAlly(1, 1, unit_test::kTempAlly);
  const auto plain = RegisteredAlly(2, 2, unit_test::kAlly);
  logic::unit_ref_list allies{plain, temp};
  EXPECT_EQ(logic::remove_unready_allies(allies.begin(), allies.end()) - allies.begin(), 1);
  EXPECT_EQ(allies.front(), temp);
}

TEST(SumWeights, SumsInOrderFromZero) {
  EXPECT_EQ(logic::sum_weights(std::vector<data::weighted_t<int>>{}), 0.0);
  EXPECT_EQ(logic::sum_weights(std::vector<data::weighted_t<int>>{{1.0, 1}, {2.5, 2}, {0.25, 3}}), 3.75);
}

TEST(CellSetDifference, KeepsTheSurplusOfEachCellInRowOrder) {
  const std::vector<horizontal_t<int>> first{{1, 0}, {1, 0}, {2, 0}, {0, 1}, {5, 1}};
  const std::vector<horizontal_t<int>> second{{1, 0}, {0, 1}, {3, 1}};
  std::vector<horizontal_t<int>> out{{9, 9}};
  logic::cell_set_difference(first, second, out);
  EXPECT_EQ(out, (std::vector<horizontal_t<int>>{{9, 9}, {1, 0}, {2, 0}, {5, 1}}));
}

TEST_F(EffectHelpersTest, AValetRecordIsMadeOnlyForAKindThatMayJoin) {
  const data::level_state_t summoner{7, 9, 1234};
  EXPECT_EQ(logic::add_valet_record(0, summoner), 0);
  EXPECT_EQ(logic::add_valet_record(999, summoner), 0);  // no master record

  EXPECT_EQ(logic::add_valet_record(unit_test::kAlly, summoner), -1);
  EXPECT_FALSE(data::valet_exists(unit_test::kAlly));  // refused without a record left behind

  EXPECT_EQ(logic::add_valet_record(unit_test::kTempAlly, summoner), 1);
  ASSERT_TRUE(data::valet_exists(unit_test::kTempAlly));
  EXPECT_EQ(data::valet_record(unit_test::kTempAlly)->level, summoner);

  // A valet already in the table takes the new level state.
  const data::level_state_t later{3, 9, 40};
  EXPECT_EQ(logic::add_valet_record(unit_test::kTempAlly, later), 1);
  EXPECT_EQ(data::valet_record(unit_test::kTempAlly)->level, later);
}

}  // namespace
}  // namespace warp_summon_helpers_test
