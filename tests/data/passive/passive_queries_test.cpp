// Queries over the three passive sources, with the player's condition passives standing in on
// the active character's map, and the id patterns of passive values.
#include "data/passive/passive_queries.h"

#include "data/passive/character_passives.h"
#include "data/passive/unit_passives.h"
#include "data/state/tables/value_stores.h"
#include "passive_fixture.h"
#include "support/test_names.h"

namespace passive_queries_test {

using namespace tovrane::data;
using namespace passive_test;

namespace {

// Checks how lookups by kind combine a passive map, a map of condition entries and a list of extra
// passives. Tests fill the sources with fld_table_select and Add, then ask whether a predicate
// holds for some record or how often each record counts. On the active character's map the
// player's stored conditions stand in when none are given, so those tests first set signed value
// 0, which names the active character. The last group checks id patterns on their own, without
// tables.
const passive kCondition{30};
// Accepts whatever it is shown, so a match with it means that at least one record of the kind was
// reached.
const auto kAlways = [](const tovrane::info::passiveinf_t&) { return true; };

// The hero's own grants contain no kind 30, so each answer here depends on the condition entries
// alone.
TEST_F(PassiveTest, OnTheActiveMapWithoutAStatusStoreGivenConditionsAreIgnoredByMatches) {
  set_ivalue(0, kHero);
  const shared_passive_map active = active_character_passive_map();
  condition_passive_map conditions;
  Add(conditions, Entry(kPlain, 2.0));
  // The case depends on no status store existing yet, so it is looked for with the find call and
  // the test stops if there is one.
  ASSERT_EQ(find_status_store(), nullptr);
  EXPECT_FALSE(passive_matches(kCondition, *active, &conditions, nullptr, kAlways));
  EXPECT_EQ(collect_passives(kCondition, *active, &conditions, nullptr).size(), 1u) << "collecting still counts them";

  // Filled for the same character but a separate object: being the active map is a matter of
  // identity, not of content.
  passive_map other;
  fill_character_passives(other, kHero);
  EXPECT_TRUE(passive_matches(kCondition, other, &conditions, nullptr, kAlways)) << "another map uses them";
}

TEST_F(PassiveTest, OnTheActiveMapMissingConditionsAreThePlayers) {
  set_ivalue(0, kHero);
  Add(player_status_for_change(status_store()).conditions, Entry(kHeld, 2.0));
  const shared_passive_map active = active_character_passive_map();
  EXPECT_TRUE(passive_matches(kCondition, *active, nullptr, nullptr, kAlways));
  const passive_counts_t counts = collect_passives(kCondition, *active, nullptr, nullptr);
  EXPECT_EQ(counts, (passive_counts_t{{Record(kHeld), 1u}}));

  condition_passive_map given;
  Add(given, Entry(kPlain, 2.0));
  // The player's kHeld is missing from the result, so given conditions are not merged with the
  // stored ones.
  EXPECT_EQ(collect_passives(kCondition, *active, &given, nullptr), (passive_counts_t{{Record(kPlain), 1u}}))
      << "given conditions replace the player's";
  passive_map other;
  EXPECT_FALSE(passive_matches(kCondition, other, nullptr, nullptr, kAlways)) << "only the active map defaults";
}

// For kPlain the map gives 3 + 2 = 5 and the condition entry makes it 6; for kWhole04 the map's 1
// and two extra entries make 3. Counts are keyed by record, so grants selected twice add up.
TEST_F(PassiveTest, CountsSumByRecordAndEachSourceAddsItsEntries) {
  passive_map map;
  fld_table_select(kPlain, map, 3);
  fld_table_select(kWhole04, map, 1);
  fld_table_select(kPlain, map, 2);
  condition_passive_map conditions;
  Add(conditions, Entry(kPlain, 1.0));
  conditions.insert(kCondition, condition_passive_t{kStill, 0, nullptr, nullptr, 1.0});
  // Covers a repeated record, which counts twice, and a null record and another kind, which both
  // add nothing to kind 30.
  const append_conditions_t extra{{kCondition, Record(kWhole04)}, {kCondition, Record(kWhole04)},
                                  {kCondition, nullptr}, {passive{31}, Record(kHeld, 0)}};

  EXPECT_EQ(passive_counts(kCondition, map), (passive_counts_t{{Record(kPlain), 5u}, {Record(kWhole04), 1u}}));
  EXPECT_EQ(passive_counts_with_conditions(kCondition, map, conditions),
            (passive_counts_t{{Record(kPlain), 6u}, {Record(kWhole04), 1u}})) << "a record-less entry adds nothing";
  EXPECT_EQ(collect_passives(kCondition, map, &conditions, &extra),
            (passive_counts_t{{Record(kPlain), 6u}, {Record(kWhole04), 3u}})) << "the extra source adds 1 per entry";
  EXPECT_LT(Record(kWhole04), Record(kPlain)) << "records in table order (by grant id)";
  // Having a kind is a question about entries, not records: this record-less entry answers yes
  // although it would add nothing to a count.
  EXPECT_TRUE(maps_have_kind(passive{31}, passive_map{}, [] {
    condition_passive_map held;
    held.insert(passive{31}, condition_passive_t{kHeld, 0, nullptr, nullptr, 0.0});
    return held;
  }()));
  EXPECT_TRUE(maps_have_kind(kCondition, map, {}));
  EXPECT_FALSE(maps_have_kind(passive{31}, map, conditions));
}

TEST_F(PassiveTest, AnyPassiveAsksOncePerCountedInstanceAndMatchesStopAtTheFirstHold) {
  passive_map map;
  fld_table_select(kPlain, map, 3);
  int calls = 0;
  // The comma expression counts the call and returns false, so the search cannot end early and has
  // to ask for all 3 instances.
  EXPECT_FALSE(any_passive(kCondition, map, [&calls](const tovrane::info::passiveinf_t&) { return ++calls, false; }));
  EXPECT_EQ(calls, 3);

  condition_passive_map conditions;
  Add(conditions, Entry(kHeld, 1.0));
  const append_conditions_t extra{{kCondition, Record(kWhole04)}};
  std::vector<std::int32_t> seen;
  const auto finds_extra = [&seen](const tovrane::info::passiveinf_t& record) {
    seen.push_back(record.grant_id());
    return record.grant_id() == kWhole04;
  };
  EXPECT_TRUE(passive_matches(kCondition, map, &conditions, &extra, finds_extra));
  // The order of asking is the map, then the conditions, then the extra list. A count of 3 in the
  // map means three questions about the same record.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{kPlain, kPlain, kPlain, kHeld, kWhole04}));
}

TEST_F(PassiveTest, ConditionIdsAreSortedAndUnique) {
  condition_passive_map conditions;
  // kHeld goes in three times altogether, yet its id is listed once, and the ids come out by
  // number, not in the order added.
  for (const std::int32_t id : {kHeld, kPlain, kHeld, kWhole04}) Add(conditions, Entry(id, 1.0));
  Add(conditions, Entry(kHeld, 1.0));
  EXPECT_EQ(condition_ids(conditions), (std::vector<std::int32_t>{kWhole04, kPlain, kHeld}));
}

struct PatternCase {
  const char* name;
  std::array<std::int32_t, 3> ids;
  std::array<std::int32_t, 3> pattern;
  bool matches;
};

class IdPatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(IdPatterns, Match) {
  EXPECT_EQ(id_pattern_matches(GetParam().ids, GetParam().pattern), GetParam().matches);
}

// A positive pattern value requires that id, a negative one forbids the id of opposite sign, and
// zero asks nothing. Against 5, -7, 0 the ids 5, 8, 1 pass and 5, 7, 1 fail on the 7. INT32_MIN
// needs its own case because its opposite, 2147483648, does not fit in 32 signed bits, so plain
// negation would overflow.
const PatternCase kPatternCases[] = {
    {"zeros match anything", {3, -9, 0x7FFFFFFF}, {0, 0, 0}, true},
    {"required and excluded ids pass", {5, 8, 1}, {5, -7, 0}, true},
    {"an excluded id fails", {5, 7, 1}, {5, -7, 0}, false},
    {"a required id missing fails", {6, 8, 1}, {5, -7, 0}, false},
    {"the smallest pattern value excludes nothing it cannot name", {5, 0, 0}, {0, INT32_MIN, 0}, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, IdPatterns, ::testing::ValuesIn(kPatternCases), test_support::ByName());

}  // namespace

}  // namespace passive_queries_test
