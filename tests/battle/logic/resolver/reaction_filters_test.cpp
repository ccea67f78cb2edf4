// The resolver's passive filters, the suppression of reaction candidates, their order by rate, the
// controller's memory check and the replay of the reaction draws.
#include "battle/logic/resolver/passive_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/effect/resolver_share.h"
#include "battle/logic/support/logic_fixture.h"
#include "battle/logic/resolver/follow_up.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"

namespace reaction_filters_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
using tovrane::info::passiveinf_t;
using tovrane::Xorshift::xorshift_t;

// As an id in a granted skill list this value is the end mark: ids behind it are not read, even
// when they name known skills.
constexpr std::int32_t kUnsetId = std::numeric_limits<std::int32_t>::min();
// NaN marks a rate that is not set. Every ordered comparison with NaN is false, so code that tests
// or sorts rates has to treat it as a case of its own.
constexpr float kNoRate = std::numeric_limits<float>::quiet_NaN();

// Skills of the fixture.
constexpr std::int32_t kSkillA = 0x22000010;
constexpr std::int32_t kSkillB = 0x22000011;
constexpr std::int32_t kSkillC = 0x22000012;
// No row is written for this id, so looking it up finds no skill. The granted-skill test relies on
// that.
constexpr std::int32_t kUnknownSkill = 0x22000099;

// Conditions granting the passives under test.
enum : std::int32_t {
  kTwoMotions = 0x24000300,   // kind 0x70 twice for kSkillA: motion 7, then 9
  kBand = 0x24000301,         // kind 0x75: kSkillA outside HP share (0.3, 0.7]
  kOnceOnlyB = 0x24000302,    // kind 0x57: kSkillB once-only while kMarkA is absent
  kRolled = 0x24000303,       // kind 0x7A: kSkillC forbidden by a roll of 0.5
  kReactions = 0x24000304,    // kind 0x8C on rate 0: A 1.0, B 0.5, C 0.6, A 0.7, B 0.25
};

// Builds a passive record in memory, without the table. The kind goes to byte 12, the four
// parameters fill bytes 16 to 31 and the four rates bytes 32 to 47, the same offsets the table
// rows use in SetUp. Rates that are not passed are NaN, which differs from a rate of 0.
passiveinf_t Record(std::int32_t kind, std::array<std::int32_t, 4> params,
                    std::array<float, 4> rates = {kNoRate, kNoRate, kNoRate, kNoRate}) {
  passiveinf_t record{};
  record.set_field<std::int32_t>(12, kind);
  std::memcpy(record.bytes + 16, params.data(), sizeof params);
  std::memcpy(record.bytes + 32, rates.data(), sizeof rates);
  return record;
}

// Parameter 0 is two 16-bit halves here: the level at byte 16 and the group at byte 18. The 0
// passed to Record is therefore overwritten completely, and the ids follow as parameters 1 to 3.
// The halves must be set after Record, which would otherwise write over them.
passiveinf_t Granted(std::int16_t level, std::int16_t group, std::array<std::int32_t, 3> ids) {
  passiveinf_t record = Record(0x7E, {0, ids[0], ids[1], ids[2]});
  record.set_field<std::int16_t>(16, level);
  record.set_field<std::int16_t>(18, group);
  return record;
}

using controller_test::PlainUnit;  // not computer-controlled

// Each test runs on a small set of tables written in SetUp. Some tests grant a condition to a unit
// and query it, so the records come from btPassive. Others hand records from Record or Granted
// straight to a filter and need no unit. Candidate lists hold pointers in both cases, into the
// table or into a vector local to the test.
class ReactionFiltersTest : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    // Done here and again in TearDown, so that battle state kept outside the fixture does not pass
    // from one test to the next.
    tovrane::data::discard_battle_state();
    // Records of one condition stay next to each other, because passiveinf_run(id) hands them out
    // as one run. Their order matters too: the motion test expects 7, the first of the two, to
    // win.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kTwoMotions, 0x70).Set(16, kSkillA).Set(20, 7), Passive(kTwoMotions, 0x70).Set(16, kSkillA).Set(20, 9),
        Passive(kBand, 0x75).Set(16, kSkillA).Set(32, 0.3f).Set(36, 0.7f),
        Passive(kOnceOnlyB, 0x57).Set(16, logic_test::kMarkA).Set(20, kSkillB).Set(24, 0).Set(28, 0),
        Passive(kRolled, 0x7A).Set(16, kSkillC).Set(20, 1).Set(32, 0.5f),
        Reaction(kSkillA, 1.0f), Reaction(kSkillB, 0.5f), Reaction(kSkillC, 0.6f), Reaction(kSkillA, 0.7f),
        Reaction(kSkillB, 0.25f)}));
    // A condition needs its own row besides its passives, since granting looks it up with
    // conditioninf_find. kMarkA has a row but no passive record here: its presence alone is what
    // kOnceOnlyB asks about.
    std::vector<test_support::FldRecord> conditions;
    for (const std::int32_t id : std::vector<std::int32_t>{kTwoMotions, kBand, kOnceOnlyB, kRolled, kReactions,
                                                           logic_test::kMarkA}) {
      conditions.push_back(test_support::FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    WriteSkills({logic_test::SkillRow(kSkillA, 2), logic_test::SkillRow(kSkillB, 2), logic_test::SkillRow(kSkillC, 2)});
  }
  void TearDown() override {
    tovrane::data::discard_battle_state();
    LogicTest::TearDown();
  }

  // Sets only rate 0, so queries on these records have to ask for rate index 0, as the replay test
  // does.
  static test_support::FldRecord Reaction(std::int32_t skill, float rate) {
    return Passive(kReactions, 0x8C).Set(16, skill).Set(32, rate);
  }
  // Carries the flag 0x200 like the computer-controlled units of the band test, but has no
  // controller behind it. The unit is not entered in system.units here, so the returned pointer
  // has to be held while the unit is in use.
  std::shared_ptr<PlainUnit> Plain() {
    auto made = std::make_shared<PlainUnit>(unit::new_creation_record(
        &system, &system.shared_counter, tovrane::info::unitinf_find(unit_test::kPlainUnit), {3, 4}, 2,
        system.floor_seed, 0x200));
    return made;
  }
  // Grants by writing to the unit's conditions directly, one entry per record of the run, filed
  // under the record's kind.
  static void GrantPlain(PlainUnit& unit, std::int32_t id) {
    // The loop binds by reference because the address of the record goes into the entry. The
    // address of a loop copy would be dead after each round.
    for (const auto& record : tovrane::info::passiveinf_run(id)) {
      unit.conditions_for_change().insert(tovrane::info::passive{record.passive_kind()},
                                          {id, 0, &record, tovrane::info::conditioninf_find(id), 3.0});
    }
  }
  // Reduces candidates to their skill ids, keeping order and duplicates, so a test can check both
  // which records are left and how they are arranged.
  static std::vector<std::int32_t> Ids(const logic::reaction_candidates_t& candidates) {
    std::vector<std::int32_t> ids;
    for (const passiveinf_t* record : candidates) ids.push_back(record->param(0));
    return ids;
  }
  // Stores the addresses of the elements, so `records` must outlive the result and must not grow
  // meanwhile. A temporary vector as argument would leave dangling pointers; the tests pass named
  // locals.
  static logic::reaction_candidates_t Candidates(const std::vector<passiveinf_t>& records) {
    logic::reaction_candidates_t candidates;
    for (const passiveinf_t& record : records) candidates.push_back(&record);
    return candidates;
  }
};

// Traced for group 3: the second record gives A and B level 2 and skips the unknown id between
// them. The third raises A to 5 and stops before C. The fourth offers B level -1, which does not
// lower the 2. Each call returns false, so a query would go on to the next record.
TEST_F(ReactionFiltersTest, GrantedSkillsStopAtTheEndMarkAndKeepTheLargerLevel) {
  logic::granted_skill_map_t granted;
  const auto collect = logic::make_passive_filter_b(granted);
  // With the end mark in first place nothing is granted, and not even an empty entry for group 1
  // is created.
  EXPECT_FALSE(collect(Granted(4, 1, {kUnsetId, kSkillA, kSkillB})));
  EXPECT_TRUE(granted.empty());
  EXPECT_FALSE(collect(Granted(2, 3, {kSkillA, kUnknownSkill, kSkillB})));
  EXPECT_FALSE(collect(Granted(5, 3, {kSkillA, kUnsetId, kSkillC})));
  EXPECT_FALSE(collect(Granted(-1, 3, {kSkillB, kUnsetId, kUnsetId})));
  ASSERT_EQ(granted.size(), 1u);
  const auto& group = granted.at(3);
  ASSERT_EQ(group.size(), 2u);
  for (const auto& [skill, level] : group) EXPECT_EQ(level, skill->id() == kSkillA ? 5 : 2) << skill->id();
}

// The filter is made for rate index 1. Rates 0 and 1 of `sure` and `never` are swapped against
// each other, so reading the wrong index would collect kSkillB instead of kSkillA.
TEST_F(ReactionFiltersTest, ChanceCollectorDrawsOnlyBetweenZeroAndOne) {
  xorshift_t<32> generator(0x1234567u);
  logic::reaction_candidates_t candidates;
  const auto collect = logic::make_reaction_chance_filter(1, generator, candidates);
  const passiveinf_t sure = Record(0x8C, {kSkillA, 0, 0, 0}, {0.0f, 1.0f, kNoRate, kNoRate});
  const passiveinf_t never = Record(0x8C, {kSkillB, 0, 0, 0}, {1.0f, 0.0f, kNoRate, kNoRate});
  const passiveinf_t unset = Record(0x8C, {kSkillB, 0, 0, 0});
  EXPECT_FALSE(collect(sure));
  EXPECT_FALSE(collect(never));
  EXPECT_FALSE(collect(unset));
  // A rate of 1, a rate of 0 and an unset rate are all decided without a draw. An extra draw here
  // would shift the results of everything that uses the generator later.
  EXPECT_EQ(generator.state(), 0x1234567u);
  EXPECT_EQ(Ids(candidates), (std::vector<std::int32_t>{kSkillA}));

  const passiveinf_t half = Record(0x8C, {kSkillC, 0, 0, 0}, {0.0f, 0.5f, kNoRate, kNoRate});
  // The copy must be taken before the filter runs. It then makes the same single draw, so the
  // expected outcome is computed from the seed instead of being written down. The comparison is
  // strict: a draw equal to the rate does not collect.
  xorshift_t<32> expected = generator;
  const bool collected = 0.5 > tovrane::Xorshift::xorshift32_canonical(expected);
  EXPECT_FALSE(collect(half));
  EXPECT_EQ(generator.state(), expected.state());
  EXPECT_EQ(candidates.size(), collected ? 2u : 1u);
}

// The filter's true ends the walk over the unit's records, so the second record of the condition,
// with motion 9, is not reached.
TEST_F(ReactionFiltersTest, FirstMotionOverrideInWalkOrderWins) {
  auto unit = Unit();
  Grant(*unit, kTwoMotions);
  const logic_test::SkillRow skill(kSkillA, 2);
  // The starting motion matches neither record. An override of kind 0x70 looks at the skill, not
  // at the motion it replaces.
  act_order.motion_id = 3;
  EXPECT_TRUE(unit->test_passives(0x70, logic::make_passive_filter_d(skill.Row(), act_order)));
  EXPECT_EQ(act_order.motion_id, 7);

  // The chain replaces the current motion once per query.
  const passiveinf_t seven_to_eight = Record(0xA9, {7, 8, 0, 0});
  const passiveinf_t eight_to_nine = Record(0xA9, {8, 9, 0, 0});
  const auto chain = logic::make_passive_filter_e(act_order);
  // Parameter 0 is the motion to replace and parameter 1 the new one. The motion is 7 at this
  // point, so 8 to 9 does not match, while 7 to 8 does. Its true would end a query, which is why
  // one query cannot run on from 7 to 9.
  EXPECT_FALSE(chain(eight_to_nine));
  EXPECT_TRUE(chain(seven_to_eight));
  EXPECT_EQ(act_order.motion_id, 8);
  EXPECT_TRUE(logic::make_passive_filter_a(skill.Row())(Record(0x8B, {kSkillA, 0, 0, 0})));
  EXPECT_FALSE(logic::make_passive_filter_a(skill.Row())(Record(0x8B, {kSkillB, 0, 0, 0})));
}

// The two records differ only in the skill, so a missing kSkillA shows the band at work while
// kSkillB proves that the rest of the list is left alone. Of the tried values, 30 sits on the
// lower edge and counts as outside, 50 and 60 are inside, and 80 is above.
TEST_F(ReactionFiltersTest, HpBandSuppressesOutsideItsRange) {
  const std::vector<passiveinf_t> records = {Record(0x8C, {kSkillA, 0, 0, 0}, {0.5f}),
                                             Record(0x8C, {kSkillB, 0, 0, 0}, {0.5f})};
  for (const auto& [hp, suppressed] : {std::pair{50.0, false}, {30.0, true}, {80.0, true}, {60.0, false}}) {
    // Each case gets a new unit, so the grants of earlier rounds do not add up on one unit.
    auto unit = Unit(0x200);
    Grant(*unit, kBand);
    unit->hp = hp;
    logic::reaction_candidates_t candidates = Candidates(records);
    logic::drop_suppressed_reactions(*unit, candidates);
    const std::vector<std::int32_t> expected =
        suppressed ? std::vector<std::int32_t>{kSkillB} : std::vector<std::int32_t>{kSkillA, kSkillB};
    EXPECT_EQ(Ids(candidates), expected) << hp;
  }
  // Without the AI flag the band is not read.
  auto plain_side = Unit(0);
  Grant(*plain_side, kBand);
  // An HP of 10 is far below the band, so kSkillA would be dropped here if the band were read.
  plain_side->hp = 10.0;
  logic::reaction_candidates_t candidates = Candidates(records);
  logic::drop_suppressed_reactions(*plain_side, candidates);
  EXPECT_EQ(candidates.size(), 2u);
}

// A once-only skill is dropped when the controller remembers a use of it. A unit without a
// controller has no such memory, and for it the skill is dropped straight away. Both kSkillB
// records go, whatever their rates, because the match is by skill id.
TEST_F(ReactionFiltersTest, OnceOnlySetNeedsTheMarkOfAComputerController) {
  const std::vector<passiveinf_t> records = {Record(0x8C, {kSkillB, 0, 0, 0}, {0.5f}),
                                             Record(0x8C, {kSkillA, 0, 0, 0}, {0.5f}),
                                             Record(0x8C, {kSkillB, 0, 0, 0}, {0.9f})};
  auto plain = Plain();
  GrantPlain(*plain, kOnceOnlyB);
  logic::reaction_candidates_t candidates = Candidates(records);
  logic::drop_suppressed_reactions(*plain, candidates);
  EXPECT_EQ(Ids(candidates), (std::vector<std::int32_t>{kSkillA}));

  auto npc = Unit();
  Grant(*npc, kOnceOnlyB);
  // drop_suppressed_reactions edits the list in place, so it has to be filled again before the
  // next unit is checked.
  candidates = Candidates(records);
  logic::drop_suppressed_reactions(*npc, candidates);
  EXPECT_EQ(candidates.size(), 3u);
  // Asking about a once-only skill switches the controller's memory on, even though nothing is
  // remembered yet and nothing is dropped.
  EXPECT_TRUE(logic::get_ai(*npc).used_skills_active);
  // Entered by hand in place of a real use. The list still holds all three candidates, so the next
  // call shows the effect of the memory alone.
  logic::get_ai(*npc).used_skills.insert(kSkillB);
  logic::drop_suppressed_reactions(*npc, candidates);
  EXPECT_EQ(Ids(candidates), (std::vector<std::int32_t>{kSkillA}));

  // The condition present: the record is not taken.
  auto marked = Unit();
  Grant(*marked, kOnceOnlyB);
  Grant(*marked, logic_test::kMarkA);
  // The use is remembered here as well, so the presence of kMarkA is the only reason that all
  // three candidates stay.
  logic::get_ai(*marked).used_skills.insert(kSkillB);
  candidates = Candidates(records);
  logic::drop_suppressed_reactions(*marked, candidates);
  EXPECT_EQ(candidates.size(), 3u);
}

// Sign 1 asks for a skill that has been used, sign -1 for one that has not, and 0 asks nothing.
// The call with 0 has to come first, because a call with another sign turns used_skills_active on
// and would hide a side effect of the 0 case.
TEST_F(ReactionFiltersTest, MemoryCheckWithSignZeroTouchesNothing) {
  auto npc = Unit();
  logic::ai_t& ai = logic::get_ai(*npc);
  EXPECT_TRUE(logic::ai_memory_allows(*npc, kSkillA, 0));
  EXPECT_FALSE(ai.used_skills_active);
  EXPECT_FALSE(logic::ai_memory_allows(*npc, kSkillA, 1));
  EXPECT_TRUE(ai.used_skills_active);
  EXPECT_TRUE(logic::ai_memory_allows(*npc, kSkillA, -1));
  ai.used_skills.insert(kSkillA);
  EXPECT_TRUE(logic::ai_memory_allows(*npc, kSkillA, 1));
  EXPECT_FALSE(logic::ai_memory_allows(*npc, kSkillA, -1));
  // Without a controller there is no memory to contradict either sign, so both are allowed. This
  // differs from the once-only set, where the lack of a controller suppresses the skill.
  auto plain = Plain();
  EXPECT_TRUE(logic::ai_memory_allows(*plain, kSkillA, 1));
  EXPECT_TRUE(logic::ai_memory_allows(*plain, kSkillA, -1));
}

// The lockout has three outcomes: taken outright while the gate is clear, rolled once when the
// gate is set, and read from threat_map after that. The map is keyed by the record's parameter 0,
// here kSkillC, and a nonzero value means forbidden.
TEST_F(ReactionFiltersTest, RolledLockoutIsDecidedOncePerParameter) {
  auto npc = Unit(0x200);
  Grant(*npc, kRolled);
  logic::ai_t& ai = logic::get_ai(*npc);
  // Gate clear: taken without a roll.
  const std::uint64_t start = ai.randoms[2].state();
  EXPECT_TRUE(logic::collect_suppressions(*npc).forbidden.contains(kSkillC));
  EXPECT_EQ(ai.randoms[2].state(), start);
  EXPECT_TRUE(ai.threat_map.empty());

  ai.aux_word = 0x01;  // the gate of a unit whose first side byte is 0
  // Copied before the query, so that the same draw can be made on the side. The roll uses stream 2
  // of the controller's own generators, and the skill is forbidden when the draw is below 0.5.
  xorshift_t<64> expected = ai.randoms[2];
  const bool decided = 0.5 > tovrane::Xorshift::xorshift64_canonical(expected);
  EXPECT_EQ(logic::collect_suppressions(*npc).forbidden.contains(kSkillC), decided);
  EXPECT_EQ(ai.randoms[2].state(), expected.state());
  ASSERT_EQ(ai.threat_map.count(kSkillC), 1u);
  EXPECT_EQ(ai.threat_map.at(kSkillC) != 0, decided);

  // Later queries take the cache and draw nothing.
  ai.threat_map[kSkillC] = decided ? 0 : 1;
  EXPECT_EQ(logic::collect_suppressions(*npc).forbidden.contains(kSkillC), !decided);
  EXPECT_EQ(ai.randoms[2].state(), expected.state());

  // A unit of the party reads the second gate byte.
  auto ally = Unit(0x202);
  Grant(*ally, kRolled);
  // This is the word that made the first unit roll. Its second byte is 0, so for this unit the
  // gate counts as clear: the skill is forbidden without a roll and nothing is cached.
  logic::get_ai(*ally).aux_word = 0x01;
  EXPECT_TRUE(logic::collect_suppressions(*ally).forbidden.contains(kSkillC));
  EXPECT_TRUE(logic::get_ai(*ally).threat_map.empty());
}

// Records 2 and 5 share 0.25, and 1 and 3 share 0.5; each pair keeps its input order. The unset
// rate of 4 goes last. A bare less-than could not do that: NaN would count as equal to every rate,
// which is no valid ordering for a sort.
TEST_F(ReactionFiltersTest, RateOrderIsStableAscending) {
  const std::vector<passiveinf_t> records = {
      Record(0x8C, {1, 0, 0, 0}, {0.5f}), Record(0x8C, {2, 0, 0, 0}, {0.25f}), Record(0x8C, {3, 0, 0, 0}, {0.5f}),
      Record(0x8C, {4, 0, 0, 0}, {kNoRate}), Record(0x8C, {5, 0, 0, 0}, {0.25f})};
  logic::reaction_candidates_t candidates = Candidates(records);
  logic::sort_candidates_by_rate(candidates, 0);
  EXPECT_EQ(Ids(candidates), (std::vector<std::int32_t>{2, 5, 1, 3, 4}));
}

// Four of the five records have a rate between 0 and 1, yet the floor generator moves by exactly
// one step per call. The rolls for the single records therefore do not step it, and adding a
// reaction to a unit leaves the generator in the same state afterwards.
TEST_F(ReactionFiltersTest, ReactionDrawsReplayFromTheFloorState) {
  auto npc = Unit();
  Grant(*npc, kReactions);
  tovrane::data::generator_a() = xorshift_t<32>(0xC0FFEEu);
  xorshift_t<32> one_step(0xC0FFEEu);
  one_step.next();

  const logic::reaction_candidates_t first = logic::order_reaction_candidates(*npc, 0, tovrane::data::generator_a());
  EXPECT_EQ(tovrane::data::generator_a().state(), one_step.state());
  tovrane::data::generator_a() = xorshift_t<32>(0xC0FFEEu);
  const logic::reaction_candidates_t second = logic::order_reaction_candidates(*npc, 0, tovrane::data::generator_a());
  // The lists hold pointers into the passive table, so equality means the very same records in the
  // same order, not merely the same skills.
  EXPECT_EQ(first, second);
  EXPECT_EQ(tovrane::data::generator_a().state(), one_step.state());
  // A fatal check, because calling back() on an empty list is undefined.
  ASSERT_FALSE(first.empty());
  // The sure reaction is always there, and it comes last.
  EXPECT_EQ(first.back()->param(0), kSkillA);
  EXPECT_FLOAT_EQ(first.back()->rate(0), 1.0f);
  for (std::size_t i = 1; i < first.size(); ++i) EXPECT_LE(first[i - 1]->rate(0), first[i]->rate(0));

  // The next use starts one step further on.
  logic::order_reaction_candidates(*npc, 0, tovrane::data::generator_a());
  one_step.next();
  EXPECT_EQ(tovrane::data::generator_a().state(), one_step.state());
}

TEST_F(ReactionFiltersTest, CollectorsAndTheJoinedSkillTriggerVisitAsTold) {
  std::vector<std::int32_t> keyed;
  // Compares the key with parameter 1 and collects parameter 0. It returns false on a match too,
  // so the walk reaches every record: 11 and 13 are collected, 12 has key 6.
  const auto by_key = logic::make_key_collector(5, keyed);
  EXPECT_FALSE(by_key(Record(0x40, {11, 5, 0, 0})));
  EXPECT_FALSE(by_key(Record(0x40, {12, 6, 0, 0})));
  EXPECT_FALSE(by_key(Record(0x40, {13, 5, 0, 0})));
  EXPECT_EQ(keyed, (std::vector<std::int32_t>{11, 13}));

  // Applies when the passive's flag word is 1; the row's byte 0x51 has bit 0x10.
  logic_test::SkillRow row(kSkillA, 2);
  row.Bit(0x51, 4);
  // Stands in for the real applicability test and ignores the skill, so each record's own flag
  // word decides the outcome.
  const logic::passive_record_test_t applies = [](const tovrane::info::skillinf_t&, std::int32_t flags) {
    return (flags & 1) != 0;
  };
  std::unordered_set<std::int32_t> excluded;
  // An id is excluded when the test fails, or when bit 0x10 is set both in the record's flag word
  // and in the row. With 0x01 the test passes and the flag is missing, so 100 is left out of the
  // set.
  const auto exclusion = logic::make_exclusion_collector(row.Row(), excluded, applies);
  EXPECT_FALSE(exclusion(Record(0x41, {0x01, 100, 0, 0})));  // applies, no flag: kept
  EXPECT_FALSE(exclusion(Record(0x41, {0x00, 200, 0, 0})));  // does not apply
  EXPECT_FALSE(exclusion(Record(0x41, {0x11, 300, 0, 0})));  // applies with both flags
  EXPECT_EQ(excluded, (std::unordered_set<std::int32_t>{200, 300}));

  // The trigger sees each record with the captured values; its true ends the query.
  auto npc = Unit();
  std::vector<std::int32_t> asked;
  const logic::follow_up_trigger_t trigger = [&](const passiveinf_t& record, logic::resolver_share_t&,
                                                 unit::unit_t* second, tovrane::battle::system_t& battle) {
    EXPECT_EQ(second, npc.get());
    EXPECT_EQ(&battle, &system);
    asked.push_back(record.param(1));
    return record.param(1) == kSkillB;
  };
  // The trigger's signature asks for a share, but the lambda does not use it, so the overrides can
  // be empty.
  struct NoShare : logic::resolver_share_t {
    void check_presence(logic::status_snapshot_t&) override {}
    void test_death(act::action_t&, act::subject_t&, logic::status_snapshot_t&, logic::status_snapshot_t&,
                    bool) override {}
    void test_chained_deaths(act::action_t&, act::subject_t&, logic::status_snapshot_t&, bool) override {}
  } share;
  const auto joined = logic::make_follow_up_filter(trigger, share, npc.get(), system);
  EXPECT_FALSE(joined(Record(0xAB, {0, kSkillA, 0, 0})));
  EXPECT_TRUE(joined(Record(0xAB, {0, kSkillB, 0, 0})));
  EXPECT_EQ(asked, (std::vector<std::int32_t>{kSkillA, kSkillB}));
  // An empty trigger answers false without being called. The record is one for which the trigger
  // above returned true, and the null unit shows that it is not needed on this path.
  const logic::follow_up_trigger_t none;
  EXPECT_FALSE(logic::make_follow_up_filter(none, share, nullptr, system)(Record(0xAB, {0, kSkillB, 0, 0})));

  std::vector<std::int32_t> stepped;
  // The step's return value is passed on unchanged, so a step decides by itself whether the query
  // goes on.
  const logic::passive_collect_step_t step = [&stepped](const passiveinf_t& record) {
    stepped.push_back(record.param(0));
    return false;
  };
  EXPECT_FALSE(logic::collect_passive_filter(step)(Record(0x42, {9, 0, 0, 0})));
  EXPECT_EQ(stepped, std::vector<std::int32_t>{9});
}

TEST(ResolverFollowUps, MakersFillTheRecord) {
  // An empty pointer is enough, since the makers only fill in the entry and do not look at the
  // units.
  auto a = std::shared_ptr<unit::unit_t>();
  const logic_test::SkillRow skill(kSkillA, 2);
  const auto plain = logic::make_bare_follow_up(a, a);
  EXPECT_EQ(plain->skill, nullptr);
  EXPECT_EQ(plain->announce, 0);
  EXPECT_EQ(plain->value, 0);
  const auto reaction = logic::make_self_follow_up(a, &skill.Row(), logic::reaction_follow_up_reason);
  // The entry points at the caller's row, so the row has to live as long as the entry. The
  // announce value 0x7B is 123 in decimal, the number the retaliation tests find in the queue.
  EXPECT_EQ(reaction->skill, &skill.Row());
  EXPECT_EQ(reaction->announce, 0x7B);
}

}  // namespace
}  // namespace reaction_filters_test
