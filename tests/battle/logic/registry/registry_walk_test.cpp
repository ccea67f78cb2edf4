// The walk over the unit registry: key order, stops, nesting, the erasing of entries whose unit
// is gone, the depth on every exit; and the walks the range, target and turn code run on it.
#include "battle/logic/registry/registry_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "battle/logic/registry/registry_fixture.h"

namespace registry_test {
namespace {

using RegistryWalk = RegistryTest;

// The body returns false for each unit, so the walk runs to the end and the ids come back in
// visiting order.
std::vector<std::int32_t> WalkedIds(tovrane::battle::system_t& system) {
  std::vector<std::int32_t> ids;
  logic::for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& u) {
    ids.push_back(u->id);
    return false;
  });
  return ids;
}

TEST_F(RegistryWalk, AnEmptyRegistryAnswersFalseEverywhere) {
  EXPECT_FALSE(logic::for_each_live_unit(system, [](const auto&) { return true; }));
  // The list starts with one cell, so the size check shows both that nothing was added and that
  // the collector doesn't clear what the caller passes in.
  std::vector<horizontal_t<int>> cells{{1, 1}};
  logic::collect_unit_positions(system, cells);
  EXPECT_EQ(cells.size(), 1u);
  EXPECT_FALSE(logic::any_unit_in_condition(system));
  logic::ready_valet_t ready;
  EXPECT_FALSE(logic::find_ready_valet(system, tovrane::info::skillinf_t{}, ready));
  EXPECT_FALSE(ready.found_any || ready.matched);
  // best and found are in-out arguments: with no unit to judge they must come back as they went
  // in.
  std::uint32_t best = 0xFFFFFFFFu;
  std::shared_ptr<unit::unit_t> found;
  EXPECT_FALSE(logic::find_first_in_order(system, best, [](unit::unit_t&) { return 1; }, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(best, 0xFFFFFFFFu);
  // The outsider is made but not entered, so a walk looking for it as its reference can't meet it
  // and has to answer false.
  const auto outsider = Make(unit_test::kAlly);
  std::vector<std::shared_ptr<unit::unit_t>> sharing;
  EXPECT_FALSE(logic::collect_units_on_cell(system, *outsider, sharing));
  EXPECT_TRUE(sharing.empty());
  EXPECT_FALSE(logic::any_flagged_living_unit(system));
  EXPECT_FALSE(logic::any_unit_in_conditions(system, false));
  EXPECT_FALSE(logic::any_unit_on_cell(system, {3, 4}));
  EXPECT_FALSE(logic::any_unit_near(system, *outsider, 5));
  EXPECT_FALSE(logic::any_registry_unit(system, [](unit::unit_t&) { return true; }));
  EXPECT_EQ(logic::find_unit_by(system, [](unit::unit_t&) { return std::shared_ptr<unit::unit_t>(); }), nullptr);
  // The depth is back at zero after all these walks; a leftover count would make a later outermost
  // walk look nested.
  EXPECT_EQ(system.ally_walk_depth(), 0);
}

TEST_F(RegistryWalk, VisitsInKeyOrderAndStopsWhereTheBodySays) {
  // The keys are entered out of order, 30, 10, 20, so that entry order and key order give
  // different results.
  const auto c = Registered(30);
  const auto a = Registered(10);
  const auto b = Registered(20);
  EXPECT_EQ(WalkedIds(system), (std::vector<std::int32_t>{a->id, b->id, c->id}));
  std::vector<std::int32_t> seen;
  // The body's true ends the walk at b and becomes the walk's own answer; c, with the highest key,
  // isn't visited.
  EXPECT_TRUE(logic::for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& u) {
    seen.push_back(u->id);
    return u == b;
  }));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{a->id, b->id}));
  EXPECT_EQ(system.ally_walk_depth(), 0);
}

TEST_F(RegistryWalk, AGoneUnitIsSkippedInsideAWalkAndErasedByTheNextOutermostWalk) {
  const auto a = Registered(1);
  // The registry holds units weakly and nothing else keeps this one, so key 2 remains as an entry
  // without a unit.
  RegisterGone(2);
  const auto c = Registered(3);
  const std::int32_t c_id = c->id;
  std::vector<std::int32_t> nested;
  std::size_t entries_inside = 0;
  std::int32_t depth_inside = 0;
  // The nested walk starts while the outer one still stands on key 1. It steps over the dead key 2
  // but leaves it in place, since erasing there would change the registry under the outer walk.
  // The size is read before the outer walk goes on, hence 3 inside and 2 afterwards.
  logic::for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& u) {
    if (u == a) {
      logic::for_each_live_unit(system, [&](const std::shared_ptr<unit::unit_t>& inner) {
        nested.push_back(inner->id);
        depth_inside = system.ally_walk_depth();
        return false;
      });
      entries_inside = system.allies.size();
    }
    return false;
  });
  EXPECT_EQ(nested, (std::vector<std::int32_t>{a->id, c_id}));
  EXPECT_EQ(depth_inside, 2);
  EXPECT_EQ(entries_inside, 3u);  // the nested walk left the entry
  EXPECT_EQ(system.allies.size(), 2u);
  EXPECT_FALSE(system.allies.contains(2));
}

TEST_F(RegistryWalk, AThrowingBodyLeavesTheDepthAsItWas) {
  Registered(1);
  // The return type is spelled out because a lambda that just throws would be deduced as void,
  // while the walk needs a bool. The one registered unit is needed for the body to run at all.
  EXPECT_THROW(logic::for_each_live_unit(system, [](const auto&) -> bool { throw std::runtime_error("body"); }),
               std::runtime_error);
  EXPECT_EQ(system.ally_walk_depth(), 0);
  // The inner exception is caught inside the outer body, so the outer walk carries on. The depth
  // of 1 shows that the inner walk took back its own step and no more.
  logic::for_each_live_unit(system, [&](const auto&) {
    EXPECT_THROW(logic::for_each_live_unit(system, [](const auto&) -> bool { throw std::runtime_error("inner"); }),
                 std::runtime_error);
    EXPECT_EQ(system.ally_walk_depth(), 1);
    return false;
  });
  EXPECT_EQ(system.ally_walk_depth(), 0);
}

TEST_F(RegistryWalk, PositionsComeInRegistryOrderAndAsARowOrderedSet) {
  Registered(1, {5, 2});
  Registered(2, {1, 3});
  Registered(3, {5, 2});
  Registered(4, {2, 2});
  std::vector<horizontal_t<int>> cells;
  logic::collect_unit_positions(system, cells);
  // The list keeps key order and both units on (5, 2). The set below merges those two and sorts by
  // row before column, which puts (1, 3) last despite its lower column.
  EXPECT_EQ(cells, (std::vector<horizontal_t<int>>{{5, 2}, {1, 3}, {5, 2}, {2, 2}}));
  tovrane::battle::cell_set set;
  logic::collect_unit_position_set(system, set);
  EXPECT_EQ(std::vector<horizontal_t<int>>(set.begin(), set.end()),
            (std::vector<horizontal_t<int>>{{2, 2}, {5, 2}, {1, 3}}));
}

TEST_F(RegistryWalk, TheMarkerConditionIsFoundOnAnyUnit) {
  Registered(1);
  const auto marked = Registered(2);
  EXPECT_FALSE(logic::any_unit_in_condition(system));
  // The mark goes on the second unit, so the walk has to get past an unmarked one to find it.
  Give(*marked, kMarker);
  EXPECT_TRUE(logic::any_unit_in_condition(system));
}

TEST_F(RegistryWalk, TheFirstInOrderIsTheLowestAcceptedNumberWhateverTheRegistryOrder) {
  for (const bool lower_first : {true, false}) {
    // Both rounds reuse keys 1 and 2, so the first round's entries have to go before the allies
    // are entered with their numbers swapped.
    system.allies.clear();
    const auto first = RegisteredAlly(1, lower_first ? 3 : 5);
    const auto second = RegisteredAlly(2, lower_first ? 5 : 3);
    // Starting at the largest unsigned value lets the first number pass, as a unit has to be below
    // best to be taken. With 5 then 3, best goes to 5 and then to 3. The result comes back through
    // best and found; the false return just says that the judge didn't stop the walk.
    std::uint32_t best = 0xFFFFFFFFu;
    std::shared_ptr<unit::unit_t> found;
    EXPECT_FALSE(logic::find_first_in_order(system, best, [](unit::unit_t&) { return 1; }, found));
    EXPECT_EQ(best, 3u);
    EXPECT_EQ(found, lower_first ? std::shared_ptr<unit::unit_t>(first) : std::shared_ptr<unit::unit_t>(second));
  }
}

TEST_F(RegistryWalk, TheFirstInOrderJudgeStopsPassesOverAndKeepsTheFirstOfEqualNumbers) {
  const auto a = RegisteredAlly(1, 4);
  const auto b = RegisteredAlly(2, 4);
  const auto c = RegisteredAlly(3, 2);
  Registered(4);  // not an ally: never judged
  std::vector<std::int32_t> judged;
  std::uint32_t best = 0xFFFFFFFFu;
  std::shared_ptr<unit::unit_t> found;
  EXPECT_FALSE(logic::find_first_in_order(system, best, [&](unit::unit_t& u) {
    judged.push_back(u.id);
    return 1;
  }, found));
  EXPECT_EQ(judged, (std::vector<std::int32_t>{a->id, c->id}));  // b's 4 is not below 4
  EXPECT_EQ(found, std::shared_ptr<unit::unit_t>(c));

  // Both have to be set back, or the 2 left in best would keep a and b from being judged.
  best = 0xFFFFFFFFu;
  found.reset();
  // Judge answers: 1 takes the unit, 0 stops the walk with true, and another value such as 7
  // passes over it. Passing over a leaves best unchanged, so b's equal number still reaches the
  // judge and stops the walk with nothing found.
  EXPECT_TRUE(logic::find_first_in_order(system, best, [&](unit::unit_t& u) { return u.id == b->id ? 0 : 7; }, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(best, 0xFFFFFFFFu);
}

TEST_F(RegistryWalk, UnitsOnTheReferenceCellAreThoseBeforeIt) {
  const auto first = Registered(1, {3, 4});
  Registered(2, {6, 4});
  const auto third = Registered(3, {3, 4});
  const auto reference = Registered(4, {3, 4});
  Registered(5, {3, 4});
  std::vector<std::shared_ptr<unit::unit_t>> sharing;
  // The walk collects until it meets the reference at key 4 and ends there, so key 5 is left out
  // though it shares the cell, and so is the reference itself.
  EXPECT_TRUE(logic::collect_units_on_cell(system, *reference, sharing));
  EXPECT_EQ(sharing, (std::vector<std::shared_ptr<unit::unit_t>>{first, third}));
  sharing.clear();
  // True means that the reference was met, not that anything was collected: the first entry has no
  // units before it.
  EXPECT_TRUE(logic::collect_units_on_cell(system, *first, sharing));
  EXPECT_TRUE(sharing.empty());
}

TEST_F(RegistryWalk, AReadyValetNeedsOneHpAndMatchesItsSkill) {
  // At 0.5 HP the holder is below one, so the passive doesn't make it ready and found_any stays
  // false.
  const auto weak_holder = Registered(1, {3, 4}, 0.5);
  Give(*weak_holder, kReady);
  tovrane::info::skillinf_t skill{};
  const std::int32_t summoned = unit_test::kTempAlly;
  // The wanted unit's master id goes into the first four bytes of the skill record, where the
  // search reads it.
  std::memcpy(skill.bytes, &summoned, sizeof summoned);
  logic::ready_valet_t ready;
  EXPECT_FALSE(logic::find_ready_valet(system, skill, ready));
  EXPECT_FALSE(ready.found_any);
  EXPECT_FALSE(ready.matched);

  const auto holder = Registered(2);
  Give(*holder, kReady);
  // The two flags part here: a ready unit sets found_any, but the return value follows matched.
  EXPECT_FALSE(logic::find_ready_valet(system, skill, ready));
  EXPECT_TRUE(ready.found_any);
  EXPECT_FALSE(ready.matched);  // not an ally: holds no id

  RegisteredAlly(3, 1, unit_test::kAlly);  // master flag clear, no passive: not ready
  const auto flagged = RegisteredAlly(4, 2, unit_test::kTempAlly);
  // Cleared so that found_any and matched come from the next search and not from the one before.
  ready = {};
  // The weak holder, the plain holder and the unready ally come first in key order, so the search
  // must go on past all three to reach the matching ally at key 4.
  EXPECT_TRUE(logic::find_ready_valet(system, skill, ready));
  EXPECT_TRUE(ready.found_any);
  EXPECT_TRUE(ready.matched);
  EXPECT_TRUE(flagged->record_bit);
}

}  // namespace
}  // namespace registry_test
