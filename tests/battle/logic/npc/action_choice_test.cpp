// The action choice of a computer-controlled unit on a small floor with a probe attack: a seeded
// enemy beside the player attacks it through the resolver in the same facing every time, with
// generators 2 and 3 one step further; the move modes; a valet with no foe in reach; the chained
// follow-up pick and the follow-ups of a unit that fell; the passive replacements, once-only skills,
// percentages and basic-skill order; an action that reaches no one; a restored controller; the
// directed search with a unit held in a hug; the groups by unit count and by target kind; the kind groups.
#include "battle/logic/npc/action_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controller_store.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/npc/target_search.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/warp/warpable.h"
#include "battle/unit/hug.h"
#include "data/state/state_fixture.h"
#include "data/info/floor_records.h"
#include "support/golden_text.h"

namespace action_choice_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using logic_test::EffectRowId;
using logic_test::SkillRow;
using test_support::FldRecord;

// The ids only have to agree among the rows a test writes: a skill row names a range row by id,
// and EffectRowId(kSkill) gives the id of the effect row that belongs to kSkill. A test that needs
// a skill must write its row through UseSkills first.
constexpr std::int32_t kSkill = 0x13000050;
constexpr std::int32_t kFollowA = 0x13000052;
constexpr std::int32_t kFollowB = 0x13000053;
constexpr std::int32_t kBlindA = 0x13000054;  // reach nothing
constexpr std::int32_t kBlindB = 0x13000055;
constexpr std::int32_t kBasicA = 0x13000056;  // basic foe attacks of classes A and B
constexpr std::int32_t kBasicB = 0x13000057;
// Each of these ids is used twice, as the id of a passive row and as the id of the condition that
// grants it. UsePassiveRows builds the second from the first, so Hold(unit, kForgets) is enough to
// give the unit passive 93.
constexpr std::int32_t kForgets = 0x24000300;  // conditions granting passives 93, 98 and 123
constexpr std::int32_t kOpening = 0x24000301;
constexpr std::int32_t kReplaces = 0x24000302;
constexpr std::int32_t kOnceOnly = 0x24000303;  // conditions granting passives 141 and 93
constexpr std::int32_t kPercent = 0x24000304;
constexpr std::int32_t kPairsBasics = 46;  // a unit master with byte 74 bit 4 (the class-B pass)
constexpr std::int32_t kExempt = 47;       // a unit master with byte 69 bit 6 (exempt from the screens)
constexpr std::int32_t kResistingKindA = 111;  // two unit masters of one tens (their resistance table)
constexpr std::int32_t kResistingKindB = 112;
// SetUp writes no range under this id, which is what makes the Blind rows fail their search.
// Adding such a range would turn every "finds no facing" expectation around.
constexpr std::int32_t kNoRange = 0x22000099;
constexpr std::int32_t kAdjacent = 0x22000010;  // the eight neighbours, facing-free
constexpr std::int32_t kAhead = 0x22000011;     // the neighbour in the facing
constexpr std::int32_t kOwnCell = 0x22000012;   // the unit's own cell
constexpr std::int32_t kLine = 0x22000013;      // three cells ahead

// Stands in for the effect of a probed skill: it counts its applications and leaves the subject
// unchanged, so a target hit in one round is in the same state for the next. Both members are
// references into the fixture, which must therefore outlive each probe.
class Probe : public logic::action_t {
 public:
  Probe(act::action_t& act, logic::status_snapshot_t& user, logic::shared_set_t& shared,
        logic::action_context_t& request, const tovrane::info::skillinf_t& row, int& applied,
        const std::function<void()>& on_apply)
      : action_t(act, user, shared, request, row, nullptr), applied_(applied), on_apply_(on_apply) {}
  bool apply(act::subject_t&, logic::status_snapshot_t&, const logic::snapshot_list_t&) override {
    // The count goes up before the callback runs, so a callback that fells the acting unit still
    // leaves its own application counted.
    ++applied_;
    if (on_apply_) on_apply_();
    return true;
  }

 private:
  int& applied_;
  // Held by reference, so the probe runs whatever the fixture's on_apply contains at the moment of
  // application, not what it contained when the probe was made.
  const std::function<void()>& on_apply_;
};

// A test writes its rows with UseSkills and, if needed, UsePassiveRows, places a unit with Npc,
// hands it skills with GiveSkills, runs Choose, and reads the outcome, the orders and the
// controller's generators. Tests of the search alone call search_target_and_facing directly. The
// orders pile up over several calls of Choose, so a loop that reads First() clears them in each
// round.
class ActionChoice : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // The room spans x 1 to 7 and y 1 to 6 inside a ring of wall. Tests count on that edge: from
    // (4, 4) the third cell south is (4, 7), already wall.
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#########", "#1111111#", "#1111111#", "#1111111#",
                                                             "#1111111#", "#1111111#", "#1111111#", "#########"}));
    // Offsets are pairs of x and y with y growing southward, so {0, -1} is the cell to the north.
    // Facings takes one list for the straight facing 0 and one for the diagonal facing 1. Facings
    // count clockwise from north: 2 is east, 4 south, 6 west.
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAdjacent).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    { range_test::RangeWriter(ranges, kAhead).Facings(1, 0, {0, -1}, {1, -1}); }
    { range_test::RangeWriter(ranges, kOwnCell).Shape(1, 0, {0, 0}); }
    { range_test::RangeWriter(ranges, kLine).Facings(1, 0, {0, -1, 0, -2, 0, -3}, {1, -1, 2, -2, 3, -3}); }
    range_test::UseDocument(ranges);
    // The maker answers for the four probed ids and gives nullptr for any other, kFollowB and the
    // blind skills included. It captures the fixture, so TearDown has to take it out again before
    // the fixture is destroyed.
    logic::test::extra_effect_maker() = [this](act::action_t& act, logic::status_snapshot_t& user,
                                               logic::shared_set_t& shared, logic::action_context_t& request,
                                               const tovrane::info::skillinf_t& row,
                                               const tovrane::info::skillinf_t*) -> std::unique_ptr<logic::action_t> {
      if (row.id() != kSkill && row.id() != kBasicA && row.id() != kBasicB && row.id() != kFollowA) return nullptr;
      return std::make_unique<Probe>(act, user, shared, request, row, applied, on_apply);
    };
    // The player stands at (3, 3) facing east. Most tests put their enemy at (4, 3), so the facing
    // toward the player is 6, which differs from the 0 a new test facing usually starts with.
    player->has_area_t::area = {3, 3, 4, 4};
    player->dir = 2;
    player->pc = std::make_shared<logic::pc_t>();
  }
  void TearDown() override {
    // A test may have pointed this at a floor record on its own stack, which is gone by now. It is
    // cleared before the base class tears down the rest, so nothing there can read the dead
    // record.
    system.floor_mode.record = nullptr;
    logic::test::extra_effect_maker() = nullptr;
    logic::test::reset_range_table();
    logic::usability_runner() = {};
    EffectTest::TearDown();
  }
  // A foe attack (not basic) on the adjacent range.
  static SkillRow Attack() {
    // Byte 84 holds the side flags: 0x20 makes this a foe skill, where the ally skills further
    // down write 0x10. Field 12 is the range id and field 16 the target kind, 0 here.
    SkillRow row(kSkill, 2);
    row.Set<std::int32_t>(12, kAdjacent).Set<std::int32_t>(16, 0).Set<std::uint8_t>(84, 0x20);
    return row;
  }
  // The two resisting kinds are plain records. Their resistance comes from a passive row that the
  // test of condition skills writes later, under the id 112.
  std::vector<FldRecord> ExtraMasters() const override {
    return {UnitRecord(kPairsBasics, 100.0f).Set<std::uint8_t>(74, 0x10),
            UnitRecord(kExempt, 100.0f).Set<std::uint8_t>(69, 0x40), UnitRecord(kResistingKindA, 100.0f),
            UnitRecord(kResistingKindB, 100.0f)};
  }
  // A basic foe attack on the adjacent range: class A, or class B.
  static SkillRow Basic(std::int32_t id) {
    SkillRow row(id, 2);
    row.Set<std::int32_t>(12, kAdjacent).Set<std::int32_t>(16, 0).Set<std::uint8_t>(84, 0x20);
    // Set writes the whole of byte 84, so the single bit has to be added after it. With the order
    // turned round the class-A mark would be overwritten by 0x20. Class B is marked in another
    // byte.
    if (id == kBasicA) row.Bit(84, 7);
    if (id == kBasicB) row.Bit(80, 6);
    return row;
  }
  // The passive rows, each granted by the condition of its id.
  void UsePassiveRows(const std::vector<FldRecord>& passives) {
    std::vector<FldRecord> conditions;
    for (const FldRecord& passive : passives) {
      std::int32_t grant = 0;
      // The id is the first four bytes of the record. It becomes field 0 of a new condition row,
      // which ties the passive to a condition of the same id.
      std::memcpy(&grant, passive.Bytes().data(), sizeof grant);
      conditions.push_back(FldRecord(54).Set(0, grant));
    }
    WriteTable("btPassive", test_support::Fld1(48, passives));
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
  }
  // Passive 93; passive 98 opening with the attack for sure; passive 123 (mode 0) replacing
  // kBlindA by the attack at rate 100.
  void UsePassives() {
    // In the row of passive 123, field 20 names the skill taken out, 24 the one put in and 32 its
    // rate in percent. Field 36 would hold the mode and stays 0. For passive 98, field 32 is a
    // chance from 0 to 1, so 1.0 is certain.
    UsePassiveRows({Passive(kForgets, 93, 0), Passive(kOpening, 98, kSkill).Set(32, 1.0f),
                    Passive(kReplaces, 123, 0).Set(20, kBlindA).Set(24, kSkill).Set(32, 100.0f)});
  }
  // A foe attack whose range has no entry: its search finds no facing.
  static SkillRow Blind(std::int32_t id) {
    SkillRow row(id, 2);
    row.Set<std::int32_t>(12, kNoRange).Set<std::uint8_t>(84, 0x20);
    return row;
  }
  // Replaces the whole skill table rather than adding to it. A row pointer found earlier belongs
  // to the old table, which is why the tests call skillinf_find again after each UseSkills.
  void UseSkills(const std::vector<SkillRow>& rows) {
    std::vector<FldRecord> records;
    for (const SkillRow& row : rows) records.push_back(row.Record());
    WriteTable("btSkill", test_support::Fld1(88, records));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
  // The unit's usable skills (id, rate in percent) with the reach value.
  void GiveSkills(unit::unit_t& of, const std::vector<std::pair<std::int32_t, float>>& skills, std::int32_t reach) {
    auto list = std::make_unique<unit::skill_slots_t>();
    for (const auto& [id, rate] : skills) {
      tovrane::info::skill_entry_t& entry = entries.emplace_back();
      entry.set_field<std::int32_t>(0, id);
      entry.set_field<float>(8, rate);
      list->slots.push_back({&entry, 0, true});
    }
    // The reach value decides whether a unit tries its skills at all: the tests give 3 to enemies
    // and 2 to the valet, and 0 where the ordinary path must find no one.
    list->summary = reach;
    of.skills.list = std::move(list);
  }
  // Runs one whole choice with a fresh warp state and no release callback. The player is passed in
  // even when the choosing unit is the valet. The minimum is the list size from which the last
  // used skill is left out.
  std::int32_t Choose(unit::npc_unit_t& who, std::int32_t move_mode = 0, std::int32_t minimum = 2) {
    logic::warpable_t warp;
    return logic::choose_npc_action(orders, &made, who, player.get(), move_mode, warp, false, nullptr, minimum);
  }
  // The act order's choice-related fields, one per line, then its suborders.
  static std::string Dump(const act::action_t& action) {
    const auto rect = [](const tovrane::h_rect_t<int>& r) {
      return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
             std::to_string(r.bottom);
    };
    std::string out = "skill " + std::to_string(action.skill.id()) + "\nresult " + std::to_string(action.result) +
                      "\ndirection " + std::to_string(action.direction) + "\nuser_area " + rect(action.user_area) +
                      "\ntarget_area " + rect(action.target_area) + "\ngiven_target " +
                      std::to_string(action.given_target) + "\n";
    for (const auto& cell : action.focus_cells) out += "focus " + std::to_string(cell.x) + " " + std::to_string(cell.y) + "\n";
    for (const act::subject_t& subject : action.subjects) {
      out += "subject " + std::to_string(static_cast<std::int64_t>(subject.unit)) + " result " +
             std::to_string(subject.result) + "\n";
    }
    return out + order_dump::dump_suborders(action);
  }
  // Gives nullptr for an empty list and also when the front order is not an action, so callers
  // assert the result before using it. It shows the oldest action in the list, not the latest.
  std::shared_ptr<act::action_t> First() const {
    return orders.empty() ? nullptr : std::dynamic_pointer_cast<act::action_t>(orders.front());
  }

  // The slots keep raw pointers to these entries. A deque leaves existing elements in place when
  // emplace_back adds more; a vector could move them and leave the slots of earlier units
  // dangling.
  std::deque<tovrane::info::skill_entry_t> entries;
  int applied = 0;
  std::function<void()> on_apply;  // run by each probe application
  logic::order_list orders;
  std::shared_ptr<act::action_t> made;
};

// Both rounds start from the same position, facing and generator states, so they must end alike.
// The count of 2 at the end covers both rounds together, one application each.
TEST_F(ActionChoice, ASeededEnemyBesideThePlayerAttacksItTheSameWayEveryTime) {
  UseSkills({Attack()});
  std::vector<std::int32_t> facings;
  for (int round = 0; round < 2; ++round) {
    orders.clear();
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    foe->dir = 0;
    GiveSkills(*foe, {{kSkill, 100.0f}}, 3);
    logic::ai_t& ai = logic::get_ai(*foe);
    // Fixed states make the choice repeatable, and adding the index keeps the generators different
    // from one another.
    for (std::size_t i = 0; i < ai.randoms.size(); ++i) ai.randoms[i].set_state(0x1234567890ull + i);
    // The copies are advanced by one step before the choice and then serve as the expected states.
    // Any additional draw left in the controller's own generators would make the comparison fail.
    tovrane::Xorshift::xorshift_t<64> g2 = ai.randoms[2];
    tovrane::Xorshift::xorshift_t<64> g3 = ai.randoms[3];
    g2.next();
    g3.next();

    EXPECT_EQ(Choose(*foe), logic::action_took_place);
    const std::shared_ptr<act::action_t> action = First();
    ASSERT_TRUE(action);
    ASSERT_EQ(action->subjects.size(), 1u);
    EXPECT_EQ(action->subjects[0].unit, static_cast<tovrane::gameid::UNIT_ID>(player->id));
    EXPECT_EQ(foe->dir, 6) << "turned toward the player";
    facings.push_back(foe->dir);
    if (round == 0) {
      EXPECT_TRUE(test_support::MatchesGoldenText(Dump(*action), "battle/logic/npc/seeded_attack.txt"));
    }
    // After the action both generators are exactly one step further.
    EXPECT_EQ(ai.randoms[2].state(), g2.state());
    EXPECT_EQ(ai.randoms[3].state(), g3.state());
    EXPECT_EQ(ai.last_skill_id, 0) << "a foe skill of an unflagged enemy is not remembered";
    // The next round puts a new unit on the same cell, so this one has to leave the unit table
    // first. The local pointer keeps it alive until the round ends.
    system.units.erase(foe->id);
  }
  EXPECT_EQ(applied, 2);
}

// The type word 0x200 makes this a flagged enemy, against 0x100 for the unflagged ones. With rate
// 50 the rate memory must exist whether or not the roll succeeds, so that check stands before the
// outcome is looked at.
TEST_F(ActionChoice, AFlaggedEnemysSureRateSkipsTheRateMemory) {
  UseSkills({Attack()});
  for (const float rate : {100.0f, 50.0f}) {
    const auto boss = Npc(effect_test::kQuiet, 50.0, 0x200, {4, 3});
    GiveSkills(*boss, {{kSkill, rate}}, 3);
    logic::ai_t& ai = logic::get_ai(*boss);
    // At rate 50 no generator state is set, so both outcomes are accepted. Only the sure rate of
    // 100 is held to one result.
    const std::int32_t outcome = Choose(*boss);
    EXPECT_EQ(ai.rate_memory != nullptr, rate < 100.0f) << rate;
    if (outcome != 0) {
      EXPECT_EQ(ai.last_skill_id, kSkill) << "a flagged enemy remembers its foe skill";
    }
    if (rate == 100.0f) {
      EXPECT_EQ(outcome, logic::action_took_place);
    }
    system.units.erase(boss->id);
  }
}

TEST_F(ActionChoice, TheLastSkillStaysWhileTheListIsBelowTheMinimumSize) {
  UseSkills({Attack(), Blind(kBlindA), Blind(kBlindB)});
  struct case_t {
    std::vector<std::int32_t> ids;
    std::int32_t minimum;
    std::int32_t outcome;
  };
  // The blind skills can't act but still count toward the list size. Two candidates with minimum 3
  // are below it, so the last skill stays and acts. Three with minimum 3, or two with minimum 2,
  // reach it: kSkill is left out and only blind skills remain, which gives 0.
  for (const case_t& c : {case_t{{kSkill, kBlindA}, 3, 1}, case_t{{kSkill, kBlindA, kBlindB}, 3, 0},
                          case_t{{kSkill, kBlindA}, 2, 0}}) {
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    std::vector<std::pair<std::int32_t, float>> skills;
    for (const std::int32_t id : c.ids) skills.emplace_back(id, 100.0f);
    GiveSkills(*foe, skills, 3);
    logic::get_ai(*foe).last_skill_id = kSkill;
    EXPECT_EQ(Choose(*foe, 0, c.minimum), c.outcome) << c.ids.size() << " candidates, minimum " << c.minimum;
    system.units.erase(foe->id);
  }
}

// A state of generator 2 that keeps the candidates' order (bits 32-33 clear) and whose first
// chance of 0.2 is `passes`.
std::uint64_t OrderKeepingSeed(bool passes) {
  // The scan starts at 1 because a plain xorshift state of 0 yields nothing but 0. It has no upper
  // bound and ends at the first seed that fits.
  for (std::uint64_t seed = 1;; ++seed) {
    if (((seed >> 32) & 3u) != 0) continue;
    // The chance is tried on a copy, so the returned seed is the state before the draw and the
    // code under test makes that same draw itself.
    tovrane::Xorshift::xorshift_t<64> copy(seed);
    if (tovrane::Xorshift::xorshift_chance(copy, 0.2) == passes) return seed;
  }
}

// Neither blind skill can act and kSkill is not in the list, so the choice always ends in 0. The
// remembered id can then change only through the passive, which needs both the passive and a
// passing draw.
TEST_F(ActionChoice, Passive93ForgetsTheLastSkillByADrawOfTheWorkingGenerator) {
  UsePassives();
  UseSkills({Blind(kBlindA), Blind(kBlindB)});
  struct case_t {
    bool holds;
    bool draw_passes;
    std::int32_t last_after;
  };
  for (const case_t c : {case_t{true, true, 0}, {true, false, kSkill}, {false, true, kSkill}}) {
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    if (c.holds) Hold(*foe, kForgets);
    GiveSkills(*foe, {{kBlindA, 100.0f}, {kBlindB, 100.0f}}, 3);
    logic::ai_t& ai = logic::get_ai(*foe);
    // The state is set before the comparison value is taken. The seed also keeps the candidates in
    // order, so the draw after it is the one the seed was picked for.
    ai.randoms[2].set_state(OrderKeepingSeed(c.draw_passes));
    const auto before = ai.randoms[2].state();
    ai.last_skill_id = kSkill;
    EXPECT_EQ(Choose(*foe), 0);
    EXPECT_EQ(ai.last_skill_id, c.last_after) << c.holds << c.draw_passes;
    EXPECT_EQ(ai.randoms[2].state(), before) << "only the working copy drew";
    system.units.erase(foe->id);
  }
}

// Rate 0 and reach 0 close the ordinary path, so an action can only come from passive 98. It acts
// in turn 1 and no longer in turn 2.
TEST_F(ActionChoice, TheOpeningMoveSkipsTheReachTestAndTheRollOnlyEarly) {
  UsePassives();
  UseSkills({Attack()});
  for (const std::int32_t turn : {1, 2}) {
    system.en = turn;
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    Hold(*foe, kOpening);
    GiveSkills(*foe, {{kSkill, 0.0f}}, 0);  // reaches no one, never rolls well
    EXPECT_EQ(Choose(*foe), turn <= 1 ? logic::action_took_place : 0) << turn;
    system.units.erase(foe->id);
  }
}

TEST_F(ActionChoice, ASkillReplacementTakesItsRowAndRate) {
  UsePassives();
  UseSkills({Attack(), Blind(kBlindA)});
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  Hold(*foe, kReplaces);
  // The unit owns nothing but the skill that finds no facing, so an action with kSkill can only
  // have come in through the replacement.
  GiveSkills(*foe, {{kBlindA, 100.0f}}, 3);
  EXPECT_EQ(Choose(*foe), logic::action_took_place);
  ASSERT_TRUE(First());
  EXPECT_EQ(First()->skill.id(), kSkill);
}

TEST_F(ActionChoice, MoveModesRemoveSkillsByTheirRowFlags) {
  struct case_t {
    int bit;  // of byte 77; -1 none
    std::int32_t mode;
    std::int32_t outcome;
  };
  // Mode 0 removes nothing. Mode 1 removes rows with bit 7 and lets bit 6 pass; mode 2 is the
  // reverse. For example {7, 1, 0} takes away the only skill, so nothing happens, while {6, 1, 1}
  // still attacks.
  for (const case_t c : {case_t{-1, 0, 1}, {6, 0, 1}, {7, 0, 1}, {-1, 1, 1}, {7, 1, 0}, {6, 1, 1}, {6, 2, 0}, {7, 2, 1}}) {
    SkillRow row = Attack();
    if (c.bit >= 0) row.Bit(77, c.bit);
    UseSkills({row});
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    GiveSkills(*foe, {{kSkill, 100.0f}}, 3);
    EXPECT_EQ(Choose(*foe, c.mode), c.outcome) << c.bit << " in mode " << c.mode;
    system.units.erase(foe->id);
  }
}

// The valet at (1, 1) has reach 2 and the enemy at (6, 6) is five cells away on both axes. The
// player is near, but is no foe of the valet. Giving up must leave generators 2 and 3 where they
// were.
TEST_F(ActionChoice, AValetWithoutAFoeInReachDoesNothing) {
  UseSkills({Attack()});
  ally->has_area_t::area = {1, 1, 2, 2};
  GiveSkills(*ally, {{kSkill, 100.0f}}, 2);
  const auto far = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 6});
  logic::ai_t& ai = logic::get_ai(*ally);
  const auto before = ai.randoms;
  EXPECT_EQ(Choose(*ally), 0);
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(ai.randoms[2].state(), before[2].state());
  EXPECT_EQ(ai.randoms[3].state(), before[3].state());
}

TEST_F(ActionChoice, AValetAttacksAFoeWithinItsReach) {
  UseSkills({Attack()});
  ally->has_area_t::area = {1, 1, 2, 2};
  GiveSkills(*ally, {{kSkill, 100.0f}}, 2);
  // One cell to the south-east of the valet, so within reach and on the adjacent range; the attack
  // turns the valet to facing 3.
  const auto near = Npc(effect_test::kQuiet, 50.0, 0x100, {2, 2});
  EXPECT_EQ(Choose(*ally), logic::action_took_place);
  ASSERT_TRUE(First());
  ASSERT_EQ(First()->subjects.size(), 1u);
  EXPECT_EQ(First()->subjects[0].unit, static_cast<tovrane::gameid::UNIT_ID>(near->id));
  EXPECT_EQ(ally->dir, 3);
}

// A state of generator 3 whose first chance of 0.5 fails.
std::uint64_t FailingSeed() {
  // As with the seed search above, the chance is tried on a copy, so the returned state still has
  // the failing draw ahead of it.
  for (std::uint64_t seed = 1;; ++seed) {
    tovrane::Xorshift::xorshift_t<64> copy(seed);
    if (!tovrane::Xorshift::xorshift_chance(copy, 0.5)) return seed;
  }
}

// The rate of 50 percent is 0.5 as a chance. For a row with bit 4 of byte 87 it doubles to 1.0 and
// the attack is sure; otherwise it stays at 0.5 and meets a seed chosen to fail.
TEST_F(ActionChoice, AUnitHeldInAHugDoublesTheRateOfMarkedSkills) {
  const auto holder = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 6});
  for (const bool marked : {true, false}) {
    SkillRow row = Attack();
    if (marked) row.Bit(87, 4);
    UseSkills({row});
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    GiveSkills(*foe, {{kSkill, 50.0f}}, 3);
    auto hug = std::make_shared<unit::hug_t>();
    hug->holder = holder;
    hug->held = foe;
    // Only the link on the held unit is set, which is the side this rule depends on. The holder
    // stands far off at (6, 6) and takes no part in the attack.
    foe->held_by = hug;
    logic::ai_t& ai = logic::get_ai(*foe);
    ai.randoms[3].set_state(FailingSeed());
    const auto before = ai.randoms;
    // Doubled, 0.5 is sure and takes no draw; plain, the roll on the copy of generator 3 fails.
    EXPECT_EQ(Choose(*foe), marked ? logic::action_took_place : 0) << marked;
    EXPECT_EQ(ai.randoms[3].state() != before[3].state(), marked) << "generator 3 moves only after an action";
    system.units.erase(foe->id);
  }
}

TEST_F(ActionChoice, TheChainedFollowUpIsTheFirstIdOrADrawOfGenerator2) {
  // Builds the effect row of kSkill, whose fields 32 and 36 name the two possible follow-ups.
  const auto chained = [](std::int32_t first, std::int32_t second) {
    return SkillRow(EffectRowId(kSkill), 50).Set<std::int32_t>(32, first).Set<std::int32_t>(36, second);
  };
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  logic::ai_t& ai = logic::get_ai(*foe);
  struct case_t {
    std::int32_t first, second, expected;
  };
  // A first id that names the skill itself ends the chain, even with a valid second id: {kSkill,
  // kFollowB} gives none. An id without a row, here 0x13000099, is passed over and the other one
  // is taken without a draw.
  for (const case_t c : {case_t{kFollowA, 0, kFollowA}, {kSkill, kFollowB, 0}, {0x13000099, kFollowB, kFollowB},
                         {kFollowA, 0x13000099, kFollowA}}) {
    UseSkills({Attack(), chained(c.first, c.second), SkillRow(kFollowA, 2), SkillRow(kFollowB, 2)});
    const auto before = ai.randoms[2].state();
    const tovrane::info::skillinf_t* next = logic::next_chained_skill(*tovrane::info::skillinf_find(kSkill), *foe);
    EXPECT_EQ(next != nullptr ? next->id() : 0, c.expected) << c.first;
    EXPECT_EQ(ai.randoms[2].state(), before) << "one candidate: no draw";
  }
  // Both known: one draw of the controller's generator 2 picks.
  UseSkills({Attack(), chained(kFollowA, kFollowB), SkillRow(kFollowA, 2), SkillRow(kFollowB, 2)});
  // The copy is taken before the call and drawn once with chance 0.5, where success means the
  // second id. Equal states afterwards show that the call drew exactly once, this time from the
  // controller's own generator.
  tovrane::Xorshift::xorshift_t<64> copy = ai.randoms[2];
  const std::int32_t expected = tovrane::Xorshift::xorshift_chance(copy, 0.5) ? kFollowB : kFollowA;
  const tovrane::info::skillinf_t* next = logic::next_chained_skill(*tovrane::info::skillinf_find(kSkill), *foe);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->id(), expected);
  EXPECT_EQ(ai.randoms[2].state(), copy.state());
}

// The fifth argument, true only in this test, makes the call a directed one. No list of facings is
// offered, so the result comes from the unit's own facing or the forced one, until a held partner
// rules out both.
TEST_F(ActionChoice, ADirectedCallHoldingAFoeInAHugHasNoFacing) {
  SkillRow basic = Attack();
  basic.Bit(84, 7);
  UseSkills({basic});
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  foe->dir = 1;
  logic::warpable_t warp;
  logic::usability_memos_t memos;
  tovrane::Xorshift::xorshift_t<64> g2;
  const tovrane::info::skillinf_t& row = *tovrane::info::skillinf_find(kSkill);
  // A forced value of -1 means that no facing is forced.
  const auto search = [&](std::int32_t forced) {
    return logic::search_target_and_facing({*foe, row, player.get(), warp, true, false, false, forced, {}, g2, memos, {}});
  };
  EXPECT_EQ(search(-1).facing, 1) << "its own facing";
  EXPECT_EQ(search(5).facing, 5) << "the forced facing";
  // This is the holding side of a hug, the opposite of held_by. Once it is set, even the forced
  // facing 5 gives way to -1, and the held unit is handed back as the partner.
  foe->hold = std::make_shared<unit::hug_t>();
  foe->hold->held = player;
  const logic::target_choice_t held = search(5);
  EXPECT_EQ(held.facing, -1);
  EXPECT_EQ(held.held_partner, player);
  EXPECT_TRUE(held.remembered_targets.empty());
}

TEST_F(ActionChoice, AHeldPartnerOnTheUnitsOwnCellsGivesTheUnitsFacing) {
  SkillRow basic = Attack();
  basic.Bit(84, 7);
  UseSkills({basic});
  // The unit shares the cell (3, 3) with the player it holds, so there is no direction from one to
  // the other.
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {3, 3});
  // Facing 3 is not among the offered 0, 1 and 2, so getting it back proves that it was taken from
  // the unit and not from the list.
  foe->dir = 3;
  foe->hold = std::make_shared<unit::hug_t>();
  foe->hold->held = player;
  logic::warpable_t warp;
  logic::usability_memos_t memos;
  tovrane::Xorshift::xorshift_t<64> g2;
  const logic::target_choice_t choice = logic::search_target_and_facing(
      {*foe, *tovrane::info::skillinf_find(kSkill), player.get(), warp, false, false, true, -1, {0, 1, 2}, g2, memos, {}});
  EXPECT_EQ(choice.facing, 3);
  EXPECT_EQ(choice.held_partner, player);
  EXPECT_EQ(choice.aim(), player);
}

// No unit is next to (6, 6), so every group is empty. Without bit 6 of byte 87 the search ends at
// -1. With it an empty group is kept, and the unit's own facing 5 wins although 2 stands first in
// the list.
TEST_F(ActionChoice, ASkillThatTakesPlaceWithoutTargetsKeepsAGroupWithoutUnits) {
  SkillRow alone(kSkill, 2);
  alone.Set<std::int32_t>(12, kAdjacent).Set<std::uint8_t>(84, 0x10);  // an ally skill
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 6});
  foe->dir = 5;
  logic::warpable_t warp;
  logic::usability_memos_t memos;
  tovrane::Xorshift::xorshift_t<64> g2;
  for (const bool anyway : {false, true}) {
    SkillRow row = alone;
    if (anyway) row.Bit(87, 6);
    UseSkills({row});
    const logic::target_choice_t choice = logic::search_target_and_facing(
        {*foe, *tovrane::info::skillinf_find(kSkill), player.get(), warp, false, false, true, -1, {2, 5, 0}, g2, memos, {}});
    EXPECT_EQ(choice.facing, anyway ? 5 : -1) << anyway;
    EXPECT_EQ(choice.aim(), nullptr);
  }
}

TEST_F(ActionChoice, PreferringTheFacingKeepsEveryGroupWhenNoneLiesInIt) {
  SkillRow row = Attack();
  // Bit 1 of byte 78 makes the skill prefer the unit's facing. The unit faces north while the
  // range reaches just the one cell ahead, so only facing 2 has a target. The preference must not
  // throw that group away.
  row.Set<std::int32_t>(12, kAhead).Bit(78, 1);
  UseSkills({row});
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {2, 3});  // the player lies to its east
  foe->dir = 0;
  logic::warpable_t warp;
  logic::usability_memos_t memos;
  tovrane::Xorshift::xorshift_t<64> g2;
  const logic::target_choice_t choice = logic::search_target_and_facing(
      {*foe, *tovrane::info::skillinf_find(kSkill), player.get(), warp, false, false, true, -1, {0, 1, 2, 3, 4, 5, 6, 7},
       g2, memos, {}});
  EXPECT_EQ(choice.facing, 2);
  EXPECT_EQ(choice.aim(), player);
}

TEST_F(ActionChoice, AnAllySkillReachingOnlyTheUnitItselfActsWithoutAim) {
  SkillRow row(kSkill, 2);
  // The range covers just the unit's own cell, so the unit is the only one reached. It counts for
  // the facing but does not become an aim.
  row.Set<std::int32_t>(12, kOwnCell).Set<std::uint8_t>(84, 0x10);
  UseSkills({row});
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 6});
  foe->dir = 5;
  logic::warpable_t warp;
  logic::usability_memos_t memos;
  tovrane::Xorshift::xorshift_t<64> g2;
  const logic::target_choice_t choice = logic::search_target_and_facing(
      {*foe, *tovrane::info::skillinf_find(kSkill), player.get(), warp, false, false, true, -1, {2, 5, 0}, g2, memos, {}});
  EXPECT_EQ(choice.facing, 5) << "the pre-evaluation touches the unit: its own facing is tried first";
  EXPECT_EQ(choice.aim(), nullptr);
}

// A foe skill that gives a condition is not aimed at a unit whose kind resists that condition
// completely (the unit-kind condition table of the acting unit's tens): the player of kind 112
// resists it, so the enemy of kind 111 beside it finds no facing; without the resistance it aims
// at the player.
TEST_F(ActionChoice, AConditionSkillSkipsAUnitWhoseKindResistsItCompletely) {
  constexpr std::int32_t kCurse = 0x24000350;
  SkillRow row(kSkill, 4);
  row.Set<std::int32_t>(12, kAdjacent).Set<std::int32_t>(16, 0).Set<std::uint8_t>(84, 0x20);
  // Field 32 names the condition the skill gives, and bit 4 of byte 85 marks the skill as one that
  // gives it.
  row.Set<std::int32_t>(32, kCurse).Bit(85, 4);
  UseSkills({row});
  const auto foe = Npc(kResistingKindA, 50.0, 0x100, {2, 3});
  // Only the player's unit record changes, to kind 112. Kinds 111 and 112 share the tens 11, so
  // the table built for the acting unit also covers the player.
  player->info = tovrane::info::unitinf_find(kResistingKindB);
  const auto search = [&] {
    // Each search gets new memos and a new generator, so the answer found without the resistance
    // can't be reused for the search that has it.
    logic::warpable_t warp;
    logic::usability_memos_t memos;
    tovrane::Xorshift::xorshift_t<64> g2;
    return logic::search_target_and_facing({*foe, *tovrane::info::skillinf_find(kSkill), player.get(), warp, false,
                                            false, true, -1, {0, 1, 2, 3, 4, 5, 6, 7}, g2, memos,
                                            logic::unit_kind_conditions(*foe)});
  };
  UsePassiveRows({Passive(kCurse, 200, 0)});
  EXPECT_EQ(search().aim(), player) << "no resistance";
  // The row under the id 112 has the condition as its value and 1.0 in field 32, which is complete
  // resistance.
  UsePassiveRows({Passive(kCurse, 200, 0), Passive(kResistingKindB, 3, kCurse).Set(32, 1.0f)});
  // The acting unit keeps the resistances worked out from the former rows. Both the table and the
  // cache are dropped so that the next search builds them from the rows just written.
  foe->resist_table.reset();
  foe->resist_cache = nullptr;
  EXPECT_EQ(search().facing, -1) << "the player's kind resists the curse completely";
}

TEST_F(ActionChoice, KindGroupsJoinTheTensOfTheUnitKind) {
  // The group is the kind divided by ten, with the kinds from 300 joined to group 10. So 110 gives
  // 11 and 299 gives 29, while 305 would give 30 and becomes 10, the same as 100.
  for (const auto& [kind, group] : {std::pair{305, 10}, {100, 10}, {300, 10}, {110, 11}, {299, 29}}) {
    EXPECT_EQ(logic::kind_group_of(kind), group) << kind;
  }
}

TEST_F(ActionChoice, ASkillReplacementAppliesByItsMode) {
  UseSkills({Attack(), Blind(kBlindA)});
  tovrane::info::floorinf_t floor{};
  floor.set_field<std::int32_t>(0, 0x00420000);  // floor byte 0x42
  // The record is local to this test and lent by pointer; TearDown takes the pointer back.
  system.floor_mode.record = &floor;
  struct case_t {
    float mode;
    std::int32_t first;
    std::int32_t remove;
    bool applies;
  };
  // Mode 0 adds the skill even if the unit lacks the one to be removed. Mode 1 compares the low
  // byte of the value with the floor byte: 0x142 matches 0x42 and 0x43 does not, and 0.95 matches
  // like 1. Mode 2 wants the unit's own kind, mode 3 any other kind, and mode 4 does not apply.
  for (const case_t c : {case_t{0.0f, 0, kBlindB, true}, {1.0f, 0x142, kBlindA, true}, {1.0f, 0x43, kBlindA, false},
                         {0.95f, 0x42, kBlindA, true}, {2.0f, effect_test::kQuiet, kBlindA, true},
                         {2.0f, effect_test::kHealer, kBlindA, false}, {3.0f, effect_test::kQuiet, kBlindA, false},
                         {3.0f, effect_test::kHealer, kBlindA, true}, {4.0f, 0, kBlindA, false}}) {
    UsePassiveRows({Passive(kReplaces, 123, c.first).Set(20, c.remove).Set(24, kSkill).Set(32, 100.0f).Set(36, c.mode)});
    orders.clear();
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    Hold(*foe, kReplaces);
    GiveSkills(*foe, {{kBlindA, 100.0f}}, 3);
    // Without the added row only the skill that finds no facing is left.
    EXPECT_EQ(Choose(*foe), c.applies ? logic::action_took_place : 0) << "mode " << c.mode << " value " << c.first;
    if (c.applies && First()) {
      EXPECT_EQ(First()->skill.id(), kSkill);
    }
    system.units.erase(foe->id);
  }
}

TEST_F(ActionChoice, AFlaggedEnemyUsesAOnceOnlySkillOnce) {
  UsePassiveRows({Passive(kOnceOnly, 141, kSkill)});
  UseSkills({Attack()});
  for (const bool used : {false, true}) {
    const auto boss = Npc(effect_test::kQuiet, 50.0, 0x200, {4, 3});
    Hold(*boss, kOnceOnly);
    GiveSkills(*boss, {{kSkill, 100.0f}}, 3);
    logic::ai_t& ai = logic::get_ai(*boss);
    // The used skill is entered by hand instead of acting twice, so both rounds are alike except
    // for this one entry.
    if (used) ai.used_skills.insert(kSkill);
    EXPECT_EQ(Choose(*boss), used ? 0 : logic::action_took_place) << used;
    // The tracking is switched on by holding the passive, whether or not the skill was used
    // before.
    EXPECT_TRUE(ai.used_skills_active);
    system.units.erase(boss->id);
  }
}

TEST_F(ActionChoice, Passive93ScalesTheRateByItsApplyingEntries) {
  UseSkills({Attack()});
  struct case_t {
    std::int32_t condition;  // the entry's first value: 0 always applies
    std::int32_t percent;
    bool acts;
  };
  // A first value of 0 always applies, so percent 0 brings the rate of 100 down to 0 and percent
  // 100 leaves it. The unit does not hold kOpening, so that entry is ignored and the attack goes
  // ahead. It does hold kPercent, so that entry applies and stops it.
  for (const case_t c : {case_t{0, 0, false}, {0, 100, true}, {kOpening, 0, true}, {kPercent, 0, false}}) {
    // One value for kinds P, Q and neither: the attack's kind does not matter here.
    UsePassiveRows({Passive(kPercent, 93, c.condition).Set(20, c.percent).Set(24, c.percent).Set(28, c.percent)});
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    Hold(*foe, kPercent);
    GiveSkills(*foe, {{kSkill, 100.0f}}, 3);
    EXPECT_EQ(Choose(*foe), c.acts ? logic::action_took_place : 0) << c.condition << " " << c.percent;
    system.units.erase(foe->id);
  }
}

TEST_F(ActionChoice, BasicSkillsAreOrderedByPassive93AndTheClassBPass) {
  UseSkills({Basic(kBasicA), Basic(kBasicB)});
  UsePassiveRows({Passive(kForgets, 93, 0)});
  struct case_t {
    std::vector<std::int32_t> ids;  // in the usable-skill list's order
    bool forgets;                    // holds passive 93: class A moves behind the others
    std::int32_t master;             // kPairsBasics: the class-B pass
    std::int32_t used;               // the fallback takes the first basic foe skill
  };
  // Without the passive the list order decides, so A before B uses A. Passive 93 moves A back and
  // B is used. The class-B pass of kPairsBasics uses B in either order.
  for (const case_t& c : {case_t{{kBasicA, kBasicB}, false, effect_test::kQuiet, kBasicA},
                          {{kBasicA, kBasicB}, true, effect_test::kQuiet, kBasicB},
                          {{kBasicB, kBasicA}, false, effect_test::kQuiet, kBasicB},
                          {{kBasicA, kBasicB}, false, kPairsBasics, kBasicB},
                          {{kBasicB, kBasicA}, false, kPairsBasics, kBasicB}}) {
    orders.clear();
    const auto foe = Npc(c.master, 50.0, 0x100, {4, 3});
    if (c.forgets) Hold(*foe, kForgets);
    std::vector<std::pair<std::int32_t, float>> skills;
    for (const std::int32_t id : c.ids) skills.emplace_back(id, 100.0f);
    GiveSkills(*foe, skills, 3);
    // This state keeps the candidates from being shuffled, so the order seen is the list order as
    // changed by the two rules under test and by nothing else.
    logic::get_ai(*foe).randoms[2].set_state(OrderKeepingSeed(false));
    EXPECT_EQ(Choose(*foe), logic::action_took_place);
    ASSERT_TRUE(First());
    EXPECT_EQ(First()->skill.id(), c.used) << c.ids.front() << " first, passive 93 " << c.forgets << ", master "
                                           << c.master;
    system.units.erase(foe->id);
  }
}

TEST_F(ActionChoice, AChainedFollowUpWaitsForTheUnitToStandAfterTheAction) {
  SkillRow first = Attack();
  // This bit makes the skill go on to a follow-up. The effect row written below names only
  // kFollowA, so the pick needs no draw.
  first.Bit(80, 1);
  SkillRow follow(kFollowA, 2);
  follow.Set<std::int32_t>(12, kAdjacent).Set<std::uint8_t>(84, 0x20);
  UseSkills({first, SkillRow(EffectRowId(kSkill), 50).Set<std::int32_t>(32, kFollowA), follow});
  for (const bool falls : {false, true}) {
    orders.clear();
    applied = 0;
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    GiveSkills(*foe, {{kSkill, 100.0f}}, 3);
    // The unit falls during the application of its first action, before the follow-up is
    // considered. The first action still counts as having taken place.
    on_apply = [&, falls] {
      if (falls) foe->hp = 0.0;
    };
    EXPECT_EQ(Choose(*foe), logic::action_took_place) << falls;
    EXPECT_EQ(applied, falls ? 1 : 2) << "the follow-up is carried out only by a standing unit";
    // The callback refers to this round's local unit, so it is removed before that unit goes out
    // of scope.
    on_apply = nullptr;
    system.units.erase(foe->id);
  }
}

TEST_F(ActionChoice, AControllerRestoredTwiceFromOneSavedFormChoosesAlike) {
  UseSkills({Attack(), Basic(kBasicA)});
  controller_test::HeldClock clock;
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  // The first skill depends on a roll of 50 percent and the basic one is sure. Some action
  // therefore always takes place, but which one depends on the generators, so a state that was
  // restored differently could show in the result.
  GiveSkills(*foe, {{kSkill, 50.0f}, {kBasicA, 100.0f}}, 3);
  logic::ai_t& original = logic::get_ai(*foe);
  for (std::size_t i = 0; i < original.randoms.size(); ++i) original.randoms[i].set_state(0x9E3779B97F4A7C15ull * (i + 1));
  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  logic::write_ai(original, root);
  // The saved form is taken once, before any choice, and both rounds read it again. Draws made in
  // the first round can't reach the second.
  const std::vector<std::uint8_t> saved = tovrane::value_writer_take(root);
  clock.ReadAt(GetHighResolutionTime() + 3.0);
  std::vector<std::string> choices;
  for (int round = 0; round < 2; ++round) {
    orders.clear();
    foe->dir = 0;
    const tovrane::value_node tree = data_test::Parse(saved);
    // This replaces the unit's controller, so the reference to the original must not be used from
    // here on.
    foe->ai = logic::make_unit_log(nullptr, &tree).ai;
    ASSERT_TRUE(foe->ai);
    EXPECT_EQ(Choose(*foe), logic::action_took_place);
    ASSERT_TRUE(First());
    choices.push_back("facing " + std::to_string(foe->dir) + "\n" + Dump(*First()));
  }
  EXPECT_EQ(choices[0], choices[1]);
}

TEST_F(ActionChoice, TheGroupsWithTheMostUnitsStayAndTheFirstIsChosen) {
  // From (4, 4) the line ahead holds three units to the north, three to the east, two to the
  // south (the third cell is wall) and none to the west.
  const auto caster = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 4});
  caster->dir = 6;
  for (const tovrane::horizontal_t<int> at : {tovrane::horizontal_t<int>{4, 3}, {4, 2}, {4, 1}, {5, 4}, {6, 4}, {7, 4},
                                              {4, 5}, {4, 6}}) {
    // The returned pointers are dropped; the units stay on the floor because the unit table holds
    // them.
    Npc(effect_test::kQuiet, 50.0, 0x100, at);
  }
  logic::warpable_t warp;
  struct case_t {
    std::int32_t target_kind;  // 0: every group with units stays
    std::vector<std::int32_t> facings;
    std::int32_t chosen;
  };
  // With a target kind other than 0 only the largest groups stay, and the first of them in list
  // order wins: {4, 0, 2} drops the south with two units and gives 0, {4, 2, 0} gives 2. With kind
  // 0 the smaller south group stays too, so {4, 0, 2} gives 4. The empty west group loses either
  // way.
  for (const case_t& c : {case_t{kOwnCell, {4, 0, 2}, 0}, {kOwnCell, {4, 2, 0}, 2}, {kOwnCell, {6, 4, 2}, 2},
                          {0, {4, 0, 2}, 4}, {0, {6, 2, 4}, 2}}) {
    SkillRow row(kSkill, 2);
    row.Set<std::int32_t>(12, kLine).Set<std::int32_t>(16, c.target_kind).Set<std::uint8_t>(84, 0x10);  // an ally skill
    UseSkills({row});
    logic::usability_memos_t memos;
    tovrane::Xorshift::xorshift_t<64> g2;
    const logic::target_choice_t choice = logic::search_target_and_facing(
        {*caster, *tovrane::info::skillinf_find(kSkill), player.get(), warp, false, false, false, -1, c.facings, g2, memos, {}});
    EXPECT_EQ(choice.facing, c.chosen) << "kind " << c.target_kind << ", first facing " << c.facings.front();
    ASSERT_NE(choice.aim(), nullptr);
  }
}

TEST_F(ActionChoice, TargetKind0KeepsOnlyTheGroupsWithUnits) {
  // An exempt enemy's foe skill that takes place without targets: no foe source keeps a group, so
  // the groups stay as the evaluation made them, the west one (the line ahead is empty) without
  // units. A unit of a further party class is a foe the evaluation sees; a unit of no side is not
  // seen by a foe skill, so both groups are then without units and the first is chosen.
  const auto caster = Npc(kExempt, 50.0, 0x100, {6, 4});
  caster->dir = 6;
  logic::warpable_t warp;
  struct case_t {
    std::uint32_t north_type;  // the type word of the unit two cells north
    std::vector<std::int32_t> facings;
    std::int32_t chosen;
  };
  // The unit at (6, 2) is the second cell of the line north. With type 0x04 the north group has a
  // unit and wins in either list order. With type 0 both groups are empty, and 6 is chosen for
  // standing first.
  for (const case_t& c : {case_t{0x04, {6, 0}, 0}, {0x04, {0, 6}, 0}, {0x00, {6, 0}, 6}}) {
    const auto north = Npc(effect_test::kQuiet, 50.0, c.north_type, {6, 2});
    SkillRow row(kSkill, 2);
    // Bit 6 of byte 87 keeps groups without units in the running; the west group needs it to be a
    // rival at all.
    row.Set<std::int32_t>(12, kLine).Set<std::int32_t>(16, 0).Set<std::uint8_t>(84, 0x20).Bit(87, 6);
    UseSkills({row});
    logic::usability_memos_t memos;
    tovrane::Xorshift::xorshift_t<64> g2;
    const logic::target_choice_t choice = logic::search_target_and_facing(
        {*caster, *tovrane::info::skillinf_find(kSkill), player.get(), warp, false, false, false, -1, c.facings, g2, memos, {}});
    EXPECT_EQ(choice.facing, c.chosen) << "north type " << c.north_type << ", first facing " << c.facings.front();
    EXPECT_EQ(choice.aim(), nullptr) << "no source remembered a unit";
    system.units.erase(north->id);
  }
}

TEST_F(ActionChoice, AnActionThatReachesNoOneKeepsItsFacingAndTheNextCandidateIsTried) {
  SkillRow ahead = Attack();
  ahead.Set<std::int32_t>(12, kAhead);
  UseSkills({ahead, Blind(kBlindA), Basic(kBasicA)});
  for (const std::int32_t next : {kBlindA, kBasicA}) {
    orders.clear();
    // The release of the round before has moved the player, so the position is set again at the
    // start of each round.
    player->has_area_t::area = {3, 3, 4, 4};  // west of the foe
    const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    foe->dir = 0;
    GiveSkills(*foe, {{kSkill, 100.0f}, {next, 100.0f}}, 3);
    // Released just before the first action: the player steps to the east, out of the line ahead.
    logic::reserve_release_t release = [&] { player->has_area_t::area = {5, 3, 6, 4}; };
    logic::warpable_t warp;
    const std::int32_t outcome = logic::choose_npc_action(orders, &made, *foe, player.get(), 0, warp, false, &release, 2);
    if (next == kBlindA) {
      EXPECT_EQ(outcome, 0);
      EXPECT_EQ(foe->dir, 6) << "the facing chosen for the action stays";
    } else {
      EXPECT_EQ(outcome, logic::action_took_place);
      ASSERT_FALSE(orders.empty());
      // Two actions were attempted, so the last order is examined here and not First().
      const auto last = std::dynamic_pointer_cast<act::action_t>(orders.back());
      ASSERT_TRUE(last);
      EXPECT_EQ(last->skill.id(), kBasicA);
      EXPECT_EQ(foe->dir, 2) << "turned toward the player again";
    }
    // The callback is passed by pointer and must come back empty, so the second attempt could not
    // run it again.
    EXPECT_FALSE(release) << "released once";
    system.units.erase(foe->id);
  }
  player->has_area_t::area = {3, 3, 4, 4};
}

}  // namespace
}  // namespace action_choice_test
