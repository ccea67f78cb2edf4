// Condition passives over turns: the countdown and its exceptions, expiry and its report, the
// removal of a condition and the move of movable conditions to another unit.
#include "data/passive/condition_passives.h"

#include <algorithm>

#include "passive_fixture.h"
#include "support/test_names.h"

namespace condition_passives_test {

using namespace tovrane::data;
using namespace passive_test;

namespace {

// Runs the countdown, removal and transfer of condition entries on small hand-built maps, then
// checks both the map left behind and the change record returned. Ticks takes its inputs and
// expected outcome from TickCase and advances a fresh map by one turn; Moves does the same from
// MoveCase with a source and a target map. The change records carry the condition ids held before
// the call, which the removal and move tests set against the ids left afterwards. The fixture
// tables have to be written first, because Entry looks its records up in them.
struct TickCase {
  const char* name;
  std::int32_t condition;
  double turns;
  bool halve = false;
  bool hold = false;
  bool duration = false;  // the duration passive for kPlain, count 2 and rate 0.5
  bool with_condition = true;
  bool expires = false;
  double after = 0.0;  // the remaining turns of a survivor
};

class Ticks : public PassiveTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(Ticks, OneTurn) {
  const TickCase& tick = GetParam();
  condition_passive_map map;
  // With with_condition false the entry keeps its passive record but has a null condition pointer,
  // so no flags can be read for it.
  Add(map, Entry(tick.condition, tick.turns, tick.with_condition));
  passive_counts_t duration;
  // The duration record names its target condition in its parameter, hence the lookup by kPlain;
  // the 2 is how often the passive counts.
  if (tick.duration) duration[Record(kDuration, kPlain)] = 2;
  std::vector<std::int32_t> expired;
  const condition_change_t change = advance_condition_passives(map, duration, tick.halve, tick.hold, &expired);
  EXPECT_EQ(change.changed, tick.expires);
  // A wrong size ends the test here, since the next check reads element 0.
  ASSERT_EQ(map.size(), tick.expires ? 0u : 1u);
  if (!tick.expires) {
    // The tolerance is needed because 0.95 - 1.0 does not give exactly the double written as
    // -0.05.
    EXPECT_NEAR(status_set_find(map)[0].turns, tick.after, 1e-12);
  }
  // Expiry alone is not reported: kHeld is the one condition in these cases with flags2 bit 2, so
  // an expired kPlain must leave the list empty.
  const bool reported = tick.expires && tick.condition == kHeld;
  EXPECT_EQ(expired, reported ? std::vector<std::int32_t>{kHeld} : std::vector<std::int32_t>{});
}

// The plain step is 1.0. Survival is not a comparison with zero: 0.95 ends at -0.05 and stays,
// while 0.5 ends at -0.5 and goes. The kStill and held rows start at 0.0, which expires on an
// ordinary tick, so their survival shows that no step was taken.
const TickCase kTickCases[] = {
    {.name = "0.0 expires on the first tick", .condition = kPlain, .turns = 0.0, .expires = true},
    {.name = "0.95 survives one tick", .condition = kPlain, .turns = 0.95, .after = -0.05},
    {.name = "halve halves the step", .condition = kPlain, .turns = 2.0, .halve = true, .after = 1.5},
    {.name = "halve keeps 0x24000004 whole", .condition = kWhole04, .turns = 2.0, .halve = true, .after = 1.0},
    {.name = "halve keeps 0x24000039 whole", .condition = kWhole39, .turns = 2.0, .halve = true, .after = 1.0},
    {.name = "count 2 rate 0.5 makes the step 2.0", .condition = kPlain, .turns = 3.0, .duration = true, .after = 1.0},
    {.name = "duration passives of another condition change nothing", .condition = kWhole04, .turns = 3.0,
     .duration = true, .after = 2.0},
    {.name = "flags0 bit 5 never ticks", .condition = kStill, .turns = 0.0, .after = 0.0},
    {.name = "hold stops a bit 2 condition", .condition = kHeld, .turns = 0.0, .hold = true, .after = 0.0},
    {.name = "hold leaves other conditions ticking", .condition = kPlain, .turns = 2.0, .hold = true, .after = 1.0},
    {.name = "a bit 2 condition expires reported", .condition = kHeld, .turns = 0.5, .expires = true},
    {.name = "without a condition record the step is 1.0", .condition = kPlain, .turns = 2.0, .halve = true,
     .duration = true, .with_condition = false, .after = 1.0},
};
INSTANTIATE_TEST_SUITE_P(Cases, Ticks, ::testing::ValuesIn(kTickCases), test_support::ByName());

TEST_F(PassiveTest, ATickDropsRecordlessEntriesListsAnExpiryOnceAndKeepsTheIdsBefore) {
  condition_passive_map map;
  Add(map, Entry(kHeld, 0.0));
  map.insert(passive{31}, {kHeld, 0, Record(kHeld), tovrane::info::conditioninf_find(kHeld), 0.0});
  Add(map, Entry(kPlain, 5.0));
  map.insert(passive{30}, {kStill, 0, nullptr, nullptr, 9.0});
  // The list starts with an id to show that the call adds to it and does not clear it: kPlain is
  // still listed although it did not expire.
  std::vector<std::int32_t> expired{kPlain};
  const condition_change_t change = advance_condition_passives(map, {}, false, false, &expired);
  EXPECT_TRUE(change.changed);
  EXPECT_EQ(change.before, (std::vector<std::int32_t>{kPlain, kStill, kHeld}));
  EXPECT_EQ(expired, (std::vector<std::int32_t>{kPlain, kHeld})) << "sorted, each once";
  EXPECT_EQ(condition_ids(map), (std::vector<std::int32_t>{kPlain}));
  EXPECT_EQ(advance_condition_passives(map, {}, false, false, nullptr).before, std::vector<std::int32_t>{})
      << "nothing removed: no list";
}

// Removing kHeld also drops kStill because its entry has no record. The second call then finds
// nothing of either sort and reports no change.
TEST_F(PassiveTest, RemovingAConditionTakesItsEntriesAndTheRecordlessOnes) {
  condition_passive_map map;
  Add(map, Entry(kHeld, 1.0));
  Add(map, Entry(kPlain, 1.0));
  map.insert(passive{5}, {kStill, 0, nullptr, nullptr, 1.0});
  const condition_change_t change = remove_condition_passives(map, kHeld);
  EXPECT_TRUE(change.changed);
  EXPECT_EQ(change.before, (std::vector<std::int32_t>{kPlain, kStill, kHeld}));
  EXPECT_EQ(condition_ids(map), (std::vector<std::int32_t>{kPlain}));
  EXPECT_FALSE(remove_condition_passives(map, kHeld).changed);
}

struct MoveCase {
  const char* name;
  bool keep_flagged;
  std::vector<std::int32_t> moved;
};

class Moves : public PassiveTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, TakeTheMovableConditions) {
  condition_passive_map from;
  // kPlain lacks flags0 bit 6 and has to stay behind in both cases.
  for (const std::int32_t id : {kPlain, kMoving, kMovingKept}) Add(from, Entry(id, 2.0));
  condition_passive_map to;
  Add(to, Entry(kHeld, 1.0));
  const condition_move_t move = move_condition_passives(from, to, GetParam().keep_flagged);
  EXPECT_TRUE(move.moved);
  EXPECT_EQ(move.from_before, (std::vector<std::int32_t>{kPlain, kMoving, kMovingKept}));
  EXPECT_EQ(move.to_before, (std::vector<std::int32_t>{kHeld}));
  // condition_ids gives ascending ids, so the target's own kHeld is sorted in: kMoving, kHeld
  // becomes kHeld, kMoving.
  std::vector<std::int32_t> expected_to = GetParam().moved;
  expected_to.push_back(kHeld);
  std::sort(expected_to.begin(), expected_to.end());
  EXPECT_EQ(condition_ids(to), expected_to);
  // One of the three entries stays without keep_flagged, two stay with it.
  EXPECT_EQ(from.size(), 3u - GetParam().moved.size());
  EXPECT_FALSE(move_condition_passives(from, to, GetParam().keep_flagged).moved) << "nothing left to move";
}

const MoveCase kMoveCases[] = {
    {"without keep_flagged both movable conditions move", false, {kMoving, kMovingKept}},
    {"keep_flagged keeps flags0 bit 2", true, {kMoving}},
};
INSTANTIATE_TEST_SUITE_P(Cases, Moves, ::testing::ValuesIn(kMoveCases), test_support::ByName());

}  // namespace

}  // namespace condition_passives_test
