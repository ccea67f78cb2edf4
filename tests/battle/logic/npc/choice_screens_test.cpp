// The action choice's candidate screens: the removers, finders and partitions on skill rows, the
// passive-driven suppression with the controller's memory and its rolled lockout, and the filters.
#include "battle/logic/npc/choice_screens.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/support/logic_fixture.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"

namespace choice_screens_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;
using tovrane::info::skill_entry_t;

// Skills of the fixture.
enum : std::int32_t {
  kFirstOnly = 0x22000020,   // byte 77 bit 0x40
  kSecondOnly = 0x22000021,  // byte 77 bit 0x80
  // Carries both bits of byte 77, so it is dropped for situation 1 and for situation 2 alike.
  kBothSituations = 0x22000022,
  kFree = 0x22000023,        // byte 84 bit 0x80
  kForced = 0x22000024,      // byte 80 bit 0x40
  kPlain = 0x22000025,       // no bits, effect type 3
  kAttack = 0x22000026,      // second effect record of type 2
  kMarked = 0x22000027,      // byte 78 bit 0x01
  kPreferredB = 0x22000028,  // byte 84 bit 0x20, type 2
  kPreferredC = 0x22000029,  // byte 84 bit 0x10
  kPreferredE = 0x2200002A,  // byte 84 bit 0x20 and free
  kOwnRange = 0x2200002B,    // range 0x22FFFFFF
  kSkippedRange = 0x2200002C,  // range 0x22000001
  // Gets a slot in the tests but no row in the skill table, so it stands for an id whose record
  // lookup finds nothing. That differs from a candidate with a null slot, and several screens
  // treat the two differently.
  kUnknown = 0x22000099,
};

// Conditions granting the passives under test.
enum : std::int32_t {
  kBand = 0x24000310,         // kind 117: kPlain outside (0.25, 0.5]
  kOnceWhileAbsent = 0x24000311,   // kind 87: kFree once-only while kMarkA is absent
  kForbidWhileAbsent = 0x24000312,  // kind 87: kForced forbidden while kMarkA is absent
  // Opposite sense to the two above: with kMarkA absent this rule takes nothing.
  kSpareWhileAbsent = 0x24000313,  // kind 87, param2 set: kMarked forbidden while kMarkA is present
  kRolled = 0x24000314,       // kind 122: kAttack forbidden by a roll of 0.5
};

using controller_test::PlainUnit;  // not computer-controlled

// Writes small passive, condition and skill tables for every test, then builds candidates whose
// slots point into storage owned by the fixture. Tests hand these lists to the screens and compare
// the ids, or the tags where ids repeat.
class ChoiceScreensTest : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    // Battle state is discarded before the tables are written and again in TearDown, so nothing
    // one test leaves there reaches the next.
    tovrane::data::discard_battle_state();
    // For kind 87, offset 16 names the condition and 20 the skill; 24 picks whether the rule works
    // while the condition is absent (0) or present (1), and 28 picks once-only (0) or forbidden
    // (1). The floats at 32 and 36 are the band's two bounds, and for kind 122 the one at 32 is
    // the chance of the roll.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kBand, 117).Set(16, kPlain).Set(32, 0.25f).Set(36, 0.5f),
        Passive(kOnceWhileAbsent, 87).Set(16, logic_test::kMarkA).Set(20, kFree).Set(24, 0).Set(28, 0),
        Passive(kForbidWhileAbsent, 87).Set(16, logic_test::kMarkA).Set(20, kForced).Set(24, 0).Set(28, 1),
        Passive(kSpareWhileAbsent, 87).Set(16, logic_test::kMarkA).Set(20, kMarked).Set(24, 1).Set(28, 1),
        Passive(kRolled, 122).Set(16, kAttack).Set(20, 1).Set(32, 0.5f)}));
    std::vector<test_support::FldRecord> conditions;
    // The element type is spelled out because kMarkA comes from another namespace and does not
    // share the local enum's type; a plain braced list of mixed types would not deduce.
    for (const std::int32_t id : std::initializer_list<std::int32_t>{kBand, kOnceWhileAbsent, kForbidWhileAbsent,
                                                                     kSpareWhileAbsent, kRolled, logic_test::kMarkA}) {
      conditions.push_back(test_support::FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    // kAttack has two rows, type 3 at index 0 and type 2 at index 1, so a screen that reads just
    // the first record would take it for a non-attack.
    WriteSkills({SkillRow(kFirstOnly, 3).Bit(77, 6), SkillRow(kSecondOnly, 3).Bit(77, 7),
                 SkillRow(kBothSituations, 3).Bit(77, 6).Bit(77, 7), SkillRow(kFree, 3).Bit(84, 7),
                 SkillRow(kForced, 3).Bit(80, 6), SkillRow(kPlain, 3), SkillRow(kAttack, 3, 0),
                 SkillRow(kAttack, 2, 1), SkillRow(kMarked, 3).Bit(78, 0), SkillRow(kPreferredB, 2).Bit(84, 5),
                 SkillRow(kPreferredC, 3).Bit(84, 4), SkillRow(kPreferredE, 3).Bit(84, 5).Bit(84, 7),
                 SkillRow(kOwnRange, 3).Set<std::int32_t>(12, 0x22FFFFFF),
                 SkillRow(kSkippedRange, 3).Set<std::int32_t>(12, 0x22000001)});
  }
  void TearDown() override {
    tovrane::data::discard_battle_state();
    LogicTest::TearDown();
  }

  // A slot of the skill with the activation rate, kept alive by the fixture.
  const skill_entry_t* Slot(std::int32_t id, float rate = 50.0f) {
    // A deque keeps references to its elements valid when it grows at the end. In a vector a later
    // Slot call could move the entries and leave earlier candidates with dangling pointers.
    skill_entry_t& slot = slots_.emplace_back();
    slot.set_field<std::int32_t>(0, id);
    slot.set_field<float>(8, rate);
    return &slot;
  }
  // Id 0 makes a candidate with a null slot. Tags number the candidates by starting position, so
  // {kPlain, kMarked, 0} gets tags 0, 1, 2 and a test can tell where a moved one came from.
  logic::action_candidates_t Candidates(std::initializer_list<std::int32_t> ids) {
    logic::action_candidates_t list;
    std::uint8_t tag = 0;
    for (const std::int32_t id : ids) list.push_back({id == 0 ? nullptr : Slot(id), 7, tag++});
    return list;
  }
  // A candidate with a null slot shows up as 0 in the result, which is why expected lists may
  // contain 0.
  static std::vector<std::int32_t> Ids(const logic::action_candidates_t& list) {
    std::vector<std::int32_t> ids;
    for (const auto& candidate : list) ids.push_back(logic::candidate_skill_id(candidate));
    return ids;
  }
  // Removers work like std::remove_if: they close the gaps and return the new end, and the caller
  // must erase the tail. The list is taken by value, so one source list can serve several screens.
  template <class Screen>
  static std::vector<std::int32_t> Screened(logic::action_candidates_t list, Screen screen) {
    list.erase(screen(list.begin(), list.end()), list.end());
    return Ids(list);
  }
  std::shared_ptr<PlainUnit> Plain() {
    return std::make_shared<PlainUnit>(unit::new_creation_record(
        &system, &system.shared_counter, tovrane::info::unitinf_find(unit_test::kPlainUnit), {3, 4}, 2,
        system.floor_seed, 0x200));
  }
  // Attaches one passive for every table record of the condition. The condition id must also have
  // a row in btCondition, since that row is looked up here.
  static void GrantPlain(PlainUnit& unit, std::int32_t id) {
    for (const auto& record : tovrane::info::passiveinf_run(id)) {
      unit.conditions_for_change().insert(tovrane::info::passive{record.passive_kind()},
                                          {id, 0, &record, tovrane::info::conditioninf_find(id), 3.0});
    }
  }

 private:
  // Owns the entries that candidates point to, so a candidate list must not outlive the fixture.
  std::deque<skill_entry_t> slots_;
};

using IdList = std::vector<std::int32_t>;

TEST_F(ChoiceScreensTest, EmptyListPassesEveryScreenAndFindersGiveTheEnd) {
  logic::action_candidates_t empty;
  const auto b = empty.begin();
  const auto e = empty.end();
  auto npc = Unit(0x200);
  EXPECT_EQ(logic::keep_forced_candidates(b, e), e);
  EXPECT_EQ(logic::drop_situation_candidates(b, e, 1), e);
  EXPECT_EQ(logic::drop_attack_candidates(b, e), e);
  EXPECT_EQ(logic::drop_unknown_skill_candidates(b, e), e);
  EXPECT_EQ(logic::drop_zero_rate_candidates(b, e), e);
  EXPECT_EQ(logic::drop_candidate_by_id(b, e, kPlain), e);
  EXPECT_EQ(logic::find_preferred_candidate_a(b, e), e);
  EXPECT_EQ(logic::find_preferred_candidate_e(b, e), e);
  EXPECT_EQ(logic::find_ranged_candidate(b, e, *npc), e);
  EXPECT_EQ(logic::find_candidate_by_id(b, e, kPlain), e);
  EXPECT_EQ(logic::front_sure_candidates(b, e), e);
  EXPECT_EQ(logic::front_free_candidates(b, e), e);
  logic::drop_suppressed_skills(*npc, empty);
  EXPECT_TRUE(empty.empty());
}

TEST_F(ChoiceScreensTest, RemoversKeepOrderAndTheirOwnRules) {
  const auto list = Candidates({0, kFirstOnly, kSecondOnly, kBothSituations, kUnknown, kPlain});
  // Situation 1 drops skills with bit 0x80 of byte 77, situation 2 those with 0x40. The null slot
  // goes in both cases, while the unknown skill stays because it has no record to object to.
  EXPECT_EQ(Screened(list, [](auto b, auto e) { return logic::drop_situation_candidates(b, e, 1); }),
            (IdList{kFirstOnly, kUnknown, kPlain}));
  EXPECT_EQ(Screened(list, [](auto b, auto e) { return logic::drop_situation_candidates(b, e, 2); }),
            (IdList{kSecondOnly, kUnknown, kPlain}));
  // Free skills count as forced here, so kFree survives beside kForced; null and unknown
  // candidates are dropped.
  EXPECT_EQ(Screened(Candidates({kPlain, kFree, 0, kForced, kUnknown}), logic::keep_forced_candidates),
            (IdList{kFree, kForced}));
  // A type 2 effect in any record is enough: kAttack has it in its second and kPreferredB in its
  // first.
  EXPECT_EQ(Screened(Candidates({kAttack, kPlain, 0, kPreferredB, kUnknown}), logic::drop_attack_candidates),
            (IdList{kPlain, kUnknown}));
  EXPECT_EQ(Screened(Candidates({kUnknown, kPlain, 0}), logic::drop_unknown_skill_candidates), (IdList{kPlain}));
  // Id 0 matches nothing, even though a null slot reads back as id 0; the null candidate therefore
  // stays.
  EXPECT_EQ(Screened(Candidates({0, kPlain, kFree}), [](auto b, auto e) { return logic::drop_candidate_by_id(b, e, 0); }),
            (IdList{0, kPlain, kFree}));

  // Rate 0: a free skill stays, a plain or unknown one goes; the other fields travel along.
  logic::action_candidates_t rates = {{Slot(kFree, 0.0f), 1, 2}, {Slot(kPlain, 0.0f), 3, 4},
                                      {Slot(kPlain, 0.5f), 5, 6}, {Slot(kUnknown, -1.0f), 7, 8}};
  rates.erase(logic::drop_zero_rate_candidates(rates.begin(), rates.end()), rates.end());
  // The kPlain left is the third entry, rate 0.5, not the second with rate 0; its value 5 and tag
  // 6 prove that below.
  EXPECT_EQ(Ids(rates), (IdList{kFree, kPlain}));
  // The record is byte-packed: its value is compared as a copy, since a reference to it (as
  // EXPECT_EQ takes) would be misaligned.
  EXPECT_EQ(std::int32_t{rates[1].value}, 5);
  EXPECT_EQ(rates[1].tag, 6);
}

TEST_F(ChoiceScreensTest, FindersLookAtTheFirstRecord) {
  // The order is deliberate: kPreferredE stands before kPreferredB and shares bit 0x20 with it, so
  // finder b reaches index 6 only by checking more than that bit. Likewise finder e must pass the
  // free kFree at 3 to reach 4.
  auto list = Candidates({0, kUnknown, kPlain, kFree, kPreferredE, kPreferredC, kPreferredB, kMarked});
  const auto at = [&list](auto found) { return found == list.end() ? -1 : static_cast<int>(found - list.begin()); };
  EXPECT_EQ(at(logic::find_preferred_candidate_a(list.begin(), list.end())), 7);
  EXPECT_EQ(at(logic::find_preferred_candidate_b(list.begin(), list.end())), 6);
  EXPECT_EQ(at(logic::find_preferred_candidate_c(list.begin(), list.end())), 5);
  EXPECT_EQ(at(logic::find_preferred_candidate_d(list.begin(), list.end())), 6);
  EXPECT_EQ(at(logic::find_preferred_candidate_e(list.begin(), list.end())), 4);
  EXPECT_EQ(at(logic::find_candidate_by_id(list.begin(), list.end(), kFree)), 3);
  EXPECT_EQ(at(logic::find_candidate_by_id(list.begin(), list.end(), 0)), -1);

  auto npc = Unit(0x200);
  auto ranged = Candidates({0, kUnknown, kSkippedRange, kPlain});
  // Null, unknown and the skipped range are all passed over, which leaves kPlain at index 3.
  EXPECT_EQ(logic::find_ranged_candidate(ranged.begin(), ranged.end(), *npc) - ranged.begin(), 3);
  // The unit's own range resolves through its default action record.
  auto own = Candidates({kOwnRange, kPlain});
  // Whether the unit's own range is skipped depends on its data, so the expected index is worked
  // out from the resolved record: 1 if it is the skipped range, otherwise 0.
  const bool own_skipped = npc->refresh_passive_flag().kind == 0x22000001;
  EXPECT_EQ(logic::find_ranged_candidate(own.begin(), own.end(), *npc) - own.begin(), own_skipped ? 1 : 0);
}

TEST_F(ChoiceScreensTest, PartitionsMoveTheirCandidatesForward) {
  logic::action_candidates_t sure = {{Slot(kPlain, 50.0f), 0, 0}, {Slot(kFree, 100.0f), 0, 1},
                                     {Slot(kPlain, 100.0f), 0, 2}, {nullptr, 0, 3}, {Slot(kUnknown, 100.0f), 0, 4}};
  const auto split = logic::front_sure_candidates(sure.begin(), sure.end());
  // Rate 100 alone is not enough: the free, null and unknown candidates are left out, as is kPlain
  // at rate 50. The tag is checked next because both kPlain entries have the same id.
  ASSERT_EQ(split - sure.begin(), 1);
  EXPECT_EQ(sure.front().tag, 2);

  auto marked = Candidates({kPlain, kMarked, 0, kFree, kMarked});
  EXPECT_EQ(logic::front_marked_candidates(marked.begin(), marked.end()) - marked.begin(), 2);
  // The partition is stable on both sides: the marked pair keeps tags 1 then 4, and the rest stay
  // in their old order.
  EXPECT_EQ(Ids(marked), (IdList{kMarked, kMarked, kPlain, 0, kFree}));
  EXPECT_EQ(marked[0].tag, 1);
  EXPECT_EQ(marked[1].tag, 4);

  auto free = Candidates({kPlain, kFree, kUnknown, kPreferredE});
  EXPECT_EQ(logic::front_free_candidates(free.begin(), free.end()) - free.begin(), 2);
  EXPECT_EQ(Ids(free), (IdList{kFree, kPreferredE, kPlain, kUnknown}));
  logic::reverse_candidates(free.begin(), free.end());
  EXPECT_EQ(Ids(free), (IdList{kUnknown, kPlain, kPreferredE, kFree}));

  auto npc = Unit(0x200);
  npc->dir = 5;
  std::vector<std::int32_t> directions = {1, 5, 3, 5};
  // Both entries equal to the unit's direction 5 move to the front, so the split is at 2.
  EXPECT_EQ(logic::front_facing_direction(directions.begin(), directions.end(), *npc) - directions.begin(), 2);
  EXPECT_EQ(directions[0], 5);
  EXPECT_EQ(directions[1], 5);
}

TEST_F(ChoiceScreensTest, ShuffleOfTwoCandidatesDrawsOnce) {
  auto list = Candidates({kPlain, kFree});
  tovrane::Xorshift::xorshift_t<64> generator(0x1234567u);
  tovrane::Xorshift::xorshift_t<64> expected = generator;
  // A copy of the generator is stepped once to predict the draw. An even number swaps the pair, an
  // odd one leaves it, and the equal states show that exactly one step was taken.
  const std::uint32_t e = static_cast<std::uint32_t>(expected.next());
  logic::shuffle_action_candidates(list, generator);
  EXPECT_EQ(generator.state(), expected.state());
  EXPECT_EQ(Ids(list), e % 2 == 0 ? (IdList{kFree, kPlain}) : (IdList{kPlain, kFree}));
}

TEST_F(ChoiceScreensTest, HpBandForbidsOutsideItsInterval) {
  // The lower bound is open and the upper closed. With a full hp of 100, 50 gives 0.5 and is kept,
  // 25 gives 0.25 and is forbidden, and 60 gives 0.6 and is forbidden. kFree is not named by the
  // passive and stays throughout.
  for (const auto& [hp, kept] : {std::pair{50.0, true}, {25.0, false}, {60.0, false}}) {
    auto npc = Unit(0x200);
    Grant(*npc, kBand);
    npc->hp = hp;
    auto list = Candidates({kPlain, kFree});
    logic::drop_suppressed_skills(*npc, list);
    EXPECT_EQ(Ids(list), kept ? (IdList{kPlain, kFree}) : (IdList{kFree})) << hp;
  }
}

TEST_F(ChoiceScreensTest, ConditionLockoutsForbidOrAllowOnce) {
  auto plain = Plain();
  for (const std::int32_t id : {kOnceWhileAbsent, kForbidWhileAbsent, kSpareWhileAbsent}) GrantPlain(*plain, id);
  auto list = Candidates({kFree, kForced, kMarked, kPlain});
  // Without a controller there is no memory of used skills, so the once-only rule cannot wait for
  // a first use.
  logic::drop_suppressed_skills(*plain, list);
  // kForced forbidden, kFree once-only (at once for a unit without a controller), kMarked spared.
  EXPECT_EQ(Ids(list), (IdList{kMarked, kPlain}));

  auto npc = Unit();
  for (const std::int32_t id : {kOnceWhileAbsent, kForbidWhileAbsent, kSpareWhileAbsent}) Grant(*npc, id);
  logic::ai_t& ai = logic::get_ai(*npc);
  list = Candidates({kFree, kForced, kMarked, kPlain});
  logic::drop_suppressed_skills(*npc, list);
  EXPECT_EQ(Ids(list), (IdList{kFree, kMarked, kPlain}));
  // The first pass leaves kFree in and turns on the tracking of used skills; only after the id
  // enters used_skills does the next pass drop it.
  EXPECT_TRUE(ai.used_skills_active);
  ai.used_skills.insert(kFree);  // the unit used it
  logic::drop_suppressed_skills(*npc, list);
  EXPECT_EQ(Ids(list), (IdList{kMarked, kPlain}));

  // The condition present: the spared rule forbids, the others take nothing.
  auto marked = Unit();
  for (const std::int32_t id : std::initializer_list<std::int32_t>{kOnceWhileAbsent, kForbidWhileAbsent, kSpareWhileAbsent,
                                                                     logic_test::kMarkA}) {
    Grant(*marked, id);
  }
  // The list is rebuilt because earlier passes removed candidates from it.
  list = Candidates({kFree, kForced, kMarked, kPlain});
  logic::drop_suppressed_skills(*marked, list);
  EXPECT_EQ(Ids(list), (IdList{kFree, kForced, kPlain}));
}

TEST_F(ChoiceScreensTest, IdSetScreenMarksTheMemoryEvenWhenEmpty) {
  auto npc = Unit();
  logic::ai_t& ai = logic::get_ai(*npc);
  auto list = Candidates({kFree, kPlain});
  // Mode 0 drops the listed ids outright and leaves the tracking flag alone.
  logic::screen_candidates_by_id_sets(list, 0, *npc, {kFree});
  EXPECT_FALSE(ai.used_skills_active);
  EXPECT_EQ(Ids(list), (IdList{kPlain}));
  list = Candidates({kFree, kPlain});
  // Mode 1 turns the tracking flag on even with an empty id set, so that later uses can be
  // remembered.
  logic::screen_candidates_by_id_sets(list, 1, *npc, {});
  EXPECT_TRUE(ai.used_skills_active);
  ai.used_skills.insert(kPlain);
  // Mode -1 works the other way round: a listed skill is dropped until it has been used. kPlain is
  // in used_skills and stays, kFree is not and goes.
  logic::screen_candidates_by_id_sets(list, -1, *npc, {kFree, kPlain});
  EXPECT_EQ(Ids(list), (IdList{kPlain}));

  // Kind 141 through filter g: every record's param0 collected.
  std::set<std::int32_t> ids;
  const auto collect = logic::make_passive_filter_g(ids);
  tovrane::info::passiveinf_t record{};
  record.set_field<std::int32_t>(16, kPlain);
  // The filter returns false although it stored the id; its result is the set filled through the
  // reference, so ids must outlive it.
  EXPECT_FALSE(collect(record));
  EXPECT_EQ(ids, (std::set<std::int32_t>{kPlain}));
  record.set_field<std::int32_t>(20, kFree);
  std::int32_t named = kFree;
  // kFree sits at offset 20 and kPlain at 16, so this match comes from the second parameter.
  EXPECT_TRUE(logic::make_passive_filter_c(&named)(record));
  named = kPlain;
  EXPECT_FALSE(logic::make_passive_predicate(&named)(record));
  // An empty callback is accepted and matches nothing.
  EXPECT_FALSE(logic::make_passive_filter_f(nullptr)(record));
  EXPECT_TRUE(logic::make_passive_filter_f([](const tovrane::info::passiveinf_t&) { return true; })(record));
}

TEST_F(ChoiceScreensTest, RolledLockoutIsDrawnOnceAndRepeatsForTheSameSeed) {
  std::vector<IdList> outcomes;
  // Each pass uses a new unit with an empty memory, so the roll is really made twice from the same
  // seed.
  for (int pass = 0; pass < 2; ++pass) {
    auto npc = Unit(0x200);
    Grant(*npc, kRolled);
    logic::ai_t& ai = logic::get_ai(*npc);
    ai.aux_word = 0x01;
    ai.randoms[2] = tovrane::Xorshift::xorshift_t<64>(0xABCDEFu);
    auto list = Candidates({kAttack, kPlain});
    logic::drop_suppressed_skills(*npc, list);
    const std::uint64_t after = ai.randoms[2].state();
    // The outcome is stored under the skill id whichever way the roll went.
    ASSERT_EQ(ai.threat_map.count(kAttack), 1u);
    // A fresh list is needed: if the roll forbade kAttack, the first one no longer contains it and
    // could not show the cached result.
    auto again = Candidates({kAttack, kPlain});
    logic::drop_suppressed_skills(*npc, again);
    EXPECT_EQ(ai.randoms[2].state(), after);  // cached: no second draw
    EXPECT_EQ(Ids(again), Ids(list));
    outcomes.push_back(Ids(list));
  }
  // Either outcome is acceptable at a chance of 0.5; what matters is that both passes agree.
  EXPECT_EQ(outcomes[0], outcomes[1]);
}

}  // namespace
}  // namespace choice_screens_test
