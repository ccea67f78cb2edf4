// The effect factory: the class of every effect type, what each action object receives when it
// is made, the serials, the mix-ins reached by cross casts, and the internal rows.
#include "battle/logic/effect/effect_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <typeindex>

#include "battle/logic/action_context.h"
#include "battle/logic/effect/attack/attack_effects.h"
#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/classes/floor_wide_effects.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/classes/plain_effects.h"
#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/effect/classes/recovery_effects.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/classes/transfer_effects.h"
#include "battle/logic/effect/classes/trap_zone_effects.h"
#include "battle/logic/effect/conditions/condition_effects.h"
#include "battle/logic/support/logic_fixture.h"

namespace logic_test {
namespace {

// The class each effect type makes; the types missing here make none.
const std::map<std::int32_t, std::type_index>& ClassOfType() {
  // Types 2 to 91 are 90 numbers, of which 16 are absent here (10, 33, 39, 40, 43, 44, 46, 48, 50,
  // 53, 54, 57, 60, 64, 74 and 85), leaving 74 entries. A new effect type needs an entry here, and
  // the count test further down needs its number raised.
  static const std::map<std::int32_t, std::type_index> classes = {
      {2, typeid(logic::attack_t)},         {3, typeid(logic::repair_t)},          {4, typeid(logic::condition_t)},
      {5, typeid(logic::refresh_t)},        {6, typeid(logic::balloon_t)},         {7, typeid(logic::warp_t)},
      {8, typeid(logic::level_t)},          {9, typeid(logic::curse_t)},           {11, typeid(logic::capture_t)},
      {12, typeid(logic::summon_t)},        {13, typeid(logic::call_t)},           {14, typeid(logic::refine_t)},
      {15, typeid(logic::append_t)},        {16, typeid(logic::detector_t)},       {17, typeid(logic::retreat_t)},
      {18, typeid(logic::cremation_t)},     {19, typeid(logic::remove_t)},         {20, typeid(logic::dash_t)},
      {21, typeid(logic::knockback_t)},     {22, typeid(logic::combine_t)},        {23, typeid(logic::oust_t)},
      {24, typeid(logic::mutant_t)},        {25, typeid(logic::rev_log_t)},        {26, typeid(logic::down_mtg_t)},
      {27, typeid(logic::forget_map_t)},    {28, typeid(logic::inflict_t)},        {29, typeid(logic::forget_item_t)},
      {30, typeid(logic::hit_t)},           {31, typeid(logic::alert_t)},          {32, typeid(logic::drop_items_t)},
      {34, typeid(logic::sacrifice_t)},     {35, typeid(logic::add_zone_t)},       {36, typeid(logic::appraise_t)},
      {37, typeid(logic::steal_t)},         {38, typeid(logic::req_step_t)},       {41, typeid(logic::e_summon_t)},
      {42, typeid(logic::absorb_t)},        {45, typeid(logic::take_bomb_t)},      {47, typeid(logic::greed_t)},
      {49, typeid(logic::swap_t)},          {51, typeid(logic::walk_t)},           {52, typeid(logic::dealert_t)},
      {55, typeid(logic::repos_valet_t)},   {56, typeid(logic::loss_t)},           {58, typeid(logic::add_tp_t)},
      {59, typeid(logic::add_trap_t)},      {61, typeid(logic::copy_conditions_t)}, {62, typeid(logic::take_t)},
      {63, typeid(logic::add_trap_fr_t)},   {65, typeid(logic::usage_rate_t)},     {66, typeid(logic::add_trap_ex_t)},
      {67, typeid(logic::jamming_t)},       {68, typeid(logic::drop_equip_t)},     {69, typeid(logic::message_t)},
      {70, typeid(logic::unequip_t)},       {71, typeid(logic::r_summon_t)},       {72, typeid(logic::darkness_t)},
      {73, typeid(logic::y_summon_t)},      {75, typeid(logic::s_summon_t)},       {76, typeid(logic::time_stop_t)},
      {77, typeid(logic::z_summon_t)},      {78, typeid(logic::sweets_t)},         {79, typeid(logic::decurse_t)},
      {80, typeid(logic::append_vital_t)},  {81, typeid(logic::anacoustic_t)},     {82, typeid(logic::deanacoustic_t)},
      {83, typeid(logic::reset_hunger_t)},  {84, typeid(logic::handover_t)},       {86, typeid(logic::ensuite_t)},
      {87, typeid(logic::reserve_t<1>)},    {88, typeid(logic::reserve_t<2>)},     {89, typeid(logic::reserve_t<3>)},
      {90, typeid(logic::add_trap_eff_t)},  {91, typeid(logic::nothing_t)},
  };
  return classes;
}

class EffectFactory : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    unit = Unit(0x0001);
    user = std::make_unique<logic::status_snapshot_t>(unit);
    // The request keeps to the skill member, which is initialised before SetUp runs and lasts as
    // long as the fixture.
    request = std::make_unique<logic::action_context_t>(&skill);
  }
  // The action stores the row's address, not a copy. A test that goes on using the action
  // therefore keeps the row in a named variable; a temporary row serves only when the result is
  // used up within the same expression.
  std::unique_ptr<logic::action_t> Make(const tovrane::info::skillinf_t& row) {
    return logic::make_effect(act_order, *user, shared, *request, row, nullptr);
  }

  const tovrane::info::skillinf_t skill = SkillRow(0x13000001, 2).Row();
  std::shared_ptr<TestUnit> unit;
  std::unique_ptr<logic::status_snapshot_t> user;
  std::unique_ptr<logic::action_context_t> request;
};

class EffectFactoryTypes : public EffectFactory, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(EffectFactoryTypes, MakesTheTypesClassOrNothing) {
  const std::int32_t type = GetParam();
  const tovrane::info::skillinf_t made_row = SkillRow(0x13800001, type).Row();
  const std::unique_ptr<logic::action_t> made = Make(made_row);
  const auto expected = ClassOfType().find(type);
  // A type without an entry must give a null pointer, so a class added to the factory but not to
  // the table fails here as well.
  if (expected == ClassOfType().end()) {
    EXPECT_FALSE(made);
    return;
  }
  ASSERT_TRUE(made);
  EXPECT_EQ(std::type_index(typeid(*made)), expected->second);
}

// The upper bound is exclusive, so the types run from -1 to 92, one past the last class. Of these
// 94 cases, 74 make a class and 20 make nothing.
INSTANTIATE_TEST_SUITE_P(AllTypes, EffectFactoryTypes, ::testing::Range(-1, 93),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                           // Test names may not contain a minus sign, so -1 becomes Minus1.
                           return info.param < 0 ? "Minus" + std::to_string(-info.param)
                                                 : "Type" + std::to_string(info.param);
                         });

// The set drops repeated classes, so equal sizes prove that the mapping is one to one;
// reserve_t<1>, <2> and <3> count as three classes. The extreme values check that types far
// outside the table's range also come back null.
TEST_F(EffectFactory, SeventyFourTypesMakeAClassAndNoClassServesTwo) {
  EXPECT_EQ(ClassOfType().size(), 74u);
  std::set<std::type_index> distinct;
  for (const auto& [type, cls] : ClassOfType()) distinct.insert(cls);
  EXPECT_EQ(distinct.size(), 74u);
  EXPECT_FALSE(Make(SkillRow(0x13800001, INT32_MIN).Row()));
  EXPECT_FALSE(Make(SkillRow(0x13800001, INT32_MAX).Row()));
}

// The checks compare addresses, which shows that the action refers to its inputs and copies none
// of them. Those inputs must outlive it. The system is not an argument of make_effect, yet it has
// to be the fixture's own.
TEST_F(EffectFactory, AnActionHoldsItsSixInputsTheUsersBattleAndAnEmptyMemo) {
  const tovrane::info::skillinf_t row = SkillRow(0x13800001, 3).Row();
  const tovrane::info::skillinf_t item = SkillRow(0x14000001, 1).Row();
  const std::unique_ptr<logic::action_t> made = logic::make_effect(act_order, *user, shared, *request, row, &item);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->system, &system);
  EXPECT_EQ(made->act, &act_order);
  EXPECT_EQ(made->user, user.get());
  EXPECT_EQ(made->context, request.get());
  EXPECT_EQ(made->record, &row);
  EXPECT_EQ(made->lead_record, &item);
  EXPECT_EQ(made->shared, &shared);
  EXPECT_TRUE(made->reflection_memo.empty());
}

TEST_F(EffectFactory, TheBaseWorksNoTargetAndApplyAsksIt) {
  // Type 24 serves as an example of a class that reports no work on a target; apply returns the
  // same false. The row is named because the action is used over several statements.
  const tovrane::info::skillinf_t made_row = SkillRow(0x13800001, 24).Row();
  const std::unique_ptr<logic::action_t> made = Make(made_row);
  act::subject_t subject(*unit);
  logic::snapshot_list_t targets;
  targets.push_back(std::make_unique<logic::status_snapshot_t>(unit));
  EXPECT_FALSE(made->apply_to_target(subject, *targets[0]));
  EXPECT_FALSE(made->apply(subject, *targets[0], targets));
  // The default verdict is a hit, and asking for it leaves the memo empty, so the default neither
  // needs nor stores a remembered answer.
  const tovrane::info::skillinf_t hit_test_row = SkillRow(0x13800001, 30).Row();
  const auto hit_test = Make(hit_test_row);
  auto* const hit = dynamic_cast<logic::has_is_hit_t*>(hit_test.get());
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->is_hit(*targets[0])) << "the default verdict";
  EXPECT_TRUE(hit->hit_memo.empty());
  const tovrane::info::skillinf_t greed_row = SkillRow(0x13800001, 47).Row();
  const auto greed = Make(greed_row);
  // An all-default condition is enough, because the default chance is 0 whatever the target is.
  const tovrane::info::conditioninf_t condition{};
  EXPECT_EQ(dynamic_cast<logic::base_add_condition_t&>(*greed).check_chance(*targets[0], condition), 0);
}

TEST_F(EffectFactory, MembersTheMakerSets) {
  const tovrane::info::skillinf_t attack_row = SkillRow(0x13800001, 2).Row();
  const auto attack = Make(attack_row);
  // The parameters are a view into the row starting at byte 32. Comparing addresses and not values
  // proves that nothing was copied, so the pointer is good only as long as the row.
  EXPECT_EQ(static_cast<const void*>(dynamic_cast<logic::attack_t&>(*attack).params),
            static_cast<const void*>(attack_row.bytes + 32));
  // Each row gets a value of its own at byte 32, such as 300 for type 3 and 7700 for type 77.
  // Reading it back at offset 0 of the parameters shows both the right row and the right starting
  // byte.
  for (const std::int32_t type : {3, 4, 26, 41, 45, 73, 77}) {
    const tovrane::info::skillinf_t row = SkillRow(0x13800001, type).Set<std::int32_t>(32, type * 100).Row();
    const auto made = Make(row);
    // These classes each have their own params member, so every one is tried in turn. If no cast
    // matches, the pointer stays null and the assertion after the casts names the type.
    const logic::effect_params_t* params = nullptr;
    if (auto* a = dynamic_cast<logic::repair_t*>(made.get())) params = a->params;
    if (auto* a = dynamic_cast<logic::condition_t*>(made.get())) params = a->params;
    if (auto* a = dynamic_cast<logic::down_mtg_t*>(made.get())) params = a->params;
    if (auto* a = dynamic_cast<logic::e_summon_t*>(made.get())) params = a->params;
    if (auto* a = dynamic_cast<logic::take_bomb_t*>(made.get())) params = a->params;
    if (auto* a = dynamic_cast<logic::y_summon_t*>(made.get())) params = a->params;
    if (auto* a = dynamic_cast<logic::z_summon_t*>(made.get())) params = a->params;
    ASSERT_NE(params, nullptr) << type;
    EXPECT_EQ(params->field<std::int32_t>(0), type * 100) << type;
  }
  // Types 31 and 81 share one base and differ in the traits object they point to; 52 and 82 do the
  // same on the ending side. Comparing addresses requires each traits function to return one
  // shared object, not a fresh one per call.
  EXPECT_EQ(dynamic_cast<logic::alert_like_t&>(*Make(SkillRow(1, 31).Row())).traits, &logic::alert_traits());
  EXPECT_EQ(dynamic_cast<logic::alert_like_t&>(*Make(SkillRow(1, 81).Row())).traits, &logic::anacoustic_traits());
  EXPECT_EQ(dynamic_cast<logic::dealert_like_t&>(*Make(SkillRow(1, 52).Row())).traits, &logic::alert_traits());
  EXPECT_EQ(dynamic_cast<logic::dealert_like_t&>(*Make(SkillRow(1, 82).Row())).traits, &logic::anacoustic_traits());
  EXPECT_EQ(logic::alert_traits().start_message(), 148);
  // 82 is also the type number that makes deanacoustic_t, so the traits of the starting effect
  // lead to the type that ends it.
  EXPECT_EQ(logic::anacoustic_traits().end_type(), 82);
  const tovrane::info::skillinf_t zone_row = SkillRow(1, 35).Row();
  const auto zone = Make(zone_row);
  EXPECT_EQ(dynamic_cast<logic::add_zone_t&>(*zone).trap_colour, tovrane::wstring_t(u"[40ff40]"));
  EXPECT_EQ(dynamic_cast<logic::add_zone_t&>(*zone).own_colour, tovrane::wstring_t(u"[40ff40]"));
  EXPECT_EQ(dynamic_cast<logic::absorb_t&>(*Make(SkillRow(1, 42).Row())).total, 0.0);
  EXPECT_TRUE(dynamic_cast<logic::repos_valet_t&>(*Make(SkillRow(1, 55).Row())).plan.empty());
}

TEST_F(EffectFactory, TwoRowsOfOneTypeGetConsecutiveSerials) {
  // The counter is set to the last serial taken, so the next action gets 42. Both actions come
  // from one row, which shows that the serial belongs to the action and not to its row.
  logic::test::set_action_serial(41);
  const tovrane::info::skillinf_t row = SkillRow(0x13800001, 3).Row();
  const auto first = Make(row);
  const auto second = Make(row);
  EXPECT_EQ(first->serial, 42);
  EXPECT_EQ(second->serial, 43);
  EXPECT_NE(first.get(), second.get());
}

// The serial runs through all 32 bits: 0x7FFFFFFF is followed by 0x80000000, read as INT32_MIN,
// and 0xFFFFFFFE by 0xFFFFFFFF, read as -1. The next step would be 0, which is skipped in favour
// of 1, and counting goes on with 2.
TEST_F(EffectFactory, TheSerialAfterMinusOneIsOne) {
  logic::test::set_action_serial(0x7FFFFFFF);
  EXPECT_EQ(logic::next_action_serial(), INT32_MIN) << "past the largest signed value the bits go on";
  logic::test::set_action_serial(0xFFFFFFFE);
  EXPECT_EQ(logic::next_action_serial(), -1);
  // Making an action draws from the same counter as next_action_serial, so the order of these
  // calls matters to the expected numbers.
  EXPECT_EQ(Make(SkillRow(0x13800001, 3).Row())->serial, 1) << "0 is never taken";
  EXPECT_EQ(logic::next_action_serial(), 2);
}

// The mix-ins are not bases of action_t, so a dynamic_cast from the action has to go across to
// them through the class actually made, and gives null when that class lacks them. Types 7 and 2
// have the hit test and the before step, 55 has both global steps, and 6 has none.
TEST_F(EffectFactory, TheMixInsAreReachedByCrossCasts) {
  struct parts_case_t {
    std::int32_t type;
    bool hit;
    bool before;
    bool after;
  };
  for (const parts_case_t c : {parts_case_t{7, true, true, false}, parts_case_t{2, true, true, false},
                               parts_case_t{55, false, true, true}, parts_case_t{6, false, false, false}}) {
    const tovrane::info::skillinf_t made_row = SkillRow(0x13800001, c.type).Row();
    const auto made = Make(made_row);
    EXPECT_EQ(dynamic_cast<logic::has_is_hit_t*>(made.get()) != nullptr, c.hit) << c.type;
    EXPECT_EQ(dynamic_cast<logic::has_global_before_compute_t*>(made.get()) != nullptr, c.before) << c.type;
    EXPECT_EQ(dynamic_cast<logic::has_global_after_compute_t*>(made.get()) != nullptr, c.after) << c.type;
  }
}

TEST_F(EffectFactory, OnlyTheAttackAndTheInflictionDoNotCountAsAResult) {
  std::vector<std::int32_t> not_counting;
  // Types without a before step are passed over, as the question does not arise for them. The map
  // is walked in ascending order of type, so the collected list can be compared directly with 2,
  // 28.
  for (const auto& [type, cls] : ClassOfType()) {
    const tovrane::info::skillinf_t made_row = SkillRow(0x13800001, type).Row();
    const auto made = Make(made_row);
    auto* const before = dynamic_cast<logic::has_global_before_compute_t*>(made.get());
    if (before != nullptr && !before->counts_as_result()) not_counting.push_back(type);
  }
  EXPECT_EQ(not_counting, (std::vector<std::int32_t>{2, 28}));
}

// These makers fix the class themselves, and take the internal row only as the record the action
// refers to.
TEST_F(EffectFactory, TheResolversMakersUseTheirInternalRows) {
  const auto inflict = logic::make_inflict(act_order, *user, shared, *request, *logic::internal_row(28), nullptr);
  const auto bad = logic::make_bad_condition(act_order, *user, shared, *request, *logic::internal_row(60), nullptr);
  const auto hold = logic::make_hug_condition(act_order, *user, shared, *request, *logic::internal_row(64), nullptr);
  EXPECT_EQ(std::type_index(typeid(*inflict)), std::type_index(typeid(logic::inflict_t)));
  EXPECT_EQ(std::type_index(typeid(*bad)), std::type_index(typeid(logic::bad_condition_t)));
  EXPECT_EQ(std::type_index(typeid(*hold)), std::type_index(typeid(logic::hug_condition_t)));
  EXPECT_NE(dynamic_cast<logic::has_global_after_compute_t*>(bad.get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::has_global_after_compute_t*>(hold.get()), nullptr);
  for (const bool flag : {false, true}) {
    // The flag is handed over as a pointer to the loop variable and checked within the same pass.
    // A null pointer, tried after the loop, counts as false.
    const auto capture = logic::make_auto_capture(act_order, *user, shared, *request, *logic::internal_row(74), nullptr, &flag);
    EXPECT_EQ(dynamic_cast<logic::auto_capture_t&>(*capture).capture, flag);
  }
  const auto unflagged = logic::make_auto_capture(act_order, *user, shared, *request, *logic::internal_row(74), nullptr, nullptr);
  EXPECT_FALSE(dynamic_cast<logic::auto_capture_t&>(*unflagged).capture);
  EXPECT_FALSE(Make(*logic::internal_row(60))) << "types 60, 64 and 74 make nothing in the factory";
  EXPECT_FALSE(Make(*logic::internal_row(64)));
  EXPECT_FALSE(Make(*logic::internal_row(74)));
}

TEST_F(EffectFactory, TheInternalRowsAreMadeOnceWithTheirFixedLayout) {
  // Holds only if no row was asked for earlier in the process or the fixture resets the count; the
  // check at the end then shows that a single make supplied all four types.
  EXPECT_EQ(logic::test::internal_row_makes(), 0);
  for (const std::int32_t type : {28, 60, 64, 74}) {
    const tovrane::info::skillinf_t* const row = logic::internal_row(type);
    ASSERT_NE(row, nullptr) << type;
    EXPECT_EQ(logic::internal_row(type), row) << "shared, never made again";
    // The fixed part is checked byte by byte. Bytes 28 to 31 are left to the effect_type() check,
    // byte 84 must be 0x20, and bytes 36 to 67 are read below as wider fields; the rest of the 88
    // bytes must be zero.
    for (std::size_t offset = 0; offset < 88; ++offset) {
      const std::uint8_t byte = row->bytes[offset];
      if (offset >= 28 && offset < 32) continue;
      if (offset == 84) {
        EXPECT_EQ(byte, 0x20) << type;
      } else if (offset < 36 || offset >= 68) {
        EXPECT_EQ(byte, 0) << type << " at " << offset;
      }
    }
    EXPECT_EQ(row->effect_type(), type);
    EXPECT_EQ(row->field<std::int32_t>(32), 0);
    // Four integers from byte 36 to 51 hold 0x80000000, and four floats from 52 to 67 hold NaN.
    // NaN never equals itself, so those need isnan and not a comparison.
    for (std::size_t offset = 36; offset < 52; offset += 4) EXPECT_EQ(row->field<std::uint32_t>(offset), 0x80000000u);
    for (std::size_t offset = 52; offset < 68; offset += 4) EXPECT_TRUE(std::isnan(row->field<float>(offset)));
  }
  EXPECT_EQ(logic::test::internal_row_makes(), 1);
  // A type with no internal row gives null, even type 2, for which the factory does make a class.
  EXPECT_EQ(logic::internal_row(2), nullptr);
  EXPECT_EQ(logic::internal_row(0), nullptr);
}

}  // namespace
}  // namespace logic_test
