// The action resolver on a small floor with a probe effect class: the player's attack on an
// adjacent foe (subject, focus, announcement, cost), an action that reaches nothing with and
// without force, a given target, the focus rules, confusion on a seeded floor state, the used
// skills of a computer-controlled user, the announcement rules and a plain unit's fall.
#include "battle/logic/resolver/perform_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/resolver/action_services.h"
#include "battle/logic/support/action_dump.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/warp/mischance.h"
#include "battle/unit/enemy_unit.h"
#include "data/item/record/item_record.h"
#include "support/golden_text.h"
#include "data/state/tables/floor_streams.h"

namespace perform_action_test {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;
using test_support::FldRecord;
using test_support::TaggedDocument;

constexpr std::int32_t kSkill = 0x13000050;     // named "Slash"
constexpr std::int32_t kNameless = 0x13000051;  // no category-1 text
constexpr std::int32_t kProbeType = 2;          // an attack row: the probe stands in for it
constexpr std::int32_t kAdjacent = 0x22000010;  // the eight neighbours, facing-free
constexpr std::int32_t kNoRange = 0x22000099;
constexpr std::int32_t kUsed = 0x02000010;        // an item use logging text 300
constexpr std::int32_t kUsedQuietly = 0x02000011; // an item use without a text
constexpr std::int32_t kItemUseType = 1;
constexpr std::int32_t kWorthy = 46;              // an enemy worth 3 experience
constexpr std::int32_t kPotion = 47;              // an item kind (type 6)

// What every probe of a use does to its targets.
struct probe_plan_t {
  act::doa doa = act::doa_alive;
  int applied = 0;
  bool marks = false;  // each application appends a footer "probe" on its target
};

// The resolver makes its effects itself through the factory, so a test has no hold on the single
// probe. The probes share the fixture's plan by reference instead: the test sets it before the
// action and reads the count from it afterwards.
class Probe : public logic::action_t {
 public:
  Probe(act::action_t& act, logic::status_snapshot_t& user, logic::shared_set_t& shared,
        logic::action_context_t& request, const tovrane::info::skillinf_t& row, probe_plan_t& plan)
      : action_t(act, user, shared, request, row, nullptr), plan_(plan) {}
  bool apply(act::subject_t& subject, logic::status_snapshot_t&, const logic::snapshot_list_t&) override {
    ++plan_.applied;
    subject.doa = plan_.doa;
    // The mark is a visible sub-order at the point where the effect ran. In a dump it shows which
    // log lines come before the effects and which after them.
    if (plan_.marks) {
      auto mark = std::make_unique<act::footer_so>();
      mark->figure = subject.unit;
      mark->value = tovrane::wstring_t(u"probe");
      act->suborders.push_back(std::move(mark));
    }
    return true;
  }

 private:
  probe_plan_t& plan_;
};

// The UTF-8 bytes are copied into the returned string before the local buffer goes out of scope.
std::string Narrow(const tovrane::wstring_t& text) {
  const tovrane::u8string_t bytes = tovrane::wstring_to_u8string(text);
  return reinterpret_cast<const char*>(bytes.c_str());
}

class PerformAction : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#########", "#1111111#", "#1111111#", "#1111111#",
                                                             "#1111111#", "#1111111#", "#1111111#", "#########"}));
    // The shape lists eight pairs of offsets from the user's cell, from (-1, -1) to (1, 1),
    // without (0, 0). From (3, 3) it reaches (4, 3) and (2, 3), but not (6, 3) or (6, 6).
    TaggedDocument ranges = TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAdjacent).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    range_test::UseDocument(ranges);
    WriteLoose("data/btText.dat", Texts());
    // The texts loaded so far are dropped, so that names and lines are read from the file just
    // written.
    tovrane::invalidate_bt_text();
    // The hook captures this fixture, so it must be cleared before the fixture is gone; TearDown
    // does that first.
    logic::test::extra_effect_maker() = [this](act::action_t& act, logic::status_snapshot_t& user,
                                               logic::shared_set_t& shared, logic::action_context_t& request,
                                               const tovrane::info::skillinf_t& row,
                                               const tovrane::info::skillinf_t*) -> std::unique_ptr<logic::action_t> {
      // Probes are made for the four ids of the tests alone; for other rows the hook answers null.
      if (row.id() != kSkill && row.id() != kNameless && row.id() != kUsed && row.id() != kUsedQuietly) return nullptr;
      return std::make_unique<Probe>(act, user, shared, request, row, plan);
    };
    player->has_area_t::area = {3, 3, 4, 4};
    // Direction 2 is to the right, so the player faces the cell (4, 3) on which most tests place
    // their foe.
    player->dir = 2;
    // The attack tests read last_action_flag from this record, so the player needs one of its own.
    player->pc = std::make_shared<logic::pc_t>();
  }
  void TearDown() override {
    logic::test::extra_effect_maker() = nullptr;
    logic::test::reset_range_table();
    EffectTest::TearDown();
  }
  static std::string Texts() {
    TaggedDocument text = TaggedDocument::Object();
    // Category 1 holds names by id and category 2 the log lines with their placeholders. kNameless
    // is left out of category 1 on purpose: the test of the unannounced skill depends on the gap.
    text.Key("1").OpenObject();
    text.Key(std::to_string(unit_test::kHero)).String("Hero");
    text.Key(std::to_string(effect_test::kQuiet)).String("Imp");
    text.Key(std::to_string(kSkill)).String("Slash");
    text.Key(std::to_string(kWorthy)).String("Ogre");
    text.Key(std::to_string(kPotion)).String("Potion");
    text.Close();
    text.Key("2").OpenObject();
    text.Key("123").String("<unit> uses <skill>.");
    text.Key("300").String("<item> used by <unit>.");
    text.Key("3").String("<unit> rose a level.");
    text.Key("20").String("<unit> gains <num>.");
    text.Key("182").String("Beat <unit>: <num>.");
    text.Key("161").String("<unit> looks around.");
    text.Close();
    return text.Bytes();
  }
  // The attack row (made as a probe): the adjacent range, foes as targets, announced with text
  // 123, costing 2 TP.
  static SkillRow Attack(std::int32_t id = kSkill) {
    SkillRow row(id, kProbeType);
    // Field 12 is the range, which the test with a given target replaces. Byte 5 is the cost,
    // which takes the player's TP from 5 to 3.
    row.Set<std::int32_t>(12, kAdjacent).Set<std::int32_t>(16, 0).Set<std::uint8_t>(84, 0x20);
    row.Bit(85, 0).Set<std::uint8_t>(5, 2);
    return row;
  }
  // The given rows replace the whole table, and the loaded one is dropped. Call this before
  // skillinf_find, since a record looked up earlier belongs to the table that is dropped here.
  void UseSkills(const std::vector<SkillRow>& rows) {
    std::vector<FldRecord> records;
    for (const SkillRow& row : rows) records.push_back(row.Record());
    WriteTable("btSkill", test_support::Fld1(88, records));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
  // The answer is null both when there are no orders and when the first one is of another kind, so
  // callers assert it before they read from it. Further orders are not looked at; where their
  // number matters, a test checks orders.size().
  std::shared_ptr<act::action_t> Only() const {
    if (orders.empty()) return nullptr;
    return std::dynamic_pointer_cast<act::action_t>(orders.front());
  }
  static std::vector<std::string> FirstLines(const act::action_t& action) {
    std::vector<std::string> lines;
    for (const auto& suborder : action.suborders) {
      // Log lines are told apart by their template argument. Lines of another number are passed
      // over, so an empty answer does not mean that the action logged nothing at all.
      if (const auto* line = dynamic_cast<const act::show_log_t<0>*>(suborder.get())) lines.push_back(Narrow(line->text));
    }
    return lines;
  }
  // Orders are appended to the fixture's list, so a test that performs twice finds the results of
  // both calls there. The act order itself also comes back through made.
  std::int32_t Perform(unit::unit_t& user, logic::action_context_t& with, std::int32_t forced,
                       const std::shared_ptr<unit::unit_t>& given = nullptr, const logic::mischance_t* chances = nullptr) {
    // The flags are handed over by address, so they are a local that lives through the call.
    const std::uint8_t flags = logic::action_flag_announce | logic::action_flag_single;
    return logic::perform_action(orders, &made, user, false, with, chances, forced, 0, nullptr, &flags, nullptr,
                                 nullptr, given, nullptr, 0, 0, {});
  }

  probe_plan_t plan;
  logic::order_list orders;
  std::shared_ptr<act::action_t> made;
};

TEST_F(PerformAction, ThePlayersAttackOnAnAdjacentFoeRecordsItsSubjectFocusLineAndCost) {
  UseSkills({Attack()});
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  EXPECT_EQ(logic::perform_player_action(orders, *player, request), logic::action_took_place);
  const std::shared_ptr<act::action_t> action = Only();
  ASSERT_TRUE(action);
  ASSERT_EQ(action->subjects.size(), 1u);
  EXPECT_EQ(action->subjects[0].unit, static_cast<tovrane::gameid::UNIT_ID>(foe->id));
  EXPECT_EQ(action->subjects[0].result, 2);
  EXPECT_EQ(action->result, 2);
  // The target area is the rectangle of the chosen record, here the foe's own, while the focus
  // cells list its cells one by one, which for a unit of one cell is (4, 3).
  EXPECT_EQ(action->target_area, foe->area());
  EXPECT_EQ(action->focus_cells, (std::vector<tovrane::horizontal_t<int>>{{4, 3}}));
  EXPECT_FALSE(action->given_target);
  // The names are put in for the placeholders of text 123 between colour marks, one colour for the
  // unit and another for the skill.
  EXPECT_EQ(FirstLines(*action), (std::vector<std::string>{"[80ffff]Hero[] uses [ff80ff]Slash[]."}));
  EXPECT_EQ(plan.applied, 1);
  // The cost of 2 is taken once from the 5 TP the player starts with.
  EXPECT_EQ(unit::player_tp_now(), 3);
  EXPECT_EQ(foe->dir, 6) << "turned toward its attacker";
  ASSERT_TRUE(player->pc);
  EXPECT_TRUE(player->pc->last_action_flag);
}

TEST_F(PerformAction, AnActionThatReachesNothingCostsNothingUnlessForced) {
  UseSkills({Attack()});
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  // With no foe in the range and no force the call has to leave no trace: no order, no TP spent
  // and no flag on the player.
  EXPECT_EQ(Perform(*player, request, 0), logic::action_reached_nothing);
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(unit::player_tp_now(), 5);
  ASSERT_TRUE(player->pc);
  EXPECT_FALSE(player->pc->last_action_flag);
  // A second context is used, so that nothing the first call may have left in its own can bear on
  // this one.
  logic::action_context_t again(tovrane::info::skillinf_find(kSkill));
  EXPECT_EQ(Perform(*player, again, 1), logic::action_took_place);
  EXPECT_EQ(orders.size(), 1u);
  // The forced action is paid for although it finds nobody: TP falls from 5 to 3 while the probe
  // is not applied once.
  EXPECT_EQ(unit::player_tp_now(), 3);
  EXPECT_EQ(plan.applied, 0);
}

TEST_F(PerformAction, AGivenTargetSkipsTheEvaluationAndMarksTheOrder) {
  SkillRow row = Attack();
  // The range document has no shape for kNoRange, and the unit on (6, 6) is three cells away in
  // both directions. The subject can therefore come from the given target alone.
  row.Set<std::int32_t>(12, kNoRange);
  UseSkills({row});
  const auto far = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 6});
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  EXPECT_EQ(Perform(*player, request, 0, far), logic::action_took_place);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->given_target);
  ASSERT_EQ(made->subjects.size(), 1u);
  EXPECT_EQ(made->subjects[0].unit, static_cast<tovrane::gameid::UNIT_ID>(far->id));
  EXPECT_EQ(made->target_area, player->area()) << "the record lies on the user";
}

TEST_F(PerformAction, WithoutAimTheNearestRecordIsTheFocusAndTheFirstOfEquals) {
  const auto near = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  const auto far = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 3});
  const auto twin = Npc(effect_test::kQuiet, 50.0, 0x100, {2, 3});
  act::action_t action;
  logic::target_area_list records;
  // The far record goes in first, so choosing it would show that list order had been taken for
  // distance. From (3, 3) the units near and twin are one cell away and far is three.
  logic::make_target_area_of_rect(records, far->area(), {far});
  logic::make_target_area_of_rect(records, near->area(), {near});
  logic::make_target_area_of_rect(records, twin->area(), {twin});
  EXPECT_EQ(logic::choose_focus(action, records, {*player, nullptr, false}), logic::area_unit_list{near});
  // The two equally near records change places and the choice changes with them, so a tie goes to
  // the earlier record. Sorting the records beforehand would have to keep the order of equals.
  std::swap(records[1], records[2]);  // the twin, as near, now comes first
  EXPECT_EQ(logic::choose_focus(action, records, {*player, nullptr, false}), logic::area_unit_list{twin});
  EXPECT_EQ(action.target_area, twin->area());
}

TEST_F(PerformAction, AnAimOutsideEveryRecordTakesTheFullestRecordInItsDirection) {
  const auto aimed = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 3});  // to the right, in no record
  const auto right_one = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  const auto right_a = Npc(effect_test::kQuiet, 50.0, 0x100, {5, 3});
  const auto right_b = Npc(effect_test::kQuiet, 50.0, 0x100, {5, 4});
  const auto left = Npc(effect_test::kQuiet, 50.0, 0x100, {2, 3});
  act::action_t action;
  logic::target_area_list records;
  logic::make_target_area_of_rect(records, left->area(), {left});
  logic::make_target_area_of_rect(records, right_one->area(), {right_one});
  // This record holds two units. It wins over the single unit on (4, 3), which is nearer, because
  // with an aim the count within the direction decides. The record on the left is first in the
  // list but lies in the wrong direction.
  logic::make_target_area_of_rect(records, {5, 3, 6, 4}, {right_a, right_b});
  EXPECT_EQ(logic::choose_focus(action, records, {*player, aimed, false}), (logic::area_unit_list{right_a, right_b}));
  EXPECT_EQ(action.target_area, (tovrane::h_rect_t<int>{5, 3, 6, 4}));
}

TEST_F(PerformAction, ForeignUsersLeaveRecordsOfObjectLikeUnitsAlone) {
  const auto object = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  // The record is copied before the bit is set, because the other unit is of the same kind and has
  // to keep a record without it.
  tovrane::info::unitinf_t solid = *object->info;
  solid.set_field<std::uint8_t>(70, 0x02);  // object-like
  object->info = &solid;
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 3});
  act::action_t action;
  logic::target_area_list records;
  logic::make_target_area_of_rect(records, object->area(), {object});
  logic::make_target_area_of_rect(records, foe->area(), {foe});
  // The object on (4, 3) is nearer than the foe on (6, 3) but is passed over for a foreign user.
  // With the last value false, in the next call, plain distance decides again and the object is
  // chosen.
  EXPECT_EQ(logic::choose_focus(action, records, {*player, nullptr, true}), logic::area_unit_list{foe});
  EXPECT_EQ(logic::choose_focus(action, records, {*player, nullptr, false}), logic::area_unit_list{object});
}

// The first seed of generator B whose first draw in [0, 6] is `value`.
std::uint32_t SeedDrawing(std::int32_t value) {
  // Each seed gets a new generator and one draw, so the seed returned gives the value on its first
  // draw. A value outside 0 to 6 would keep the loop running without end.
  for (std::uint32_t seed = 1;; ++seed) {
    tovrane::Xorshift::xorshift_t<32> copy(seed);
    if (logic::random_int_between({0, 6}, copy) == value) return seed;
  }
}

TEST_F(PerformAction, ConfusionTurnsTheUserByADrawOfGeneratorB) {
  UseSkills({Attack()});
  struct case_t {
    std::int32_t facing;
    std::int32_t draw;
    std::int32_t turned;
  };
  // A draw that differs from the facing becomes the new direction: facing 2 with draw 6 gives 6. A
  // draw equal to the facing gives 7 instead, as with 3 and 3. Since 7 cannot be drawn from 0 to
  // 6, the user does not keep its old direction in either case.
  for (const case_t c : {case_t{3, 3, 7}, case_t{2, 6, 6}}) {
    // The generator is seeded anew for each case, because the expected draw has to be the first
    // one the action takes.
    tovrane::data::generator_b() = tovrane::Xorshift::xorshift_t<32>(SeedDrawing(c.draw));
    player->dir = c.facing;
    logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
    const logic::mischance_t confused{0, 1};
    // No foe is placed and the action is not forced, yet it takes place. Without the confusion the
    // same call reaches nothing.
    EXPECT_EQ(Perform(*player, request, 0, nullptr, &confused), logic::action_took_place) << c.facing;
    EXPECT_EQ(player->dir, c.turned) << c.facing;
  }
}

TEST_F(PerformAction, AComputerUsersSkillJoinsItsUsedSkillsOnlyWhileActive) {
  UseSkills({Attack()});
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  // The used skills are kept in this record, so the unit needs one before it acts. The first call,
  // with used_skills_active still false, must leave the set empty; the second differs in that flag
  // alone.
  foe->ai = std::make_shared<logic::ai_t>();
  logic::action_context_t first(tovrane::info::skillinf_find(kSkill));
  Perform(*foe, first, 1, player);
  EXPECT_TRUE(foe->ai->used_skills.empty());
  foe->ai->used_skills_active = true;
  logic::action_context_t second(tovrane::info::skillinf_find(kSkill));
  Perform(*foe, second, 1, player);
  EXPECT_EQ(foe->ai->used_skills, (std::set<std::int32_t>{kSkill}));
}

TEST_F(PerformAction, ASkillWithoutItsNameTextIsNotAnnounced) {
  // This row differs from the usual attack in its id alone, so the missing line is due to the
  // missing name. The action itself still takes place.
  UseSkills({Attack(kNameless)});
  Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  logic::action_context_t request(tovrane::info::skillinf_find(kNameless));
  EXPECT_EQ(Perform(*player, request, 0), logic::action_took_place);
  ASSERT_TRUE(Only());
  EXPECT_TRUE(FirstLines(*Only()).empty());
}

TEST_F(PerformAction, AnItemUseHoldsItsUseLineAndARowWithoutTextHoldsNone) {
  act::action_t action;
  const tovrane::info::skillinf_t with_text = SkillRow(0x02000001, 1).Set<std::int32_t>(36, 300).Row();
  logic::action_context_t used(&with_text);
  // The number of the use line is handed back and not logged here, so that the line can follow the
  // effects. A row whose field 36 is not set gives 0, which stands for no line.
  EXPECT_EQ(logic::announce_action(action, *player, used).use_text, 300);
  const tovrane::info::skillinf_t silent = SkillRow(0x02000002, 1).Row();
  logic::action_context_t quiet(&silent);
  EXPECT_EQ(logic::announce_action(action, *player, quiet).use_text, 0);
  EXPECT_TRUE(action.suborders.empty()) << "nothing logged before the effects";
}

TEST_F(PerformAction, ADeferredAnnouncementNamesTheUserOnceAUnitIsReached) {
  SkillRow row = Attack();
  // This bit is the one change to the attack row. With it text 161 appears and the usual line of
  // text 123 does not.
  row.Bit(87, 7);
  UseSkills({row});
  Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  Perform(*player, request, 0);
  ASSERT_TRUE(Only());
  EXPECT_EQ(FirstLines(*Only()), (std::vector<std::string>{"[80ffff]Hero[] looks around."}));
}

TEST_F(PerformAction, AFelledPlainUnitLeavesTheUnitMapAndTheOtherFoesStay) {
  UseSkills({Attack()});
  const auto foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  // The second foe stands outside the range, so its staying on the map depends on how the fall of
  // the first is handled and not on a hit.
  const auto other = Npc(effect_test::kQuiet, 50.0, 0x100, {6, 6});
  plan.doa = act::doa_felled;
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  EXPECT_EQ(Perform(*player, request, 0), logic::action_took_place);
  EXPECT_FALSE(system.units.contains(foe->id));
  EXPECT_TRUE(system.units.contains(other->id)) << "no boss-class unit fell: the floor's foes stay";
  ASSERT_TRUE(Only());
  EXPECT_EQ(Only()->subjects[0].dead_reason, 0);
}

TEST_F(PerformAction, TheOrderStepOfTheTurnReturnsTheResolversOrders) {
  UseSkills({Attack()});
  Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  // The step hands its orders back by value, so the fixture's own list is not involved.
  const logic::act_orders_t step = logic::action_order_step(*player, request);
  ASSERT_EQ(step.entries.size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<act::action_t>(step.entries[0]));
}

// Reference dumps of whole actions: every order the resolver made, the act order with its
// subjects and sub-orders, and what the action left on the floor.
class ActionDumps : public PerformAction {
 protected:
  // The enemy's record has 3 in field 60, its experience, and the potion's has the item type 6 in
  // field 12.
  std::vector<FldRecord> ExtraMasters() const override {
    return {UnitRecord(kWorthy, 100.0f).Set(60, 3.0f), FldRecord(76).Set(0, kPotion).Set(12, 6)};
  }
  void SetUp() override {
    PerformAction::SetUp();
    // A factor of 1 leaves the enemy's 3 experience as they are, so the dump shows the plain
    // number.
    difficulty.set_field<float>(20, 1.0f);  // the experience factor
    system.difficulty = &difficulty;
  }
  void TearDown() override {
    // The system points at a member of this fixture, so the pointer goes back to the default
    // record before that member is gone.
    system.difficulty = &tovrane::info::default_difficulty();
    PerformAction::TearDown();
  }
  static tovrane::data::item_t Potion() {
    tovrane::data::item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(kPotion), 0);
    return item;
  }
  std::string FloorItems() const {
    std::string out = "floor items:";
    for (const auto& entry : system.cells.entries()) {
      // The cells may hold other objects too; the cast picks out the items. They are listed in the
      // order of the entries, and the reference text depends on that order.
      if (const auto* item = dynamic_cast<const unit::litem_t*>(entry.object.get())) {
        out += " " + std::to_string(item->item.id) + " (" + std::to_string(item->x) + "," + std::to_string(item->z) + ")";
      }
    }
    return out + "\n";
  }
  // An item use of the row by the player on the potion lying under it.
  std::string UseItem(std::int32_t row_id) {
    // The orders of an earlier use are removed, so that the returned text describes this use
    // alone.
    orders.clear();
    const std::shared_ptr<unit::litem_t> potion = FloorObject<unit::litem_t>(kPotion, {3, 3});
    potion->item = Potion();
    // The context gets a weak pointer to the item, so the local shared pointer has to live until
    // the action is done.
    logic::action_context_t request(std::weak_ptr<unit::litem_t>(potion), tovrane::info::skillinf_find(row_id), 0);
    const std::int32_t result = logic::perform_player_action(orders, *player, request);
    // The potion is taken off the cell again, so that the next use starts with its own potion and
    // not with two on one cell.
    system.cells.erase_id(potion->id);
    return "result " + std::to_string(result) + "\n" + order_dump::dump_any_orders(orders);
  }

  tovrane::info::difficultyinf_t difficulty{};
};

TEST_F(ActionDumps, ThePlayersAttackOnAnAdjacentEnemy) {
  UseSkills({Attack()});
  const auto foe = Enter<unit::enemy_unit_t>(Record(kWorthy, 0x100, {4, 3}), 1);
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  EXPECT_EQ(logic::perform_player_action(orders, *player, request), logic::action_took_place);
  // The TP and the foe's facing are read from the units and added to the text, so that the
  // reference covers the state left behind as well as the orders.
  const std::string out = order_dump::dump_any_orders(orders) + "tp " + std::to_string(unit::player_tp_now()) +
                          ", foe facing " + std::to_string(foe->dir) + "\n";
  EXPECT_TRUE(test_support::MatchesGoldenText(out, "battle/resolver/player_attack.txt"));
}

TEST_F(ActionDumps, AKillRunsTheFallWithExperienceAndADrop) {
  UseSkills({Attack()});
  const auto foe = Enter<unit::enemy_unit_t>(Record(kWorthy, 0x100, {4, 3}), 1);
  // The enemy carries the potion before it is struck, so that its fall has something to drop. The
  // floor items are read after the action for the same reason.
  foe->push_item(Potion());
  plan.doa = act::doa_felled;
  logic::action_context_t request(tovrane::info::skillinf_find(kSkill));
  EXPECT_EQ(logic::perform_player_action(orders, *player, request), logic::action_took_place);
  EXPECT_FALSE(system.units.contains(foe->id));
  const std::string out = order_dump::dump_any_orders(orders) + FloorItems();
  EXPECT_TRUE(test_support::MatchesGoldenText(out, "battle/resolver/kill_fall_drop.txt"));
}

TEST_F(ActionDumps, AnItemUseLogsItsLineAfterTheEffectsAndTextZeroLogsNone) {
  // The two rows differ in id and in field 36, the number of the use line, so a difference between
  // the two dumps comes from the text alone.
  const auto used = [](std::int32_t id, std::int32_t text) {
    return SkillRow(id, kItemUseType).Set<std::int32_t>(12, kAdjacent).Set<std::uint8_t>(84, 0x20).Bit(85, 0)
        .Set<std::int32_t>(36, text);
  };
  UseSkills({used(kUsed, 300), used(kUsedQuietly, 0)});
  // The footer marks the place of the effect in each dump, against which the place of the use line
  // can be read.
  plan.marks = true;
  Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
  std::string out = "text 300:\n" + UseItem(kUsed);
  out += "text 0:\n" + UseItem(kUsedQuietly);
  // The plan leaves the foe alive, so the same unit is reached by both uses and the count is one
  // for each.
  EXPECT_EQ(plan.applied, 2);
  EXPECT_TRUE(test_support::MatchesGoldenText(out, "battle/resolver/item_use_lines.txt"));
}

}  // namespace
}  // namespace perform_action_test
