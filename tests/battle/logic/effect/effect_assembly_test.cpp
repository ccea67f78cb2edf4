// The effect assembly of a use: the row list and its order, the objects with the internal ones
// the resolver adds, valets first, and the hook passes before and after the targets.
#include "battle/logic/effect/effect_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/effect/attack/attack_effects.h"
#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/classes/recovery_effects.h"
#include "battle/logic/effect/conditions/condition_effects.h"
#include "battle/logic/support/logic_fixture.h"

namespace logic_test {
namespace {

constexpr std::int32_t kSkillId = 0x13000010;
// Effect rows carry an id derived from the skill's, which is how the assembly tells a skill's own
// rows from those of another skill.
const std::int32_t kRowId = EffectRowId(kSkillId);

// The resolver's share, recording what the assembly and the after pass ask of it.
class RecordingShare : public logic::resolver_share_t {
 public:
  // Each override only appends a line to calls and changes no unit, so a test can compare the
  // whole sequence of requests, order included. The " given" suffix appears only when the flag is
  // true.
  void check_presence(logic::status_snapshot_t& snapshot) override {
    calls.push_back("presence " + std::to_string(snapshot.unit->id));
  }
  void test_death(act::action_t&, act::subject_t& subject, logic::status_snapshot_t& target,
                  logic::status_snapshot_t&, bool given) override {
    calls.push_back("death " + std::to_string(subject.unit) + " " + std::to_string(target.unit->id) +
                    (given ? " given" : ""));
  }
  void test_chained_deaths(act::action_t&, act::subject_t& subject, logic::status_snapshot_t&, bool given) override {
    calls.push_back("chained " + std::to_string(subject.unit) + (given ? " given" : ""));
  }

  std::vector<std::string> calls;
};

// An effect whose global steps answer as told and write into a shared log.
class ScriptedHooks : public logic::action_t,
                      public logic::has_global_before_compute_t,
                      public logic::has_global_after_compute_t {
 public:
  // The lead record is passed as null, since these hooks stand for plain table rows. The log is
  // held by reference, so several hooks write into one list and their relative order can be read
  // from it; the log has to outlive them.
  ScriptedHooks(act::action_t& act, logic::status_snapshot_t& user, logic::shared_set_t& shared,
                logic::action_context_t& request, const tovrane::info::skillinf_t& row, std::string name,
                bool answer, bool counts, std::vector<std::string>& log)
      : action_t(act, user, shared, request, row, nullptr),
        name(std::move(name)),
        answer(answer),
        counts(counts),
        log(log) {}
  // Logs before answering, so a call shows up in the log even when the answer has no influence on
  // the result state.
  bool before_compute(const logic::snapshot_list_t&) override {
    log.push_back("before " + name);
    return answer;
  }
  bool counts_as_result() override { return counts; }
  // Writes the number of targets and the reach next to the name, which lets a test check that both
  // arguments arrive unchanged.
  void after_compute(const logic::snapshot_list_t& targets, std::int32_t reach) override {
    log.push_back("after " + name + " " + std::to_string(targets.size()) + " " + std::to_string(reach));
  }

  std::string name;
  bool answer;
  bool counts;
  std::vector<std::string>& log;
};

// The skill row is recognised by address, not by id, so the caller must pass the very object the
// list points to; a copy would be reported by its key instead of -1.
std::vector<std::int32_t> KeysOf(const logic::effect_row_list_t& rows, const tovrane::info::skillinf_t& skill) {
  std::vector<std::int32_t> keys;
  for (const tovrane::info::skillinf_t* row : rows) keys.push_back(row == &skill ? -1 : row->record_order());
  return keys;
}

// typeid on the dereferenced pointer gives the class actually made, not the action_t base. The
// entries must not be null.
std::vector<std::type_index> ClassesOf(const logic::effect_list_t& effects) {
  std::vector<std::type_index> classes;
  for (const auto& effect : effects) classes.emplace_back(typeid(*effect));
  return classes;
}

class EffectAssembly : public LogicTest {
 protected:
  // The user (of the side bits of `type`) and its snapshot.
  void SetUser(std::uint32_t type) {
    user_unit = Unit(type);
    // The snapshot is rebuilt along with the unit, so it never describes the unit of an earlier
    // case. Conditions and passives are granted after this call, on the unit the snapshot refers
    // to.
    user = std::make_unique<logic::status_snapshot_t>(user_unit);
  }
  void AddTarget(const std::shared_ptr<TestUnit>& unit) {
    targets.push_back(std::make_unique<logic::status_snapshot_t>(unit));
  }
  // Targets are passed as the fixture's own list, and the assembly may reorder them in place; a
  // test that calls this twice has to refill the list if it depends on the starting order.
  logic::effect_assembly_t Assemble(logic::action_context_t& request) {
    return logic::assemble_effects(act_order, *user, shared, request, targets, share);
  }
  // Writes the skill row (type 3) and its effect rows, and answers the request of the skill.
  const tovrane::info::skillinf_t& WriteSkill(std::vector<SkillRow> effect_rows) {
    // The skill row goes in front of its effect rows. The returned reference points into the skill
    // table, so it and any request built on it are good only until the table is reset.
    effect_rows.insert(effect_rows.begin(), SkillRow(kSkillId, 3));
    WriteSkills(effect_rows);
    return *tovrane::info::skillinf_find(kSkillId);
  }

  std::shared_ptr<TestUnit> user_unit;
  std::unique_ptr<logic::status_snapshot_t> user;
  logic::snapshot_list_t targets;
  RecordingShare share;
};

// Bit 5 of byte 85 marks a row. Marked rows come first by key, then the skill row, then the
// unmarked ones by key: keys 20, 10 and marked 30 give 30, -1, 10, 20. With no effect rows the
// skill row stands alone.
TEST_F(EffectAssembly, RowsSortByKeyWithTheMarkedOnesBeforeTheSkill) {
  const SkillRow skill(kSkillId, 3);
  struct order_case_t {
    std::string name;
    std::vector<SkillRow> rows;  // in table order
    std::vector<std::int32_t> keys;  // -1 the skill row
  };
  const std::vector<order_case_t> cases = {
      {"one marked", {SkillRow(kRowId, 2, 20), SkillRow(kRowId, 2, 10), SkillRow(kRowId, 2, 30).Bit(85, 5)},
       {30, -1, 10, 20}},
      {"all marked", {SkillRow(kRowId, 2, 20).Bit(85, 5), SkillRow(kRowId, 2, 10).Bit(85, 5)}, {10, 20, -1}},
      {"none marked", {SkillRow(kRowId, 2, 20), SkillRow(kRowId, 2, 10)}, {-1, 10, 20}},
      {"no rows", {}, {-1}},
  };
  for (const order_case_t& c : cases) {
    // The ordered list holds pointers into this vector, so it is filled completely before the
    // call; a later push_back could move the rows and leave the pointers dangling.
    std::vector<tovrane::info::skillinf_t> rows;
    for (const SkillRow& row : c.rows) rows.push_back(row.Row());
    EXPECT_EQ(KeysOf(logic::order_effect_rows(skill.Row(), rows), skill.Row()), c.keys) << c.name;
  }
}

TEST_F(EffectAssembly, TheListHoldsTheSkillsOwnRowsInTableOrder) {
  // Of the five table rows three make the list: the marked type 2 row, the skill row and the type
  // 4 row. The neighbouring skill and its effect row stay out. The two own rows are given no key.
  WriteSkills({SkillRow(kSkillId, 3), SkillRow(kRowId, 2).Bit(85, 5), SkillRow(kRowId, 4), SkillRow(kSkillId + 1, 2),
               SkillRow(EffectRowId(kSkillId + 1), 2)});
  const tovrane::info::skillinf_t& skill = *tovrane::info::skillinf_find(kSkillId);
  const logic::effect_row_list_t list = logic::skill_effect_list(skill);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->effect_type(), 2);
  EXPECT_EQ(list[1], &skill);
  EXPECT_EQ(list[2]->effect_type(), 4);
  EXPECT_EQ(list[2]->id(), kRowId);
}

// The skill row itself is of type 3 and yields the leading repair_t. Only the second attack row
// has bit 0 of byte 32 set, which is enough for an infliction, and two attacks still share a
// single one, built on internal row 28.
TEST_F(EffectAssembly, TwoAttackRowsAddOneInflictionAfterEveryTableRow) {
  SetUser(0x0100);
  logic::action_context_t request(&WriteSkill({SkillRow(kRowId, 2, 1).Set<std::uint8_t>(32, 0),
                                              SkillRow(kRowId, 2, 2).Set<std::uint8_t>(32, 1)}));
  const logic::effect_assembly_t made = Assemble(request);
  EXPECT_TRUE(made.attack_seen);
  EXPECT_TRUE(made.inflict);
  EXPECT_EQ(made.item_row, nullptr);
  EXPECT_EQ(ClassesOf(made.effects),
            (std::vector<std::type_index>{typeid(logic::repair_t), typeid(logic::attack_t), typeid(logic::attack_t),
                                          typeid(logic::inflict_t)}));
  EXPECT_EQ(made.effects.back()->record, logic::internal_row(28));
  EXPECT_TRUE(share.calls.empty()) << "the user holds no passive 160";
}

TEST_F(EffectAssembly, ByTheAlternativeRuleBit1OfTheAttackRowDecides) {
  tovrane::info::unitinf_t info = *tovrane::info::unitinf_find(unit_test::kPlainUnit);
  // The bit is set on a local copy, so the shared unit table stays as it was for other cases and
  // tests.
  info.bytes[72] |= 0x40;
  struct rule_case_t {
    std::uint8_t byte32;
    bool user_bit;
    bool skill_bit;
    bool inflict;
  };
  // Bit 0 of byte 32 normally decides the infliction. Only when the user's bit and the skill's bit
  // are both set does bit 1 take over: 0x01 then gives none and 0x02 gives one. With just one of
  // the two set, 0x01 still inflicts, as the last two cases show.
  for (const rule_case_t c : {rule_case_t{0x01, false, false, true}, rule_case_t{0x02, false, false, false},
                              rule_case_t{0x01, true, true, false}, rule_case_t{0x02, true, true, true},
                              rule_case_t{0x01, true, false, true}, rule_case_t{0x01, false, true, true}}) {
    SetUser(0x0100);
    if (c.user_bit) user_unit->info = &info;
    SkillRow attack(kRowId, 2);
    attack.Set<std::uint8_t>(32, c.byte32);
    SkillRow own(kSkillId, 3);
    if (c.skill_bit) own.Bit(84, 7);
    WriteSkills({own, attack});
    logic::action_context_t request(tovrane::info::skillinf_find(kSkillId));
    EXPECT_EQ(Assemble(request).inflict, c.inflict) << int{c.byte32} << c.user_bit << c.skill_bit;
    // The unit is a fixture member and outlives the local info, so its pointer goes back to the
    // table's entry before the copy is destroyed.
    user_unit->info = tovrane::info::unitinf_find(unit_test::kPlainUnit);
    // Each pass writes its own rows, so the table is emptied first; the request made in this pass
    // must not be used after this.
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
}

// The conditions are looked for on both sides, but finding them twice must not add a second
// object, or its steps would run twice in one use.
TEST_F(EffectAssembly, BadConditionsOnUserAndTargetGiveOneObject) {
  SetUser(0x0100);
  Grant(*user_unit, kBadConditions);
  const auto target = Unit(0x0001);
  Grant(*target, kBadConditions);
  AddTarget(target);
  logic::action_context_t request(&WriteSkill({}));
  EXPECT_EQ(ClassesOf(Assemble(request).effects),
            (std::vector<std::type_index>{typeid(logic::repair_t), typeid(logic::bad_condition_t)}));
}

// The internal objects follow the table rows in a fixed order: infliction, bad conditions, hold,
// capture. The second pass assembles the same use again, and the make count still stands at 1
// because the internal rows are shared between uses.
TEST_F(EffectAssembly, InternalObjectsComeInTheirOrderAndTheRowsAreMadeOnce) {
  SetUser(0x0001);
  Grant(*user_unit, kHolds);
  const auto target = Unit(0x0100);
  Grant(*target, kBadConditions);
  AddTarget(target);
  logic::action_context_t request(&WriteSkill({SkillRow(kRowId, 2).Set<std::uint8_t>(32, 1)}));
  for (int use = 0; use < 2; ++use) {
    const logic::effect_assembly_t made = Assemble(request);
    EXPECT_EQ(ClassesOf(made.effects),
              (std::vector<std::type_index>{typeid(logic::repair_t), typeid(logic::attack_t), typeid(logic::inflict_t),
                                            typeid(logic::bad_condition_t), typeid(logic::hug_condition_t),
                                            typeid(logic::auto_capture_t)}));
    EXPECT_TRUE(dynamic_cast<const logic::auto_capture_t&>(*made.effects.back()).capture);
  }
  EXPECT_EQ(logic::test::internal_row_makes(), 1);
}

// Whether the capture object exists and whether its flag is set are separate questions. Type
// 0x0001 gets the object with or without an attack, but the flag only with one; 0x0002 gets it
// unflagged even when attacking; 0x0100 gets no object.
TEST_F(EffectAssembly, TheCaptureFlagNeedsAnAttackAndThePlayersUnit) {
  struct capture_case_t {
    std::uint32_t user_type;
    bool attack;
    bool made;
    bool capture;
  };
  for (const capture_case_t c : {capture_case_t{0x0001, true, true, true}, capture_case_t{0x0001, false, true, false},
                                 capture_case_t{0x0002, true, true, false}, capture_case_t{0x0100, true, false, false}}) {
    SetUser(c.user_type);
    std::vector<SkillRow> rows;
    if (c.attack) rows.push_back(SkillRow(kRowId, 2));
    logic::action_context_t request(&WriteSkill(rows));
    const logic::effect_assembly_t made = Assemble(request);
    // The capture object comes last when it is made, so looking at the back is enough; any other
    // class there makes the cast null.
    const auto* const capture = dynamic_cast<const logic::auto_capture_t*>(made.effects.back().get());
    EXPECT_EQ(capture != nullptr, c.made) << c.user_type << c.attack;
    if (capture != nullptr) {
      EXPECT_EQ(capture->capture, c.capture) << c.user_type << c.attack;
    }
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
}

// The same user and attack row would earn a capture object in a plain skill use. Here the list
// stops at the repair and the attack, and the item row reaches the attack as its lead record.
TEST_F(EffectAssembly, AnItemUseMakesNoCaptureAndHandsItsRowOn) {
  SetUser(0x0001);
  const tovrane::info::skillinf_t item = SkillRow(0x14000020, 1).Row();
  logic::action_context_t request(3, &item, 0);
  request.item_skill = &WriteSkill({SkillRow(kRowId, 2)});
  const logic::effect_assembly_t made = Assemble(request);
  EXPECT_EQ(made.item_row, &item);
  ASSERT_EQ(made.effects.size(), 2u) << "the item's own record is the skill row";
  EXPECT_EQ(made.effects[1]->lead_record, &item);
  EXPECT_EQ(std::type_index(typeid(*made.effects[1])), std::type_index(typeid(logic::attack_t)));
}

// Bit 4 of byte 33 asks for the reordering. Valets move ahead while both groups keep their inner
// order: foe, valet, other, second valet becomes valet, second valet, foe, other.
TEST_F(EffectAssembly, AnAttackRowMayPutValetsFirst) {
  SetUser(0x0001);
  const auto foe = Unit(0x0100);
  const auto valet = Unit(0x0002);
  const auto other = Unit(0x0200);
  const auto second_valet = Unit(0x0002);
  for (const bool asks : {false, true}) {
    // The list is refilled on each pass because an assembly may have reordered it.
    targets.clear();
    for (const auto& unit : {foe, valet, other, second_valet}) AddTarget(unit);
    SkillRow attack(kRowId, 2);
    if (asks) attack.Bit(33, 4);
    logic::action_context_t request(&WriteSkill({attack}));
    Assemble(request);
    std::vector<TestUnit*> order;
    for (const auto& target : targets) order.push_back(static_cast<TestUnit*>(target->unit.get()));
    EXPECT_EQ(order, asks ? (std::vector<TestUnit*>{valet.get(), second_valet.get(), foe.get(), other.get()})
                          : (std::vector<TestUnit*>{foe.get(), valet.get(), other.get(), second_valet.get()}));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
}

// The request reaches the share even though the skill has no effect rows and there are no targets,
// so it depends on the user alone.
TEST_F(EffectAssembly, TheUsersPresenceIsCheckedFirstWhenItHoldsPassive160) {
  SetUser(0x0100);
  Grant(*user_unit, kPresence);
  logic::action_context_t request(&WriteSkill({}));
  Assemble(request);
  EXPECT_EQ(share.calls, std::vector<std::string>{"presence " + std::to_string(user_unit->id)});
}

class HookPasses : public EffectAssembly {
 protected:
  void SetUp() override {
    EffectAssembly::SetUp();
    // The user has to exist before Add is called, since every hook is built on its snapshot.
    SetUser(0x0001);
  }
  void Add(const std::string& name, bool answer, bool counts) {
    effects.push_back(
        std::make_unique<ScriptedHooks>(act_order, *user, shared, *request, row, name, answer, counts, log));
  }

  // Declared ahead of request, whose initialiser takes its address; members are initialised in
  // declaration order. The hooks are constructed directly, so the type 99 selects no class.
  const tovrane::info::skillinf_t row = SkillRow(kRowId, 99).Row();
  std::unique_ptr<logic::action_context_t> request = std::make_unique<logic::action_context_t>(&row);
  logic::effect_list_t effects;
  std::vector<std::string> log;
};

// The state is 0 when no counted step ran, 1 when counted steps all answered false and 2 once a
// counted one answered true. A later false does not lower a 2, and an uncounted true followed by a
// counted false gives 1.
TEST_F(HookPasses, TheResultStateOfTheBeforePass) {
  struct state_case_t {
    std::string name;
    std::vector<std::pair<bool, bool>> hooks;  // (answer, counts)
    std::int32_t state;
  };
  const std::vector<state_case_t> cases = {
      {"none", {}, 0},
      {"only uncounted ones", {{true, false}, {false, false}}, 0},
      {"one answering false", {{false, true}}, 1},
      {"one answering true", {{true, true}}, 2},
      {"true then false", {{true, true}, {false, true}}, 2},
      {"uncounted true, counted false", {{true, false}, {false, true}}, 1},
  };
  for (const state_case_t& c : cases) {
    effects.clear();
    log.clear();
    for (std::size_t i = 0; i < c.hooks.size(); ++i) Add(std::to_string(i), c.hooks[i].first, c.hooks[i].second);
    act_order.result = 3;  // left over: the pass starts again from 0
    logic::run_before_compute(act_order, effects, targets);
    EXPECT_EQ(act_order.result, c.state) << c.name;
    EXPECT_EQ(log.size(), c.hooks.size()) << c.name << ": every before step is called";
  }
}

TEST_F(HookPasses, TheAttacksBeforeStepNeverMovesTheState) {
  const tovrane::info::skillinf_t attack = SkillRow(kRowId, 2).Row();
  // Made by the real factory, not scripted, so this checks the attack class's own way of staying
  // out of the count.
  effects.push_back(logic::make_effect(act_order, *user, shared, *request, attack, nullptr));
  logic::run_before_compute(act_order, effects, targets);
  EXPECT_EQ(act_order.result, 0);
}

TEST_F(HookPasses, TheAfterPassRunsEachStepThenTheDeathTestsOfTheTargetsWithSubjects) {
  const auto struck = Unit(0x0100);
  const auto unstruck = Unit(0x0100);
  AddTarget(struck);
  AddTarget(unstruck);
  // Only the first target gets a subject. The second is still in the target list handed to the
  // steps, but no death test may name it.
  act_order.subjects.emplace_back(*struck);
  Add("a", false, true);
  const tovrane::info::skillinf_t repair = SkillRow(kRowId, 3).Row();
  effects.push_back(logic::make_effect(act_order, *user, shared, *request, repair, nullptr));
  Add("b", false, true);
  logic::run_after_compute(act_order, effects, targets, 2, *user, *request, share);
  EXPECT_EQ(log, (std::vector<std::string>{"after a 2 2", "after b 2 2"}));
  const std::string death = "death " + std::to_string(struck->id) + " " + std::to_string(struck->id);
  const std::string chained = "chained " + std::to_string(struck->id);
  // Two pairs for three effects: the hooks a and b each bring a death test and a chained test,
  // while the repair between them has no after step and brings none.
  EXPECT_EQ(share.calls, (std::vector<std::string>{death, chained, death, chained}));

  // Cleared so that the front entry belongs to the second run, which differs in its source and in
  // a reach of 1.
  share.calls.clear();
  logic::action_context_t trap(&row, 0x20000001, tovrane::info::unitinf_find(unit_test::kObjectUnit), true);
  logic::run_after_compute(act_order, effects, targets, 1, *user, trap, share);
  EXPECT_EQ(share.calls.front(), death + " given") << "a floor-object source gives the flag";
}

}  // namespace
}  // namespace logic_test
